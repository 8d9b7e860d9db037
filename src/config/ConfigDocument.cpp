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

bool WriteBytesAtomically(const QByteArray& bytes, const QString& path)
{
    return writeAtomically(path, bytes);
}

bool SaveConfigDocument(const QDomDocument& document, const QString& path)
{
    return SaveConfigBytes(document.toByteArray(4), path);
}

bool SaveConfigBytes(const QByteArray& bytes, const QString& path)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray previous = current.readAll();
        current.close();
        if (!writeAtomically(path + u".bak"_s, previous))
            return false;
    }
    return writeAtomically(path, bytes);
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
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString message;
    int line = 0;
    int column = 0;
    if (!m_document.setContent(bytes, &message, &line, &column)) {
        m_error = u"%1 (line %2, column %3)"_s.arg(message).arg(line).arg(column);
        return false;
    }
    return m_text.parse(bytes, &m_error);
}

bool ConfigDocument::setAttribute(
    const QStringList& elementPath, const QString& attribute, const QString& value)
{
    QDomElement element = m_document.documentElement();
    for (const QString& tag : elementPath)
        element = firstElement(element, tag);
    const int at = m_text.elementAt(elementPath);
    if (element.isNull() || at < 0)
        return false;
    if (element.hasAttribute(attribute) && element.attribute(attribute) == value)
        return true;
    element.setAttribute(attribute, value);
    m_text.setAttribute(at, attribute, value);
    m_changed = true;
    return true;
}

bool ConfigDocument::saveIfChanged()
{
    if (!m_changed)
        return true;
    if (!SaveConfigBytes(m_text.toBytes(), m_path))
        return false;
    m_changed = false;
    return true;
}
