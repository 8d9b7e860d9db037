#pragma once

#include <QString>

// Per-installation preferences: an INI file in the application folder that stands in for the
// registry. Key paths become group paths; value names and text values are kept as they are.
// Like the registry, a value can only be written under a key that was created first. The file is
// opened and closed within every call; nothing is ever reported to the user.
class Preferences {
public:
    explicit Preferences(QString iniPath);

    static QString defaultPath(const QString& appRoot);
    const QString& path() const { return m_path; }

    // Creates the key and its missing parents; an existing key is left as it is.
    void CreateKey(const QString& keyPath) const;
    // Writes a text value under an existing key; under a missing key nothing is written.
    void SetValue(const QString& keyPath, const QString& name, const QString& text) const;
    // The stored text, or the default when the key or the value is missing.
    QString GetValue(const QString& keyPath, const QString& name, const QString& defaultValue) const;

    bool keyExists(const QString& keyPath) const;

private:
    QString m_path;
};
