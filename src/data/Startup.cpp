/*
 * Runs the start-up steps in order and stops at the first fatal one. The steps are the default
 * dates and saved user name, the user folders, the local configuration, the main configuration and
 * the data source; once the data source initialises, data access starts in the context. Each
 * failure is shown through the messenger and logged, and run() then returns FatalExit. Only a full
 * pass returns Continue.
 */
#include "Startup.h"

#include "data/UserFolders.h"

#include "config/ConfigLoader.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

Startup::Startup(AppContext& context)
    : m_context(context)
{
}

int Startup::run()
{
    AppContext& c = m_context;
    c.defaultEndDate = c.clock.today();
    // The default range ends today and starts 30 days earlier.
    c.defaultStartDate = c.defaultEndDate.addDays(-30);
    c.savedUserName = c.preferences.GetValue(AppInfo::MainKey, AppInfo::SavedUsernameValue, QString());
    // The main key must exist for the saved user name to be written after a login.
    c.preferences.CreateKey(AppInfo::MainKey);

    // The log folder is made before the first log entry is written.
    QDir().mkpath(c.folders.logFolder);
    c.log.LogEntry(u"Starting"_s + AppInfo::AppTitle + u"..."_s);

    const UserFolders::Result prepared = UserFolders::prepare(c.folders);
    for (const QString& made : prepared.made)
        c.log.LogEntry(u"First start: made "_s + made);
    // Folders are tightened even when preparing them failed; that failure is reported just after.
    for (const QString& tightened : UserFolders::keepPrivate(c.folders))
        c.log.LogEntry(u"Made readable by its owner alone: "_s + tightened);
    if (!prepared.ok) {
        const QString text = u"The files of a first start could not be made.\n"_s + prepared.error;
        c.messenger.critical(u"Fatal Error: cannot continue"_s, text);
        c.log.LogEntry(u"Fatal Error: "_s + text);
        return FatalExit;
    }

    // The local file is checked before it is loaded. The main configuration path comes from the
    // local configuration, so that file can only be checked after LoadLocalConfig.
    if (!configurationFilesExist(true))
        return FatalExit;
    ConfigLoader loader(c.messenger, c.log);
    // The configuration file chooser kept by Startup is passed to the loader before either load.
    loader.setConfigFileChooser(m_chooseConfigFile);
    if (!loader.LoadLocalConfig(c.local))
        return FatalExit;
    if (!configurationFilesExist(false))
        return FatalExit;
    if (!loader.LoadConfig(c.local, c.schema, c.company, c.options))
        return FatalExit;
    // The start-window choice comes from the local configuration and is copied into the options.
    c.options.startLastWindow = c.local.startLastWindow;
    c.options.startWindowId = c.local.startWindowId;

    c.dataSource = std::make_unique<DataSource>(c.messenger, c.appRoot);
    if (!c.dataSource->Init(c.schema.connectionString()))
        return FatalExit;
    // Data access starts only after the data source has initialised with the schema's connection
    // string.
    c.startData();
    return Continue;
}

bool Startup::configurationFilesExist(bool local)
{
    AppContext& c = m_context;
    const QString path = local ? c.local.localConfigPath : c.local.configPath;
    if (QFile::exists(path))
        return true;
    // The advice differs by file: for the local file it names the folder where the file is
    // expected.
    const QString advice = local
        ? u"Please make sure that the local configuration file exists in the root path("_s
            + QFileInfo(c.local.localConfigPath).absolutePath() + u") of the application."_s
        : u"Please make sure that the configuration file exists in appropriate path and can be accessed."_s;
    c.messenger.critical(u"Fatal Error: cannot continue"_s, path + u" file can not be found.\n"_s + advice);
    c.log.LogEntry(u"Fatal Error: "_s + path + u" file can not be found. "_s + advice);
    return false;
}
