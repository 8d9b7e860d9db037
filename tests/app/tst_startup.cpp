/*
 * QtTest cases for the program's start: Startup::run on a prepared folder, AppFolders::resolve on
 * a given environment, and the built program started as a child process. init writes
 * config-local.xml, which points at config.xml, writes config.xml itself, and makes a database
 * file with the sqlite3 command-line tool. Tests then remove one of these pieces and check the
 * fatal exit, the message and the log lines. runStartup builds a new AppContext on the folder each
 * time and returns run's result. Other tests resolve per-user folders, check the owner-only
 * permissions and their one-time tightening, and check options that print and exit without a
 * display.
 */
#include "ConfigFixture.h"
#include "ScriptedMessenger.h"
#include "core/AppFolders.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ResultSet.h"
#include "data/SignIn.h"
#include "data/Startup.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsInAFolderWithBothFiles();
    void missingLocalConfiguration();
    void missingConfiguration();
    void unreachableDatabase();
    void savedUserNameIsRead();
    void executableUsesAppRootFromEnvironment();
    void foldersAreChosen_data();
    void foldersAreChosen();
    void firstStartMakesTheUserFolders();
    void userFilesAreTheOwnersAlone();
    void printingOptionsNeedNoDisplay_data();
    void printingOptionsNeedNoDisplay();

private:
    QString root() const { return m_dir->path(); }
    QStringList logLines() const;
    int runStartup();

    std::unique_ptr<QTemporaryDir> m_dir;
    // The fixed clock sets the default date range that startsInAFolderWithBothFiles checks: the
    // end date is the clock's day and the start date is one month earlier.
    FixedClock m_clock { QDateTime(QDate(2026, 5, 20), QTime(9, 0, 0)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<AppContext> m_context;
};

// An SQLite database file for the default connection string; the schema does not matter here.
static bool createDatabase(const QString& root)
{
    // The database folder is made first so sqlite3 can create the file there. QProcess::execute
    // returns the exit code, or a negative value if sqlite3 cannot be started, so init fails when
    // the tool is missing.
    QDir(root).mkpath(u"database"_s);
    return QProcess::execute(
               u"sqlite3"_s, { root + u"/database/Tessaly.db"_s, u"CREATE TABLE probe(x INTEGER);"_s })
        == 0;
}

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messenger.clear();
    // config-local.xml names config.xml by its absolute path. config.xml is written with an empty
    // argument to configXml, and a normal start then writes the default connection string and
    // leaves config.xml.org behind.
    QVERIFY(ConfigFixture::writeFile(
        root() + u"/config-local.xml"_s, ConfigFixture::localConfigXml(root() + u"/config.xml"_s)));
    QVERIFY(ConfigFixture::writeFile(root() + u"/config.xml"_s, ConfigFixture::configXml(QString())));
    QVERIFY(createDatabase(root()));
}

void TestStartup::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

QStringList TestStartup::logLines() const
{
    QFile file(root() + u"/logs/Tsy License Desktop.log"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Entries end in CR LF, so splitting on it leaves an empty last element, which is dropped. For
    // example, one entry gives a one-item list.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

int TestStartup::runStartup()
{
    // A new context for each run means nothing carries over from an earlier start.
    m_context = std::make_unique<AppContext>(root(), m_messenger, m_clock);
    return Startup(*m_context).run();
}

void TestStartup::startsInAFolderWithBothFiles()
{
    QCOMPARE(runStartup(), int(Startup::Continue));
    QVERIFY(m_messenger.shown.isEmpty());
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].endsWith(u" Starting Tessaly Desktop..."_s));
    QCOMPARE(m_context->defaultEndDate, QDate(2026, 5, 20));
    QCOMPARE(m_context->defaultStartDate, QDate(2026, 4, 20));
    QVERIFY(m_context->preferences.keyExists(AppInfo::MainKey));
    QVERIFY(QFile::exists(root() + u"/config.xml.org"_s)); // the default connection string was written
}

void TestStartup::missingLocalConfiguration()
{
    QVERIFY(QFile::remove(root() + u"/config-local.xml"_s));
    // A missing local configuration stops the start with a single critical message.
    QCOMPARE(runStartup(), int(Startup::FatalExit));

    const QString path = root() + u"/config-local.xml"_s;
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().title, u"Fatal Error: cannot continue"_s);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(m_messenger.last().text,
        path
            + u" file can not be found.\nPlease make sure that the local configuration file exists in the root path("_s
            + root() + u") of the application."_s);
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(u" Starting Tessaly Desktop..."_s));
    // In the log, the message's "\n" is replaced by a space, so the entry stays on one line.
    QVERIFY(lines[1].endsWith(u" Fatal Error: "_s + path
        + u" file can not be found. Please make sure that the local configuration file exists in the root path("_s
        + root() + u") of the application."_s));
}

