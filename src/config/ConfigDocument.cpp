#include "ConfigDocument.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

static bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool WriteDocumentAtomically(const QDomDocument& document, const QString& path)
{
    return writeAtomically(path, document.toByteArray(4));
}

bool SaveConfigDocument(const QDomDocument& document, const QString& path)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray previous = current.readAll();
        current.close();
        if (!writeAtomically(path + u".bak"_s, previous))
            return false;
    }
    return WriteDocumentAtomically(document, path);
}

QDomElement firstElement(const QDomElement& parent, const QString& tag)
{
    if (parent.isNull())
        return {};
    return parent.elementsByTagName(tag).item(0).toElement();
}

bool ConfigDocument::load(const QString& path)
{
    m_path = path;
    m_changed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return bool(m_document.setContent(&file));
}

bool ConfigDocument::setAttribute(const QStringList& elementPath, const QString& attribute, const QString& value)
{
    QDomElement element = m_document.documentElement();
    for (const QString& tag : elementPath)
        element = firstElement(element, tag);
    if (element.isNull())
        return false;
    if (element.hasAttribute(attribute) && element.attribute(attribute) == value)
        return true;
    element.setAttribute(attribute, value);
    m_changed = true;
    return true;
}

bool ConfigDocument::saveIfChanged()
{
    if (!m_changed)
        return true;
    if (!SaveConfigDocument(m_document, m_path))
        return false;
    m_changed = false;
    return true;
}
