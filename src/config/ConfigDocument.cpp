/*
 * Reads, parses and writes back configuration files. SaveConfigBytes keeps the previous content in
 * a .bak file and uses SafeFileWriter's prepare-then-commit steps. ParseConfigXml screens the
 * nesting depth before the DOM parser runs. ConfigDocument holds both a DOM, for lookups, and an
 * XmlText of the file's own text. setAttribute changes both, and saves write the text, so
 * everything not set stays as it was read.
 */
#include "ConfigDocument.h"

#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

SafeFileWriter::Result SaveConfigBytes(const QByteArray& bytes, const QString& path, bool privateFile)
{
    QFile current(path);
    QByteArray previous;
    if (current.exists()) {
        // The backup must hold the whole previous file, or the save does not go ahead.
        if (!current.open(QIODevice::ReadOnly))
            return { false, path, current.errorString() };
        previous = current.readAll();
        // A read that fails partway would leave a truncated backup, so the save stops here.
        if (current.error() != QFileDevice::NoError)
            return { false, path, current.errorString() };
        current.close();
    }
    // Both files are written completely before either replaces its old version, so a failure
    // (a full disk) leaves the file and its old backup as they were.
    SafeFileWriter backup(path + u".bak"_s, path);
    // With no previous file, or an empty one, no backup is made and an existing .bak is kept.
    const bool withBackup = !previous.isEmpty();
    if (withBackup && !backup.prepare(previous))
        return backup.result();
    SafeFileWriter file(path);
    file.setPrivate(privateFile);
    if (!file.prepare(bytes))
        return file.result();
    // The backup is committed before the file. If that commit fails, the prepared new content is
    // never committed and the file keeps its old bytes.
    if (withBackup && !backup.commit())
        return backup.result();
    file.commit();
    return file.result();
}

QString saveFailureText(const SafeFileWriter::Result& result)
{
    return u"The file "_s + result.path + u" could not be saved:\n"_s + result.reason
        + u"\nThe file and its backup copy were left as they were."_s;
}

bool ParseConfigXml(const QByteArray& bytes, QDomDocument& document, QString* message, int* line, int* column)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Each start tag adds one level and each end tag removes one. With MaxConfigDepth 64, the
        // 65th nested open element fails at its own position, and the document is cleared so no
        // earlier content remains.
        if (token == QXmlStreamReader::StartElement && ++depth > MaxConfigDepth) {
            if (message)
                *message = u"the elements are nested deeper than %1 levels"_s.arg(MaxConfigDepth);
            if (line)
                *line = int(reader.lineNumber());
            if (column)
                *column = int(reader.columnNumber());
            document.clear();
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // Any other fault is the DOM parser's to describe.
    return bool(document.setContent(bytes, message, line, column));
}

bool WriteBytesAtomically(
    const QByteArray& bytes, const QString& path, const QString& modeFrom, SafeFileWriter::Result* result)
{
    const SafeFileWriter::Result written = SafeFileWriter::write(path, bytes, modeFrom);
    // The caller gets the full result only when it asks; the return value is just its success.
    if (result)
        *result = written;
    return written.ok;
}

QDomElement firstElement(const QDomElement& parent, const QString& tag)
{
    // A null parent gives a null element, so a chain of lookups below a missing element stays
    // null.
    if (parent.isNull())
        return {};
    // elementsByTagName searches every descendant in document order, not only the children; an
    // empty list yields a null element.
    return parent.elementsByTagName(tag).item(0).toElement();
}

bool ConfigDocument::load(const QString& path)
{
    // Reset first, so a failed load leaves no stale error or change flag from an earlier file.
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
    if (!ParseConfigXml(bytes, m_document, &message, &line, &column)) {
        m_error = u"%1 (line %2, column %3)"_s.arg(message).arg(line).arg(column);
        return false;
    }
    // The same bytes feed the text model too; load succeeds only when both parses do.
    return m_text.parse(bytes, &m_error);
}

bool ConfigDocument::setAttribute(
    const QStringList& elementPath, const QString& attribute, const QString& value)
{
    QDomElement element = m_document.documentElement();
    // Each step may match its tag at any depth under the previous element. For the path
    // {database-configuration, database-connection}, the first match of each is taken.
    for (const QString& tag : elementPath)
        element = firstElement(element, tag);
    // The text model looks up the same path; a negative index means it found no such element.
    const int at = m_text.elementAt(elementPath);
    if (element.isNull() || at < 0)
        return false;
    // An unchanged value leaves the flag clear, so saveIfChanged writes nothing.
    if (element.hasAttribute(attribute) && element.attribute(attribute) == value)
        return true;
    element.setAttribute(attribute, value);
    m_text.setAttribute(at, attribute, value);
    m_changed = true;
    return true;
}

bool ConfigDocument::saveIfChanged()
{
    // Reset to success, so an unchanged document reports no stale failure from an earlier save.
    m_lastSave = SafeFileWriter::Result { true, m_path, QString() };
    if (!m_changed)
        return true;
    // The text model's bytes are saved, not a reserialized DOM, and without the privateFile flag.
    m_lastSave = SaveConfigBytes(m_text.toBytes(), m_path);
    if (!m_lastSave)
        return false;
    // The flag is cleared only after a successful save, so a later call tries again.
    m_changed = false;
    return true;
}

bool ConfigDocument::saveIfChanged(Messenger& messenger, const LogFile& log)
{
    if (saveIfChanged())
        return true;
    const QString text = saveFailureText(m_lastSave);
    // The log line replaces each line break with a space.
    log.LogEntry(QString(text).replace(u'\n', u' '));
    messenger.critical(AppInfo::AppTitle, text);
    return false;
}