void TestStartup::missingConfiguration()
{
    QVERIFY(QFile::remove(root() + u"/config.xml"_s));
    QCOMPARE(runStartup(), int(Startup::FatalExit));

    const QString path = root() + u"/config.xml"_s;
    // Comparing all shown texts at once also checks that exactly one message appeared.
    QCOMPARE(m_messenger.texts(),
        QStringList { path
            + u" file can not be found.\nPlease make sure that the configuration file exists in appropriate path and can be accessed."_s });
    QCOMPARE(m_messenger.last().title, u"Fatal Error: cannot continue"_s);
    QVERIFY(logLines().constLast().endsWith(u" Fatal Error: "_s + path
        + u" file can not be found. Please make sure that the configuration file exists in appropriate path and can be accessed."_s));
}

void TestStartup::unreachableDatabase()
{
    // Without the database file the connection fails. The message title here is the application
    // title, unlike the missing-configuration cases.
    QVERIFY(QFile::remove(root() + u"/database/Tessaly.db"_s));
    QCOMPARE(runStartup(), int(Startup::FatalExit));
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().title, AppInfo::AppTitle);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    // Only the start and a middle fragment of the text are fixed, since the connection error
    // between them comes from the driver.
    QVERIFY2(m_messenger.last().text.startsWith(
                 u"Fatal Error: There was a problem in connecting to the database:\n"_s),
        qPrintable(m_messenger.last().text));
    QVERIFY(m_messenger.last().text.contains(u"\nCan not continue to run Tessaly Desktop. "_s));
}

void TestStartup::savedUserNameIsRead()
{
    // The preference is written at the default path under the folder before the start, and Startup
    // then reads it into savedUserName.
    Preferences preferences(Preferences::defaultPath(root()));
    preferences.CreateKey(AppInfo::MainKey);
    preferences.SetValue(AppInfo::MainKey, AppInfo::SavedUsernameValue, u"jdoe"_s);
    QCOMPARE(runStartup(), int(Startup::Continue));
    QCOMPARE(m_context->savedUserName, u"jdoe"_s);
}

void TestStartup::executableUsesAppRootFromEnvironment()
{
    // The real program, started on a prepared folder, logs its start there and then waits in its
    // first dialog.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The environment variable makes the program use the temporary folder as its root; the
    // offscreen platform lets it open its first dialog without a display.
    environment.insert(u"TESSALY_APP_ROOT"_s, root());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSALY_DESKTOP_EXE), {});
    QVERIFY(process.waitForStarted());
    // The log is polled for up to 30 s. The program keeps running in its dialog, so it is killed
    // afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(!logLines().isEmpty(), 30000);
    QVERIFY(logLines().first().endsWith(u" Starting Tessaly Desktop..."_s));
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

void TestStartup::foldersAreChosen_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("besideExecutable"); // a file made beside the executable
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<QString>("expectedRoot"); // relative to the temporary folder

    // The variable wins over a file beside the executable. Either config-local.xml or a portable
    // marker beside the executable makes bin the root. With neither, the root becomes
    // tessaly-desktop under the data home.
    QTest::newRow("variable") << u"app"_s << QString() << false << u"app"_s;
    QTest::newRow("variable over a file beside") << u"app"_s << u"config-local.xml"_s << false << u"app"_s;
    QTest::newRow("config-local.xml beside") << QString() << u"config-local.xml"_s << false << u"bin"_s;
    QTest::newRow("portable marker beside") << QString() << u"portable"_s << false << u"bin"_s;
    QTest::newRow("nothing: per user") << QString() << QString() << true << u"data/tessaly-desktop"_s;
}

