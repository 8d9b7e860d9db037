/*
 * Sets up a per-user copy of the program's files on first start. It does this only when the
 * folders are per user and the local configuration is absent. It makes the needed folders, creates
 * the embedded SQLite database from the installed schema and copies the installed template as
 * config.xml, each only when neither already exists. It then writes a local configuration that
 * points at config.xml. Each file made is added to the result; the first failure stops the work
 * and returns its message.
 */
#include "UserFolders.h"

#include "config/ConfigDocument.h"
#include "core/AppFolders.h"
#include "data/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

// Reads a whole installed file. On failure the error names the path and the system's reason, and
// bytes is left as it was.
bool readInstalled(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + u": "_s + file.errorString();
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// Builds the local configuration naming config.xml (in native separators), with start-last-window
// 1 and window-id 0. These are the attributes ConfigLoader::LoadLocalConfig reads.
QByteArray localConfigFor(const QString& configPath)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(u"local-configuration"_s);
    writer.writeEmptyElement(u"configuration-file"_s);
    writer.writeAttribute(u"file-path"_s, QDir::toNativeSeparators(configPath));
    writer.writeStartElement(u"local-options"_s);
    writer.writeEmptyElement(u"startup-window"_s);
    writer.writeAttribute(u"start-last-window"_s, u"1"_s);
    writer.writeAttribute(u"window-id"_s, u"0"_s);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

} // namespace

namespace UserFolders {

Result prepare(const AppFolders& folders)
{
    Result result;
    // A shared install, or a local configuration already in place, needs nothing made; the result
    // is returned as constructed.
    if (!folders.perUser || QFileInfo::exists(folders.localConfig))
        return result;
    // Marks the result failed and returns a copy of it, so the paths made before the failure stay
    // listed.
    const auto failed = [&result](const QString& error) {
        result.ok = false;
        result.error = error;
        return result;
    };
    // mkpath also succeeds for a folder that already exists; only one that cannot be made stops
    // the work.
    for (const QString& folder : { QFileInfo(folders.localConfig).absolutePath(), folders.root }) {
        if (!QDir().mkpath(folder))
            return failed(folder + u": the folder cannot be made"_s);
    }

    const bool hasConfig = QFileInfo::exists(folders.configFile());
    // A config.xml already there may name another database: the embedded one is made only with
    // the template's configuration.
    if (!hasConfig && !QFileInfo::exists(folders.database())) {
        QByteArray schema;
        QString error;
        // The short-circuit creates the database only after the schema was read.
        if (!readInstalled(folders.installed + u"/schema-sqlite.sql"_s, &schema, &error)
            || !NewDatabase::create(folders.database(), QString::fromUtf8(schema), &error))
            return failed(error);
        result.made << folders.database();
    }
    if (!hasConfig) {
        QByteArray config;
        QString error;
        if (!readInstalled(folders.installed + u"/config-template.xml"_s, &config, &error))
            return failed(error);
        // It will hold the connection string, password included: its owner's alone.
        const SafeFileWriter::Result saved = SaveConfigBytes(config, folders.configFile(), true);
        if (!saved)
            return failed(saved.text());
        result.made << folders.configFile();
    }
    // The local configuration is written last. After any earlier failure none exists, so the next
    // start tries again, keeping whatever config.xml or database was already made.
    const SafeFileWriter::Result saved
        = SaveConfigBytes(localConfigFor(folders.configFile()), folders.localConfig);
    if (!saved)
        return failed(saved.text());
    result.made << folders.localConfig;
    return result;
}

} // namespace UserFolders
