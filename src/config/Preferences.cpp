/*
 * Each call opens the INI file through QSettings, so the file is the only shared state and holds
 * each change. A key exists only while its path is listed under KeysEntry. CreateKey adds paths to
 * that list, and SetValue and GetValue check it before touching values.
 */
#include "Preferences.h"

#include <QSettings>

using namespace Qt::StringLiterals;

// The created keys are listed in a section of their own, since an INI group exists only while it
// holds a value and an empty key must exist all the same.
static const QString KeysEntry = u"Keys/created"_s;

Preferences::Preferences(QString iniPath)
    : m_path(std::move(iniPath))
{
}

QString Preferences::defaultPath(const QString& appRoot)
{
    return appRoot + u"/preferences.ini"_s;
}

bool Preferences::keyExists(const QString& keyPath) const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(KeysEntry).toStringList().contains(keyPath);
}

void Preferences::CreateKey(const QString& keyPath) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    QStringList keys = settings.value(KeysEntry).toStringList();
    // Every prefix is listed: "A/B/C" adds "A", "A/B" and "A/B/C". Empty parts are dropped here,
    // while the other methods compare keyPath as given, so it must be passed in that same form.
    const QStringList parts = keyPath.split(u'/', Qt::SkipEmptyParts);
    QString prefix;
    for (const QString& part : parts) {
        prefix = prefix.isEmpty() ? part : prefix + u'/' + part;
        if (!keys.contains(prefix))
            keys << prefix;
    }
    settings.setValue(KeysEntry, keys);
}

void Preferences::SetValue(const QString& keyPath, const QString& name, const QString& text) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.value(KeysEntry).toStringList().contains(keyPath))
        return;
    settings.setValue(keyPath + u'/' + name, text);
    settings.sync();
}

QString Preferences::GetValue(const QString& keyPath, const QString& name, const QString& defaultValue) const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.value(KeysEntry).toStringList().contains(keyPath))
        return defaultValue;
    const QVariant value = settings.value(keyPath + u'/' + name);
    return value.isValid() ? value.toString() : defaultValue;
}
