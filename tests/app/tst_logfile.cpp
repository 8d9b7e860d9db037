/*
 * QtTest cases for the log writer held by AppContext and for LogCommands' view and delete
 * commands. init gives each test a new temporary folder with a logs subfolder, and the AppContext
 * built on it shares the fixed clock and the scripted messenger. Tests write entries, then read
 * the log back whole with logContent and compare lines or the messages the messenger recorded.
 * cleanup checks the messenger with VERIFY_MESSENGER after every test.
 */
#include "ScriptedMessenger.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "data/AppContext.h"
#include "ui/main/LogCommands.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineIsDateTimeAndMessage();
    void entriesAreAppended();
    void writeFailureIsIgnored();
    void viewLog();
    void deleteLog_data();
    void deleteLog();
    void multiLineMessageIsOneLine();
    void logThatCannotBeDeletedIsReported();
    void logThatCannotBeOpenedIsReported();

private:
    QByteArray logContent() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // A fixed clock makes each timestamp predictable: 14:05:09 is written as "2:05:09 PM" in the
    // expected lines.
    FixedClock m_clock { QDateTime(QDate(2026, 12, 1), QTime(14, 5, 9)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<AppContext> m_context;
};

void TestLogFile::init()
{
    // A fresh folder per test keeps one test's log from reaching the next. The messenger is a
    // member reused across tests, so it is cleared.
    m_dir = std::make_unique<QTemporaryDir>();
    m_messenger.clear();
    m_context = std::make_unique<AppContext>(m_dir->path(), m_messenger, m_clock);
    // The logs folder is made here because the writer does not create it, as writeFailureIsIgnored
    // shows.
    QVERIFY(QDir(m_dir->path()).mkpath(u"logs"_s));
}

void TestLogFile::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

QByteArray TestLogFile::logContent() const
{
    QFile file(m_context->log.path());
    // A missing or unreadable log reads as empty, which viewLog relies on to show that viewing
    // created no file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestLogFile::lineIsDateTimeAndMessage()
{
    // The log lives in the logs subfolder of the folder the context was built on.
    QCOMPARE(m_context->log.path(), m_dir->path() + u"/logs/Tsy License Desktop.log"_s);
    m_context->log.LogEntry(u"Starting Tessaly Desktop..."_s);
    // The test runs in the en_US locale: short date, long time without zone, message, CR LF.
    QCOMPARE(logContent(), QByteArray("12/1/26 2:05:09 PM Starting Tessaly Desktop...\r\n"));
}

void TestLogFile::entriesAreAppended()
{
    m_context->log.LogEntry(u"one"_s);
    // The clock moves one second so the two entries carry different times.
    m_clock.set(m_clock.now().addSecs(1));
    // The dash and umlaut check that entries are written as UTF-8.
    m_context->log.LogEntry(u"two – ü"_s);
    const QList<QByteArray> lines = logContent().split('\n');
    // Splitting on '\n' gives three parts: two lines that each end in '\r', and the empty part
    // after the final CR LF.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith(" one\r"));
    QVERIFY(lines[1].endsWith(QString(u" two – ü\r"_s).toUtf8()));
}

void TestLogFile::writeFailureIsIgnored()
{
    QVERIFY(QDir(m_dir->path() + u"/logs"_s).removeRecursively());
    m_context->log.LogEntry(u"lost"_s); // the writer does not create the folder
    // A failed write raises no error and shows no message; cleanup would catch an unexpected
    // message.
    QVERIFY(!m_context->log.exists());
}

void TestLogFile::viewLog()
{
    QStringList opened;
    // The opener records the path instead of opening it; returning true reports that the open
    // succeeded.
    LogCommands commands(*m_context, [&](const QString& path) {
        opened << path;
        return true;
    });

    // With no log file yet, viewing shows one critical message and never calls the opener.
    commands.ViewLog();
    QVERIFY(opened.isEmpty());
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().title, u" Tessaly Desktop: Fatal Error: cannot continue"_s);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(m_messenger.last().text,
        u"The log file "_s + m_context->log.path()
            + u" can not be found.\nPlease make sure that the log file exists in the 'logs' folder under the application folder("_s
            + m_dir->path() + u"/logs/)."_s);
    QVERIFY(logContent().isEmpty());

    m_context->log.LogEntry(u"x"_s);
    commands.ViewLog();
    QCOMPARE(opened, QStringList { m_context->log.path() });
    // The count is still 1, so the second, successful view showed no message.
    QCOMPARE(m_messenger.shown.size(), 1);
}

void TestLogFile::deleteLog_data()
{
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("renewed");

    // The question is asked only when a log exists. A missing log, even with its folder gone, is
    // renewed without asking, so DeleteLog leaves a new log behind in every row except the "no"
    // answer.
    QTest::newRow("existing, yes") << true << true << true << true << true;
    QTest::newRow("existing, no") << true << true << false << true << false;
    QTest::newRow("missing") << false << true << true << false << true;
    QTest::newRow("folder missing") << false << false << true << false << true;
}

void TestLogFile::deleteLog()
{
    QFETCH(bool, logExists);
    QFETCH(bool, folderExists);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, renewed);

    if (logExists)
        m_context->log.LogEntry(u"old entry"_s);
    if (!folderExists)
        QVERIFY(QDir(m_dir->path() + u"/logs"_s).removeRecursively());
    // An answer is queued only for rows that expect the question.
    if (asked)
        m_messenger.answers.enqueue(answerYes ? Messenger::Answer::Yes : Messenger::Answer::No);

    LogCommands(*m_context, [](const QString&) { return true; }).DeleteLog();

    QCOMPARE(m_messenger.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_messenger.last().text,
            u"Are you sure you want to delete the existing log file and create a new one?"_s);
        QCOMPARE(m_messenger.last().buttons, Messenger::Buttons::YesNo);
        QCOMPARE(m_messenger.last().icon, Messenger::Icon::Question);
    }
    const QList<QByteArray> lines = logContent().split('\n');
    // Two parts means exactly one line: a renewed log holds only its creation entry, and a kept
    // log only the old entry.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(renewed ? " Creating new log file...\r" : " old entry\r"));
}

