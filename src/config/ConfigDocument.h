#pragma once

#include "XmlText.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Writes a configuration file back under the backup rule: the file's previous content goes to
// "<path>.bak" first, then the document replaces the file atomically, so a crash mid-save never
// leaves a truncated configuration behind.
bool SaveConfigDocument(const QDomDocument& document, const QString& path);
// The same for a file's complete new content.
bool SaveConfigBytes(const QByteArray& bytes, const QString& path);

// Writes a document to a file atomically, with no backup (the ".org" copy of config.xml).
bool WriteDocumentAtomically(const QDomDocument& document, const QString& path);
bool WriteBytesAtomically(const QByteArray& bytes, const QString& path);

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
    bool saveIfChanged();

private:
    QString m_path;
    QString m_error;
    QDomDocument m_document;
    XmlText m_text;
    bool m_changed = false;
};
