/*
 * Assembles the support text in order: version and build, the Qt runtime and build versions, the
 * system, and the ODBC driver manager. The driver and server follow only when a connection is
 * open, then the paths of the program's files. When no config.xml path is given, the one that
 * config-local.xml names is read straight from that file with a streaming XML reader.
 */
#include "SupportInfo.h"

#include "BuildInfo.h"
#include "core/AppFolders.h"
#include "core/AppInfo.h"
#include "data/DataSource.h"

#include <QFile>
#include <QSysInfo>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// The config.xml that config-local.xml names, read without the rest of the start-up.
QString namedConfig(const QString& localConfig)
{
    QFile file(localConfig);
    // A missing or unreadable local file gives an empty name rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        // Returns at the first configuration-file element; a missing file-path attribute yields an
        // empty path, which is later shown as not chosen yet.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"configuration-file")
            return reader.attributes().value(u"file-path"_s).toString();
    }
    return {};
}

} // namespace

namespace SupportInfo {

QString version()
{
    return u"Tessaly Desktop %1 (commit %2, %3)"_s.arg(
        AppInfo::Version, QStringLiteral(TESSALY_BUILD_COMMIT), QStringLiteral(TESSALY_BUILD_DATE));
}

QString text(const AppFolders& folders, const QString& configPath, DataSource* source)
{
    QStringList lines;
    lines << version();
    lines << u"Qt: %1 (built with %2)"_s.arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    lines << u"System: %1, %2 %3, %4"_s.arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
        QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    lines << u"ODBC driver manager: "_s + OdbcConnection::driverManager();
    if (source && source->isConnectionOpen()) {
        const OdbcConnection::Description database = source->GetConnection().describe();
        lines << u"ODBC driver: "_s + database.driver;
        lines << u"Database server: "_s + database.server;
    }
    // A given path wins; otherwise config-local.xml is read again from disk on every call.
    const QString config = configPath.isEmpty() ? namedConfig(folders.localConfig) : configPath;
    lines << u"Files: "_s + (folders.perUser ? u"per user"_s : u"in the application folder"_s);
    lines << u"config.xml: "_s + (config.isEmpty() ? u"(not chosen yet)"_s : config);
    lines << u"config-local.xml: "_s + folders.localConfig;
    lines << u"Log: "_s + folders.logFile();
    lines << u"preferences.ini: "_s + folders.preferences;
    return lines.join(u'\n');
}

} // namespace SupportInfo
