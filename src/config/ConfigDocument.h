#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// Writes a configuration file back under the backup rule: the file's previous content goes to
// "<path>.bak" first, then the document replaces the file atomically, so a crash mid-save never
// leaves a truncated configuration behind.
bool SaveConfigDocument(const QDomDocument& document, const QString& path);

// Writes a document to a file atomically, with no backup (the ".org" copy of config.xml).
bool WriteDocumentAtomically(const QDomDocument& document, const QString& path);

// First element of a tag name anywhere below a parent, as every configuration lookup finds it.
QDomElement firstElement(const QDomElement& parent, const QString& tag);

// A freshly parsed configuration file whose writers set values and save only when one changed.
class ConfigDocument {
public:
    bool load(const QString& path);
    const QString& path() const { return m_path; }
    QDomDocument& document() { return m_document; }

    // Sets an attribute of the element reached by a path of tag names from the document element.
    // Returns false when the element does not exist; a value equal to the stored one is not set.
    bool setAttribute(const QStringList& elementPath, const QString& attribute, const QString& value);
    bool changed() const { return m_changed; }

    // Saves under the backup rule when a value was set; otherwise writes nothing and succeeds.
    bool saveIfChanged();

private:
    QString m_path;
    QDomDocument m_document;
    bool m_changed = false;
};