void TestLogFile::multiLineMessageIsOneLine()
{
    // Each of "\n", "\r\n" and "\r" becomes one space. For example, "continue\n7" becomes
    // "continue 7", "locked\r\nsecond" becomes "locked second", and "second\rthird" becomes
    // "second third".
    m_context->log.LogEntry(
        u"Fatal Error: Cannot continue\n7: [HY000] database is locked\r\nsecond\rthird"_s);
    m_context->log.LogEntry(u"next"_s);
    const QList<QByteArray> lines = logContent().split('\n');
    QCOMPARE(lines.size(), 3);
    // "PM" follows from the fixed afternoon time. On failure, QVERIFY2 prints the actual line.
    QVERIFY2(
        lines[0].endsWith(" PM Fatal Error: Cannot continue 7: [HY000] database is locked second third\r"),
        lines[0].constData());
    QVERIFY(lines[1].endsWith(" PM next\r"));
    QVERIFY(lines[2].isEmpty());
}

void TestLogFile::logThatCannotBeDeletedIsReported()
{
    // A folder in the log file's place cannot be removed as a file.
    QVERIFY(QDir().mkpath(m_context->log.path() + u"/held"_s));
    // Yes is queued so the deletion is tried. Two messages then appear: the question and the
    // critical report.
    m_messenger.answers.enqueue(Messenger::Answer::Yes);
    LogCommands(*m_context, [](const QString&) { return true; }).DeleteLog();
    QCOMPARE(m_messenger.shown.size(), 2);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY(m_messenger.last().text.startsWith(
        u"The log file "_s + m_context->log.path() + u" could not be deleted.\n"_s));
    // The first recorded message is the question.
    QVERIFY(m_messenger.shown.first().defaultNo); // the question defaults to keeping the log
}

void TestLogFile::logThatCannotBeOpenedIsReported()
{
    m_context->log.LogEntry(u"x"_s);
    // An opener that returns false is reported as a log that could not be opened.
    LogCommands(*m_context, [](const QString&) { return false; }).ViewLog();
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY(m_messenger.last().text.startsWith(
        u"The log file "_s + m_context->log.path() + u" could not be opened.\n"_s));
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
