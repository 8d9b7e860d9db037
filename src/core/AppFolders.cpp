/*
 * Works out where the program's files live, either all in one folder or spread over the user's
 * configuration and data homes. resolve tries, in order, the TESSALY_APP_ROOT variable, then a
 * config-local.xml or "portable" file beside the executable, and only then falls back to the
 * per-user layout. current() gathers those inputs from the process, so resolve can be tried with a
 * made-up Environment.
 */
#include "AppFolders.h"

#include "core/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Makes a relative path absolute against the working folder and removes ".", ".." and doubled
// separators, so "a/../b" becomes "<working folder>/b".
QString clean(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QString AppFolders::logFile() const
{
    return logFolder + u'/' + AppInfo::LogFileName;
}

QString AppFolders::lockFile() const
{
    // The lock sits beside the preferences file: per user it is
    // "<configHome>/tessaly-desktop/tessaly-desktop.lock", and in one folder it is
    // "<root>/tessaly-desktop.lock".
    return QFileInfo(preferences).absolutePath() + u'/' + AppInfo::FolderName + u".lock"_s;
}

AppFolders AppFolders::inFolder(const QString& folder)
{
    AppFolders folders;
    folders.root = clean(folder);
    folders.localConfig = folders.root + u'/' + AppInfo::LocalConfigFileName;
    folders.preferences = folders.root + u"/preferences.ini"_s;
    folders.logFolder = folders.root + u"/logs"_s;
    folders.documents = folders.root;
    return folders;
}

AppFolders::Environment AppFolders::current()
{
    Environment environment;
    environment.appRootVariable = qEnvironmentVariable("TESSALY_APP_ROOT");
    environment.executableFolder = QCoreApplication::applicationDirPath();
    environment.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    environment.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return environment;
}

AppFolders AppFolders::resolve(const Environment& environment)
{
    // An empty value counts as unset and falls through to the next test.
    if (!environment.appRootVariable.isEmpty())
        return inFolder(environment.appRootVariable);
    const QDir executable(environment.executableFolder);
    if (QFileInfo::exists(executable.filePath(AppInfo::LocalConfigFileName))
        || QFileInfo::exists(executable.filePath(u"portable"_s)))
        return inFolder(environment.executableFolder);

    AppFolders folders;
    folders.perUser = true;
    // Per user, config-local.xml and preferences.ini go under the configuration home, while the
    // database, config.xml and logs go under the data home.
    const QString config = clean(environment.configHome) + u'/' + AppInfo::FolderName;
    folders.root = clean(environment.dataHome) + u'/' + AppInfo::FolderName;
    folders.localConfig = config + u'/' + AppInfo::LocalConfigFileName;
    folders.preferences = config + u"/preferences.ini"_s;
    folders.logFolder = folders.root + u"/logs"_s;
    // Installed as <prefix>/bin and <prefix>/share/tessaly-desktop; the build tree has the same shape.
    folders.installed = clean(executable.filePath(QStringLiteral(TESSALY_SHARE_FROM_BIN)));
    folders.documents = folders.installed;
    return folders;
}
