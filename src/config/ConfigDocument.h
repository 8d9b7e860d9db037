#pragma once

#include "XmlText.h"
#include "core/SafeFileWriter.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

class LogFile;
class Messenger;

// Writes a configuration file back under the backup rule: the file's previous content goes to
// "<path>.bak" first, then the new bytes replace the file. Both are written whole or not at all
// (SafeFileWriter); a failure at either step leaves the file and its old backup as they were.
// An empty previous file is not worth a backup and does not replace a good one.
// privateFile makes a file that did not exist its owner's alone (it may hold the database password).
SafeFileWriter::Result SaveConfigBytes(
    const QByteArray& bytes, const QString& path, bool privateFile = false);

// The message shown when a configuration file could not be saved: its path and the system's reason.
QString saveFailureText(const SafeFileWriter::Result& result);

// No real configuration file nests elements this deep; deeper ones are refused before the DOM
// parser, whose time grows with the square of the depth, sees them.
constexpr int MaxConfigDepth = 64;

// Parses a configuration file's bytes; on failure fills the parser's message and position. A
// document nested deeper than MaxConfigDepth fails like any malformed one.
bool ParseConfigXml(const QByteArray& bytes, QDomDocument& document, QString* message = nullptr,
    int* line = nullptr, int* column = nullptr);

// Writes a file's complete new content atomically, with no backup, with the permissions of modeFrom
// when that file exists.
bool WriteBytesAtomically(const QByteArray& bytes, const QString& path, const QString& modeFrom = QString(),
    SafeFileWriter::Result* result = nullptr);

// First element of a tag name anywhere below a parent, as every configuration lookup finds it.
QDomElement firstElement(const QDomElement& parent, const QString& tag);

// A freshly parsed configuration file whose writers set values and save only when one changed.
// The file is written back as it was read, with only the changed values replaced in its text.
class ConfigDocument {
public:
    // False when the file cannot be read or parsed; errorString() then says why.
    bool load(const QString& path);
    const QString& path() const { return m_path; }
    const QString& errorString() const { return m_error; }
    // The parsed file for reading; changes go through setAttribute().
    const QDomDocument& document() const { return m_document; }
    XmlText& text() { return m_text; }
    // The file's new content with every change made.
    QByteArray bytes() const { return m_text.toBytes(); }

    // Sets an attribute of the element reached by a path of tag names from the document element.
    // Returns false when the element does not exist; a value equal to the stored one is not set.
    bool setAttribute(const QStringList& elementPath, const QString& attribute, const QString& value);
    bool changed() const { return m_changed; }

    // Saves under the backup rule when a value was set; otherwise writes nothing and succeeds.
    // A failure is described by lastSaveResult().
    bool saveIfChanged();
    // The same, and a failure is shown (critical, titled with the application title) and logged.
    bool saveIfChanged(Messenger& messenger, const LogFile& log);
    const SafeFileWriter::Result& lastSaveResult() const { return m_lastSave; }

private:
    QString m_path;
    QString m_error;
    QDomDocument m_document;
    XmlText m_text;
    bool m_changed = false;
    SafeFileWriter::Result m_lastSave;
};
