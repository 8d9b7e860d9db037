#include "AppContext.h"

#include "core/AppInfo.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

AppContext::AppContext(QString root, Messenger& messenger_, const Clock& clock_)
    : appRoot(std::move(root))
    , messenger(messenger_)
    , clock(clock_)
    , log(appRoot + u"/logs/"_s + AppInfo::LogFileName, clock_)
    , preferences(Preferences::defaultPath(appRoot))
{
    local.appRoot = appRoot;
    local.localConfigPath = appRoot + u'/' + AppInfo::LocalConfigFileName;
}

AppContext::~AppContext() = default;

QString AppContext::applicationRoot()
{
    const QString overridden = qEnvironmentVariable("TESSALY_APP_ROOT");
    const QString root = overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
    return QDir::cleanPath(QDir(root).absolutePath());
}