void TestStartup::foldersAreChosen()
{
    QFETCH(QString, variable);
    QFETCH(QString, besideExecutable);
    QFETCH(bool, perUser);
    QFETCH(QString, expectedRoot);

    const QDir base(root());
    QVERIFY(base.mkpath(u"bin"_s));
    // Only the file's presence matters, so it is written empty.
    if (!besideExecutable.isEmpty())
        QVERIFY(ConfigFixture::writeFile(base.filePath(u"bin/"_s + besideExecutable), QString()));
    AppFolders::Environment environment;
    // An empty column becomes a null QString, meaning the variable is unset.
    environment.appRootVariable = variable.isEmpty() ? QString() : base.filePath(variable);
    environment.executableFolder = base.filePath(u"bin"_s);
    environment.configHome = base.filePath(u"config"_s);
    environment.dataHome = base.filePath(u"data"_s);
    const AppFolders folders = AppFolders::resolve(environment);

    const QString expected = base.filePath(expectedRoot);
    QCOMPARE(folders.perUser, perUser);
    QCOMPARE(folders.root, expected);
    QCOMPARE(folders.database(), expected + u"/database/Tessaly.db"_s);
    // Per user, the local configuration and preferences go under the config home, while the root
    // with its database and logs is under the data home. installed is share/tessaly-desktop next
    // to bin, the executable folder.
    if (perUser) {
        QCOMPARE(folders.localConfig, base.filePath(u"config/tessaly-desktop/config-local.xml"_s));
        QCOMPARE(folders.preferences, base.filePath(u"config/tessaly-desktop/preferences.ini"_s));
        QCOMPARE(folders.logFile(), expected + u"/logs/Tsy License Desktop.log"_s);
        QCOMPARE(folders.installed, base.filePath(u"share/tessaly-desktop"_s));
    } else {
        QCOMPARE(folders.localConfig, expected + u"/config-local.xml"_s);
        QCOMPARE(folders.preferences, expected + u"/preferences.ini"_s);
        QCOMPARE(folders.logFile(), expected + u"/logs/Tsy License Desktop.log"_s);
        // In the non-per-user cases the documents folder is the root itself.
        QCOMPARE(folders.documents, expected);
    }
}

void TestStartup::firstStartMakesTheUserFolders()
{
    // Nothing in the user's folders: the first start makes a working set from the files staged
    // beside the built program and ends where the first administrator is asked for.
    AppFolders::Environment environment;
    // The built program's real folder supplies the staged files. The config and data homes point
    // into the temporary folder, so the user's own folders are never touched.
    environment.executableFolder = QFileInfo(QStringLiteral(TESSALY_DESKTOP_EXE)).absolutePath();
    environment.configHome = root() + u"/home/.config"_s;
    environment.dataHome = root() + u"/home/.local/share"_s;
    const AppFolders folders = AppFolders::resolve(environment);
    QVERIFY(folders.perUser);

    m_context = std::make_unique<AppContext>(folders, m_messenger, m_clock);
    QCOMPARE(Startup(*m_context).run(), int(Startup::Continue));
    QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.texts().join(u" | "_s)));
    QCOMPARE(m_context->local.configPath, folders.configFile());
    QVERIFY(m_context->schema.connectionString().contains(
        u"/home/.local/share/tessaly-desktop/database/Tessaly.db"_s));
    // A newly made database has no first administrator yet, so sign-in reports it as missing.
    QCOMPARE(int(SignIn(*m_context).administratorState().kind), int(SignIn::AdministratorState::Missing));
    // The new configuration file grants no read access to group or others.
    QCOMPARE(QFileInfo(folders.configFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
        QFile::Permissions());
    QVERIFY(QFileInfo::exists(folders.logFile()));

    // A second first start finds everything there and changes nothing.
    QVERIFY(m_context->data->execute(
        Command(u"INSERT INTO customers (customer_id, email) VALUES (7, 'kept@example.org')"_s)));
    // The context is destroyed before the files are read and the program starts again.
    m_context.reset();
    QFile local(folders.localConfig);
    QVERIFY(local.open(QIODevice::ReadOnly));
    const QByteArray localBefore = local.readAll();
    local.close();
    QFile config(folders.configFile());
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray configBefore = config.readAll();
    config.close();

    m_context = std::make_unique<AppContext>(folders, m_messenger, m_clock);
    QCOMPARE(Startup(*m_context).run(), int(Startup::Continue));
    QVERIFY(local.open(QIODevice::ReadOnly));
    QCOMPARE(local.readAll(), localBefore);
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), configBefore);
    ResultSet kept = m_context->data->query(Command(u"SELECT email FROM customers WHERE customer_id = 7"_s));
    QVERIFY(kept.next());
    QCOMPARE(kept.text(0), u"kept@example.org"_s);
}

