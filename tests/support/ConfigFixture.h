#pragma once

#include "config/Cool.h"
#include "config/SchemaMap.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTextStream>

// Writes configuration files for tests: config-local.xml, and config.xml with every table element
// and attribute, values enciphered, built from plain names.
namespace ConfigFixture {

using namespace Qt::StringLiterals;

inline bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    return true;
}

inline QString localConfigXml(const QString& configPath, int startLastWindow = 0, int windowId = 0)
{
    return uR"(<?xml version="1.0" encoding="UTF-8"?>
<local-configuration>
    <configuration-file file-path="%1"/>
    <local-options>
        <startup-window start-last-window="%2" window-id="%3"/>
    </local-options>
</local-configuration>
)"_s.arg(configPath.toHtmlEscaped())
        .arg(startLastWindow)
        .arg(windowId);
}

// A plain name for every attribute: the table names "t_<alias>", columns "<alias>_<attribute stem>".
inline QString plainName(const SchemaMap::TableElement& table, const QString& attribute)
{
    if (attribute == u"table-name")
        return u"t_"_s + table.alias;
    QString stem = attribute;
    stem.remove(u"-column-name"_s).remove(u"-colunm-name"_s).remove(u"-col-name"_s);
    stem.replace(u'-', u'_');
    return QString(table.alias) + u'_' + stem.toLower();
}

// config.xml with the given connection string and names (plainName() for names not in overrides,
// keyed "element/attribute"); every database value is enciphered.
inline QString configXml(
    const QString& connectionString, const QHash<QString, QString>& overrides = {}, int passwordDisplay = 0)
{
    const auto enc = [](const QString& plain) { return Cool::Encipher(plain, Cool::ConfigPassPhrase); };
    QString xml
        = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n"_s
          u"    <company home-url=\"http://127.0.0.1/home\" app-url=\"http://127.0.0.1/app\" app-support-url=\"http://127.0.0.1/support\"/>\n"_s
          u"    <database-configuration>\n"_s;
    xml += u"        <database-connection connection-string=\"%1\"/>\n"_s.arg(enc(connectionString));
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements()) {
        xml += u"        <"_s + table.element;
        for (const QString& attribute : table.attributes) {
            const QString key = table.element + u'/' + attribute;
            const QString plain
                = overrides.contains(key) ? overrides.value(key) : plainName(table, attribute);
            xml += u"\n            "_s + attribute + u"=\""_s + enc(plain) + u'"';
        }
        xml += u"/>\n"_s;
    }
    xml += u"    </database-configuration>\n    <options>\n        <license-password display=\"%1\"/>\n    </options>\n</configuration>\n"_s
               .arg(passwordDisplay);
    return xml;
}

} // namespace ConfigFixture
