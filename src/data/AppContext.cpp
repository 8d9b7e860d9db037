/*
 * Builds the process-wide context from one set of folders, and later attaches the data runner and
 * the change history to the connection that dataSource owns.
 */
#include "AppContext.h"

#include "core/AppInfo.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"

// Members are set in their declaration order, so folders is filled before appRoot, log and
// preferences read from it; they must use folders, not folders_, which has been moved from.
AppContext::AppContext(AppFolders folders_, Messenger& messenger_, const Clock& clock_)
    : folders(std::move(folders_))
    , appRoot(folders.root)
    , messenger(messenger_)
    , clock(clock_)
    , log(folders.logFile(), clock_)
    , preferences(folders.preferences)
{
    local.appRoot = appRoot;
    local.localConfigPath = folders.localConfig;
}

AppContext::AppContext(const QString& root, Messenger& messenger_, const Clock& clock_)
    : AppContext(AppFolders::inFolder(root), messenger_, clock_)
{
}

AppContext::~AppContext() = default;

void AppContext::startData()
{
    // The history is built on *data, so it is destroyed first and never refers to a DataAccess
    // that is being replaced.
    history.reset();
    data = std::make_unique<DataAccess>(schema, *dataSource, messenger, log);
    history = std::make_unique<ChangeHistory>(*data, messenger, log, clock);
}