// The user's files hold License Passwords and the database's password: an installed program makes
// its folders 0700 and its database 0600, and tightens once an installation made before that.
void TestStartup::userFilesAreTheOwnersAlone()
{
    AppFolders::Environment environment;
    environment.executableFolder = QFileInfo(QStringLiteral(TESSALY_DESKTOP_EXE)).absolutePath();
    environment.configHome = root() + u"/private/.config"_s;
    environment.dataHome = root() + u"/private/.local/share"_s;
    const AppFolders folders = AppFolders::resolve(environment);
    QVERIFY(folders.perUser);
    // Only the nine read, write and execute bits are compared, so other mode bits do not matter.
    const auto mode = [](const QString& path) {
        return QFileInfo(path).permissions()
            & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    };
    const QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions file = QFile::ReadOwner | QFile::WriteOwner;
    // The four folders checked are the local configuration's folder, the root, the database's
    // folder and the log folder.
    const QStringList folders_ { QFileInfo(folders.localConfig).absolutePath(), folders.root,
        QFileInfo(folders.database()).absolutePath(), folders.logFolder };

    m_context = std::make_unique<AppContext>(folders, m_messenger, m_clock);
    QCOMPARE(Startup(*m_context).run(), int(Startup::Continue));
    m_context.reset();
    for (const QString& path : folders_)
        QCOMPARE(mode(path), folder);
    QCOMPARE(mode(folders.database()), file);
    QCOMPARE(mode(folders.configFile()), file);

    // As an earlier version left them: readable by every local user.
    const QFile::Permissions open
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const QString& path : folders_)
        QVERIFY(QFile::setPermissions(path, open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(folders.database(), open));
    // Removing the .private file from the root makes the next start tighten the modes again.
    QVERIFY(QFile::remove(folders.root + u"/.private"_s));
    m_context = std::make_unique<AppContext>(folders, m_messenger, m_clock);
    QCOMPARE(Startup(*m_context).run(), int(Startup::Continue));
    m_context.reset();
    for (const QString& path : folders_)
        QCOMPARE(mode(path), folder);
    QCOMPARE(mode(folders.database()), file);

    // Once: a mode the user chose afterwards stays.
    QVERIFY(QFile::setPermissions(folders.database(), open));
    m_context = std::make_unique<AppContext>(folders, m_messenger, m_clock);
    QCOMPARE(Startup(*m_context).run(), int(Startup::Continue));
    QCOMPARE(mode(folders.database()), open);
}

void TestStartup::printingOptionsNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // what standard output starts with
    QTest::addColumn<QString>("error"); // what standard error starts with

    // "-v" and "--debug-info" print the same version line as "--version". Errors exit with code 2
    // and write to standard error, where an empty expected prefix matches any output.
    const QString version = u"Tessaly Desktop "_s + AppInfo::Version + u" (commit "_s;
    QTest::newRow("--version") << QStringList { u"--version"_s } << 0 << version << QString();
    QTest::newRow("-v") << QStringList { u"-v"_s } << 0 << version << QString();
    QTest::newRow("--help") << QStringList { u"--help"_s } << 0 << u"Usage: "_s << QString();
    QTest::newRow("--debug-info") << QStringList { u"--debug-info"_s } << 0 << version << QString();
    QTest::newRow("unknown option") << QStringList { u"--bogus"_s } << 2 << QString()
                                    << u"tessaly-desktop: Unknown option 'bogus'."_s;
    QTest::newRow("stray argument") << QStringList { u"file.xml"_s } << 2 << QString()
                                    << u"tessaly-desktop: unexpected argument: file.xml"_s;
}

void TestStartup::printingOptionsNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every display variable is removed, so these options must work with no display at all. The
    // root is set so the paths printed by "--debug-info" are known.
    for (const QString& name : { u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s })
        environment.remove(name);
    environment.insert(u"TESSALY_APP_ROOT"_s, root());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSALY_DESKTOP_EXE), arguments);
    // A program that waited for a display would run past the 30 s limit and fail here.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(out.startsWith(output), qPrintable(out));
    QVERIFY2(err.startsWith(error), qPrintable(err));
    // "--debug-info" also lists the paths of both configuration files and names the ODBC driver
    // manager.
    if (arguments.first() == u"--debug-info") {
        QVERIFY2(
            out.contains(u"\nconfig-local.xml: "_s + root() + u"/config-local.xml\n"_s), qPrintable(out));
        QVERIFY(out.contains(u"\nconfig.xml: "_s + root() + u"/config.xml\n"_s));
        QVERIFY(out.contains(u"\nODBC driver manager: unixODBC "_s));
    }
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
