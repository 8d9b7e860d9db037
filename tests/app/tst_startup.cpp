#include "ConfigFixture.h"
#include "ScriptedMessenger.h"
#include "app/Startup.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "data/AppContext.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void startsInAFolderWithBothFiles();
    void missingLocalConfiguration();
    void missingConfiguration();
    void unreachableDatabase();
    void savedUserNameIsRead();
    void executableUsesAppRootFromEnvironment();

private:
    QString root() const { return m_dir->path(); }
    QStringList logLines() const;
    int runStartup();

    std::unique_ptr<QTemporaryDir> m_dir;
    FixedClock m_clock { QDateTime(QDate(2026, 5, 20), QTime(9, 0, 0)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<AppContext> m_context;
};

// An SQLite database file for the default connection string; the schema does not matter here.
static bool createDatabase(const QString& root)
{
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
    QVERIFY(ConfigFixture::writeFile(
        root() + u"/config-local.xml"_s, ConfigFixture::localConfigXml(root() + u"/config.xml"_s)));
    QVERIFY(ConfigFixture::writeFile(root() + u"/config.xml"_s, ConfigFixture::configXml(QString())));
    QVERIFY(createDatabase(root()));
}

QStringList TestStartup::logLines() const
{
    QFile file(root() + u"/logs/Tsy License Desktop.log"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

int TestStartup::runStartup()
{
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
    QVERIFY(lines[1].endsWith(u" Fatal Error: "_s + path
        + u" file can not be found. Please make sure that the local configuration file exists in the root path("_s
        + root() + u") of the application."_s));
}

void TestStartup::missingConfiguration()
{
    QVERIFY(QFile::remove(root() + u"/config.xml"_s));
    QCOMPARE(runStartup(), int(Startup::FatalExit));

    const QString path = root() + u"/config.xml"_s;
    QCOMPARE(m_messenger.texts(),
        QStringList { path
            + u" file can not be found.\nPlease make sure that the configuration file exists in appropriate path and can be accessed."_s });
    QCOMPARE(m_messenger.last().title, u"Fatal Error: cannot continue"_s);
    QVERIFY(logLines().constLast().endsWith(u" Fatal Error: "_s + path
        + u" file can not be found. Please make sure that the configuration file exists in appropriate path and can be accessed."_s));
}

void TestStartup::unreachableDatabase()
{
    QVERIFY(QFile::remove(root() + u"/database/Tessaly.db"_s));
    QCOMPARE(runStartup(), int(Startup::FatalExit));
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().title, AppInfo::AppTitle);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY2(m_messenger.last().text.startsWith(
                 u"Fatal Error: There was a problem in connecting to the database:\n"_s),
        qPrintable(m_messenger.last().text));
    QVERIFY(m_messenger.last().text.contains(u"\nCan not continue to run Tessaly Desktop. "_s));
}

void TestStartup::savedUserNameIsRead()
{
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
    environment.insert(u"TESSALY_APP_ROOT"_s, root());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSALY_DESKTOP_EXE), {});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!logLines().isEmpty(), 30000);
    QVERIFY(logLines().first().endsWith(u" Starting Tessaly Desktop..."_s));
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
