/*
 * Sets up and guards one user's per-user files. On a first start with no config-local.xml, prepare
 * makes the folders owner-only and creates the database from the installed SQLite schema. It also
 * copies the config template when no config.xml exists, writes a config-local.xml naming that
 * file, and leaves a marker file. keepPrivate tightens, once, the folders, database and config.xml
 * of a per-user setup that has no marker yet, then leaves the marker. Both do nothing when the
 * files live in the application folder.
 */
#include "UserFolders.h"

#include "config/ConfigDocument.h"
#include "core/AppFolders.h"
#include "data/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Left in the data folder once its files were made private, so that they are tightened only once.
const QString PrivateMarker = QStringLiteral(".private");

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

// Produces a four-space-indented document that names config.xml by its native path and sets the
// startup-window option.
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

const QFileDevice::Permissions OwnerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The folders of one user's files, parents first.
QStringList privateFolders(const AppFolders& folders)
{
    return { QFileInfo(folders.localConfig).absolutePath(), folders.root,
        QFileInfo(folders.database()).absolutePath(), folders.logFolder };
}

// Makes the folder (with the missing ones above it) and leaves it its owner's alone.
bool makePrivateFolder(const QString& path)
{
    // Fails if either step fails; an existing folder is accepted by mkpath and still has its
    // permissions reset.
    return QDir().mkpath(path) && QFile::setPermissions(path, OwnerOnlyFolder);
}

} // namespace

namespace UserFolders {

Result prepare(const AppFolders& folders)
{
    Result result;
    // config-local.xml is written last, so its presence means setup finished; a run that failed
    // earlier leaves it absent, and the next start tries again.
    if (!folders.perUser || QFileInfo::exists(folders.localConfig))
        return result;
    const auto failed = [&result](const QString& error) {
        result.ok = false;
        result.error = error;
        return result;
    };
    for (const QString& folder : privateFolders(folders)) {
        if (!makePrivateFolder(folder))
            return failed(folder + u": the folder cannot be made"_s);
    }

    const bool hasConfig = QFileInfo::exists(folders.configFile());
    // A config.xml already there may name another database: the embedded one is made only with
    // the template's configuration.
    if (!hasConfig && !QFileInfo::exists(folders.database())) {
        QByteArray schema;
        QString error;
        // The schema is read as UTF-8; a read or create failure returns its message unchanged.
        if (!readInstalled(folders.installed + u"/schema-sqlite.sql"_s, &schema, &error)
            || !NewDatabase::create(folders.database(), QString::fromUtf8(schema), &error))
            return failed(error);
        if (!QFile::setPermissions(folders.database(), OwnerOnlyFile))
            return failed(folders.database() + u": its permissions cannot be set"_s);
        result.made << folders.database();
    }
    // An existing config.xml is kept as it is; only a missing one gets the template.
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
    const SafeFileWriter::Result saved
        = SaveConfigBytes(localConfigFor(folders.configFile()), folders.localConfig);
    if (!saved)
        return failed(saved.text());
    result.made << folders.localConfig;
    // Made private from the start: nothing to tighten later.
    QFile marker(folders.root + u"/"_s + PrivateMarker);
    // The open result is not checked; without the marker, keepPrivate would find these paths
    // already owner-only and only write the marker.
    marker.open(QIODevice::WriteOnly);
    return result;
}

QStringList keepPrivate(const AppFolders& folders)
{
    QStringList changed;
    const QString marker = folders.root + u"/"_s + PrivateMarker;
    // Skipped when not per-user, before prepare has made config-local.xml, or once the marker
    // exists.
    if (!folders.perUser || !QFileInfo::exists(folders.localConfig) || QFileInfo::exists(marker))
        return changed;
    const auto tighten = [&changed](const QString& path, QFileDevice::Permissions wanted) {
        const QFileInfo info(path);
        // Only what this user owns: another's file is not this program's to change.
        const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Only the nine mode bits are compared, so a file already at 0600 is left alone and not
        // reported; a missing path or one owned by another user is skipped.
        if (!info.exists() || info.ownerId() != ::getuid() || (QFile::permissions(path) & modeBits) == wanted)
            return;
        // A failed change is not reported and does not stop the rest.
        if (QFile::setPermissions(path, wanted))
            changed << path;
    };
    for (const QString& folder : privateFolders(folders))
        tighten(folder, OwnerOnlyFolder);
    for (const QString& file : { folders.database(), folders.configFile() })
        tighten(file, OwnerOnlyFile);
    // The marker is left even when some change failed, so a failed path is not retried on later
    // starts.
    QFile made(marker);
    made.open(QIODevice::WriteOnly);
    return changed;
}

} // namespace UserFolders
