// Bounded waits on a locked or stopped database, text with NUL refused, the embedded default in
// any application folder, and the busy indication.
#include "ConfigFixture.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "config/ConfigDocument.h"
#include "config/ConfigLoader.h"
#include "config/ConnectionString.h"
#include "core/BusyIndicator.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/RecordVersion.h"
#include "data/WriteStatements.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestReliability : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lockedSqliteFailsWithinBound_data();
    void lockedSqliteFailsWithinBound();
    void stoppedServerFailsWithinBound();
    void stoppedServerRefusesReconnectWithReason();
    void stalledServerEndsASaveWithOneMessage();
    void commitNotAnsweredIsSaidToBeUnknown();
    void serverRestartIsSurvived();
    void givenUpSaveNeverHappensLater();
    void textWithNulIsRefused();
    void databaseFileDeletedOrReplacedIsNoticed();
    void busyIndicationAroundEveryStatement();
    void embeddedDefaultInAnyFolder_data();
    void embeddedDefaultInAnyFolder();

private:
    bool start(const QString& connectionString);
    QString logText() const;
    static qint64 parentOf(qint64 pid);

    TestDatabase m_database;
    SchemaMap m_schema;
    FixedClock m_clock { QDateTime(QDate(2026, 1, 1), QTime(0, 0)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DataAccess> m_access;
    std::unique_ptr<ChangeHistory> m_history;
};

void TestReliability::initTestCase()
{
    m_schema = TestDatabase::schema();
    m_log = std::make_unique<LogFile>(m_database.folder() + u"/test.log"_s, m_clock);
}

void TestReliability::init()
{
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    m_messenger.clear();
    QVERIFY(start(m_database.connectionString()));
}

void TestReliability::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

bool TestReliability::start(const QString& connectionString)
{
    m_history.reset();
    m_access.reset();
    m_source = std::make_unique<DataSource>(m_messenger, m_database.folder());
    if (!m_source->Init(connectionString))
        return false;
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    m_history = std::make_unique<ChangeHistory>(*m_access, m_messenger, *m_log, m_clock);
    return true;
}

QString TestReliability::logText() const
{
    QFile file(m_log->path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

qint64 TestReliability::parentOf(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks, so count from its closing parenthesis.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

void TestReliability::lockedSqliteFailsWithinBound_data()
{
    QTest::addColumn<QString>("option"); // appended to the connection string
    QTest::addColumn<int>("boundMs");
    QTest::newRow("default bound") << QString() << 3000;
    QTest::newRow("bound of the connection string") << u";Timeout=1000"_s << 1000;
}

void TestReliability::lockedSqliteFailsWithinBound()
{
    if (TestDatabase::isPostgres())
        QSKIP("a SQLite file lock");
    QFETCH(QString, option);
    QFETCH(int, boundMs);
    QVERIFY(start(m_database.connectionString() + option));

    // Another program holds the file locked for writing and reading.
    QProcess holder;
    // Interactive, so that it answers at once; the answer follows the lock.
    holder.start(u"sqlite3"_s, { u"-interactive"_s, m_database.folder() + u"/Tessaly.db"_s });
    QVERIFY(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'lock' || 'ed';\n");
    QByteArray answer;
    QTRY_VERIFY((answer += holder.readAllStandardOutput()).contains("\nlocked")
        || holder.state() != QProcess::Running);
    QCOMPARE(holder.state(), QProcess::Running);
    const auto release = qScopeGuard([&] {
        holder.closeWriteChannel();
        holder.waitForFinished(5000);
    });

    QElapsedTimer timer;
    timer.start();
    // The driver meets the lock when it opens the result or at its first row.
    ResultSet orders = ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, {}, 0);
    QVERIFY(!orders.next());
    const qint64 readMs = timer.elapsed();
    // It waited for the lock to go, as long as the bound says (how much longer is the machine's
    // business, and the benchmark's).
    QVERIFY2(readMs >= boundMs - 500, qPrintable(QString::number(readMs)));
    if (orders.isOpen() || m_messenger.shown.isEmpty()) {
        QVERIFY2(orders.error().description.startsWith(u"The database is busy"_s),
            qPrintable(orders.error().description));
    } else {
        QCOMPARE(m_messenger.shown.size(), 1);
        QVERIFY2(
            m_messenger.last().text.contains(u"The database is busy"_s), qPrintable(m_messenger.last().text));
        QVERIFY(logText().contains(u"The database is busy"_s));
    }

    timer.restart();
    DbError error;
    Command save(u"UPDATE "_s + m_schema.table(u'f') + u" SET "_s + m_schema.column(u'f', u"last-name"_s)
        + u" = ? WHERE "_s + m_schema.column(u'f', u"primary-key"_s) + u" = ?"_s);
    save << Param::Text(u"Locked"_s) << Param::Int(1);
    QVERIFY(!m_access->execute(save, &error));
    QVERIFY2(timer.elapsed() >= boundMs - 500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(error.description.startsWith(u"The database is busy"_s), qPrintable(error.description));

    // Once the other program lets go, the same connection reads again.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(5000));
    m_messenger.clear();
    ResultSet again = ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, {}, 0);
    QVERIFY(again.isOpen());
    QVERIFY(again.next());
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestReliability::stoppedServerFailsWithinBound()
{
    if (!TestDatabase::isPostgres())
        QSKIP("a stopped database server");
    QVERIFY(start(m_database.connectionString() + u";QueryTimeout=2"_s));
    ResultSet backend = m_access->query(Command(u"SELECT pg_backend_pid()"_s));
    QVERIFY(backend.next());
    const qint64 pid = backend.value(0).toLongLong();
    backend = ResultSet();
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        QSKIP("the server process cannot be stopped by this user");
    const auto resume = qScopeGuard([&] { ::kill(pid_t(pid), SIGCONT); });

    QElapsedTimer timer;
    timer.start();
    ResultSet orders = ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, {}, 0);
    QVERIFY(!orders.isOpen());
    // It gave up after the query timeout of 2 s and the margin for a server that does not answer;
    // that it gave up at all shows in the message.
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_messenger.shown.size(), 1);
    QVERIFY2(m_messenger.last().text.contains(u"does not answer"_s), qPrintable(m_messenger.last().text));
    QVERIFY(logText().contains(u"does not answer"_s));

    // The next statement runs on a new connection while the old one is still stuck.
    m_messenger.clear();
    ResultSet again = ReadQueries(*m_access).GetOrderStatuses();
    QVERIFY(again.isOpen());
    QVERIFY(again.next());
}

void TestReliability::stoppedServerRefusesReconnectWithReason()
{
    if (!TestDatabase::isPostgres())
        QSKIP("a stopped database server");
    QVERIFY(start(m_database.connectionString() + u";LoginTimeout=2"_s));
    ResultSet backend = m_access->query(Command(u"SELECT pg_backend_pid()"_s));
    QVERIFY(backend.next());
    const qint64 postmaster = parentOf(backend.value(0).toLongLong());
    QVERIFY(postmaster > 1);
    backend = ResultSet();
    m_source->CloseConnection();
    if (::kill(pid_t(postmaster), SIGSTOP) != 0)
        QSKIP("the server process cannot be stopped by this user");
    auto resume = qScopeGuard([&] { ::kill(pid_t(postmaster), SIGCONT); });

    QElapsedTimer timer;
    timer.start();
    ResultSet orders = ReadQueries(*m_access).GetOrderStatuses();
    QVERIFY(!orders.isOpen());
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    // The driver's reason, not just that the connection is not open.
    const QString text = m_messenger.last().text;
    QVERIFY2(text.contains(u"timeout"_s, Qt::CaseInsensitive), qPrintable(text));
    QVERIFY(!text.contains(u"The database connection is not open"_s));

    ::kill(pid_t(postmaster), SIGCONT);
    m_messenger.clear();
    QVERIFY(ReadQueries(*m_access).GetOrderStatuses().next());
}

// Runs pg-test-server with a command on the test server's folder.
static bool testServer(const QString& command)
{
    const QString folder = qEnvironmentVariable("TESSALY_TEST_PG_DIR");
    if (folder.isEmpty())
        return false;
    QProcess process;
    process.start(QStringLiteral(TESSALY_SOURCE_DIR "/scripts/pg-test-server"), { command, folder });
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

namespace {

// The guarded save of License Key 1's Disk Serial Number, with its history entry.
GuardedSave::Outcome saveSerial(
    DataAccess& access, ChangeHistory& history, const RecordVersion& version, const QString& serial)
{
    LicenseKeyUpdate update;
    update.id = 1;
    update.keepLicenseKey = true;
    update.diskSerialNumber = serial;
    update.leaveDates = 31;
    return GuardedSave(access, history)
        .run(
            { version }, u"License Key 1"_s,
            [&] { return WriteStatements(access).SaveLicenseKey(update) == Result::Succeeded; },
            [&] {
                return QList<HistoryEntry> { { ChangeKind::Edit, ChangeHistory::LicenseKeyTable, u"1"_s,
                    { { u"Disk Serial Number"_s, u"A1B2-C3D4"_s, serial } } } };
            });
}

} // namespace

// A save on a server that stopped answering ends within its bound with one message that names the
// server and says that nothing was saved; the record is as it was once the server answers again.
void TestReliability::stalledServerEndsASaveWithOneMessage()
{
    if (!TestDatabase::isPostgres())
        QSKIP("a stopped database server");
    QVERIFY(start(m_database.connectionString() + u";QueryTimeout=1"_s));
    m_history->setDesktopUser(u"admin"_s);
    DbError error;
    QVERIFY2(m_history->turnOn(&error), qPrintable(error.description));
    const RecordVersion version
        = RecordVersion::read(*m_access, { u'a', { { u"primary-key"_s, Param::Int(1) } } });
    ResultSet backend = m_access->query(Command(u"SELECT pg_backend_pid()"_s));
    QVERIFY(backend.next());
    const pid_t pid = pid_t(backend.value(0).toLongLong());
    backend = ResultSet();
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    const auto resume = qScopeGuard([&] { ::kill(pid, SIGCONT); });
    m_messenger.clear();
    QCOMPARE(int(saveSerial(*m_access, *m_history, version, u"ZZZZ-0000"_s)), int(GuardedSave::Failed));
    QCOMPARE(m_messenger.shown.size(), 1);
    const QString text = m_messenger.last().text;
    QVERIFY2(text.startsWith(u"The changes could not be saved.\n"_s), qPrintable(text));
    const QString server = ConnectionString::value(m_database.connectionString(), u"Server"_s) + u':'
        + ConnectionString::value(m_database.connectionString(), u"Port"_s);
    QVERIFY2(text.contains(u"The database server "_s + server + u" is busy or does not answer"_s),
        qPrintable(text));
    QVERIFY2(text.contains(u"Nothing of it was saved"_s), qPrintable(text));
    ::kill(pid, SIGCONT);
    QCOMPARE(m_database.sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 1"_s),
        u"A1B2-C3D4"_s);
    QCOMPARE(
        m_database.sql(u"SELECT count(*) FROM change_history WHERE record_table = 'License Key'"_s), u"0"_s);
}

// A commit the server did not answer in time may have been done or not: the message says that its
// outcome is unknown, never that nothing was saved. Here the server commits once it goes on.
void TestReliability::commitNotAnsweredIsSaidToBeUnknown()
{
    if (!TestDatabase::isPostgres())
        QSKIP("a stopped database server");
    QVERIFY(start(m_database.connectionString() + u";QueryTimeout=1"_s));
    const RecordVersion version
        = RecordVersion::read(*m_access, { u'a', { { u"primary-key"_s, Param::Int(1) } } });
    ResultSet backend = m_access->query(Command(u"SELECT pg_backend_pid()"_s));
    QVERIFY(backend.next());
    const pid_t pid = pid_t(backend.value(0).toLongLong());
    backend = ResultSet();
    m_access->onCommit = [pid] { ::kill(pid, SIGSTOP); };
    const auto resume = qScopeGuard([&] { ::kill(pid, SIGCONT); });
    m_messenger.clear();
    QCOMPARE(int(saveSerial(*m_access, *m_history, version, u"YYYY-1111"_s)), int(GuardedSave::Failed));
    m_access->onCommit = {};
    QCOMPARE(m_messenger.shown.size(), 1);
    const QString text = m_messenger.last().text;
    QVERIFY2(text.startsWith(u"The changes may or may not have been saved.\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"did not confirm the commit"_s) && text.contains(u"unknown"_s), qPrintable(text));
    ::kill(pid, SIGCONT);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_database.sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 1"_s),
        u"YYYY-1111"_s, 30000);
}

void TestReliability::serverRestartIsSurvived()
{
    if (!TestDatabase::isPostgres())
        QSKIP("a database server restarted");
    QVERIFY2(!qEnvironmentVariable("TESSALY_TEST_PG_DIR").isEmpty(), "TESSALY_TEST_PG_DIR is not set");
    QVERIFY(ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, {}, 0).next());
    QVERIFY(testServer(u"restart"_s));
    // The next reads list their rows, without a reload or a new sign-in.
    ResultSet orders = ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, {}, 0);
    QVERIFY(orders.next());
    QVERIFY(ReadQueries(*m_access).GetLicenseKeys(-1, -1, 0, {}, {}, {}).next());
    QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.texts().join(u'\n')));

    // A change that finds the connection gone is not sent again: the user is told, and the next works.
    QVERIFY(testServer(u"restart"_s));
    const auto rename = [this](const QString& name) {
        Command save(u"UPDATE "_s + m_schema.table(u'f') + u" SET "_s + m_schema.column(u'f', u"last-name"_s)
            + u" = ? WHERE "_s + m_schema.column(u'f', u"primary-key"_s) + u" = 1"_s);
        save << Param::Text(name);
        DbError error;
        const bool ok = m_access->execute(save, &error);
        return std::make_pair(ok, error);
    };
    const auto [firstOk, firstError] = rename(u"Restarted"_s);
    if (!firstOk) {
        QVERIFY2(firstError.connectionLost, qPrintable(firstError.description));
        QVERIFY2(firstError.description.contains(u"not saved"_s), qPrintable(firstError.description));
        QCOMPARE(m_database.sql(u"SELECT last_name FROM customers WHERE customer_id = 1"_s), u"Schmidt"_s);
    }
    QVERIFY(rename(u"Restarted"_s).first);
    QCOMPARE(m_database.sql(u"SELECT last_name FROM customers WHERE customer_id = 1"_s), u"Restarted"_s);
}

void TestReliability::givenUpSaveNeverHappensLater()
{
    if (!TestDatabase::isPostgres())
        QSKIP("a stopped database server");
    QVERIFY(start(m_database.connectionString() + u";QueryTimeout=2"_s));
    ResultSet backend = m_access->query(Command(u"SELECT pg_backend_pid()"_s));
    QVERIFY(backend.next());
    const qint64 pid = backend.value(0).toLongLong();
    backend = ResultSet();
    if (::kill(pid_t(pid), SIGSTOP) != 0)
        QSKIP("the server process cannot be stopped by this user");
    auto resume = qScopeGuard([&] { ::kill(pid_t(pid), SIGCONT); });

    Command save(u"UPDATE "_s + m_schema.table(u'f') + u" SET "_s + m_schema.column(u'f', u"last-name"_s)
        + u" = 'Given Up' WHERE "_s + m_schema.column(u'f', u"primary-key"_s) + u" = 1"_s);
    DbError error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!m_access->execute(save, &error));
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(error.description.contains(u"Nothing of it was saved"_s), qPrintable(error.description));

    // The server goes on; the statement it still held must not change anything.
    ::kill(pid_t(pid), SIGCONT);
    resume.dismiss();
    QTRY_COMPARE_WITH_TIMEOUT(
        m_database.sql(u"SELECT count(*) FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)), u"0"_s, 20000);
    QCOMPARE(m_database.sql(u"SELECT last_name FROM customers WHERE customer_id = 1"_s), u"Schmidt"_s);
    // And the program goes on on a new connection.
    QVERIFY(ReadQueries(*m_access).GetOrderStatuses().next());
}

void TestReliability::textWithNulIsRefused()
{
    const QString lastName = m_database.sql(u"SELECT "_s + m_schema.column(u'f', u"last-name"_s) + u" FROM "_s
        + m_schema.table(u'f') + u" WHERE "_s + m_schema.column(u'f', u"primary-key"_s) + u" = 1"_s);
    QVERIFY(!lastName.isEmpty());

    // A filter holding NUL would otherwise end at the NUL and list every row.
    ResultSet orders = ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, u"%"_s + QChar(0) + u"zz"_s, 0);
    QVERIFY(!orders.isOpen());
    QCOMPARE(m_messenger.shown.size(), 1);
    QVERIFY2(m_messenger.last().text.contains(u"NUL"_s), qPrintable(m_messenger.last().text));

    // A saved text holding NUL would otherwise be cut short.
    DbError error;
    Command save(u"UPDATE "_s + m_schema.table(u'f') + u" SET "_s + m_schema.column(u'f', u"last-name"_s)
        + u" = ? WHERE "_s + m_schema.column(u'f', u"primary-key"_s) + u" = ?"_s);
    save << Param::Text(u"Cut"_s + QChar(0) + u"Short"_s) << Param::Int(1);
    QVERIFY(!m_access->execute(save, &error));
    QVERIFY2(error.description.contains(u"NUL"_s), qPrintable(error.description));
    QCOMPARE(m_database.sql(u"SELECT "_s + m_schema.column(u'f', u"last-name"_s) + u" FROM "_s
                 + m_schema.table(u'f') + u" WHERE "_s + m_schema.column(u'f', u"primary-key"_s) + u" = 1"_s),
        lastName);
}

// A SQLite file deleted while the program runs is said to be gone at the next statement instead of
// being read on from the open handle; a file put in its place is the one read from then on.
void TestReliability::databaseFileDeletedOrReplacedIsNoticed()
{
    if (TestDatabase::isPostgres()) {
        QVERIFY(!m_source->GetConnection().traits().databaseIsAFile);
        return;
    }
    QVERIFY(m_source->GetConnection().traits().databaseIsAFile);
    const QString file = m_database.folder() + u"/Tessaly.db"_s;
    const QString copy = m_database.folder() + u"/copy.db"_s;
    QVERIFY(QFile::copy(file, copy));
    QVERIFY(ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, {}, 0).next());

    // Replaced: the next read reads the file now there.
    QProcess sqlite;
    sqlite.start(
        u"sqlite3"_s, { copy, u"UPDATE customers SET last_name = 'Replaced' WHERE customer_id = 1"_s });
    QVERIFY(sqlite.waitForFinished(30000) && sqlite.exitCode() == 0);
    QVERIFY(QFile::remove(file) && QFile::rename(copy, file));
    DbError error;
    const QString name = m_schema.column(u'f', u"last-name"_s);
    Command read(u"SELECT "_s + name + u" FROM "_s + m_schema.table(u'f') + u" WHERE "_s
        + m_schema.column(u'f', u"primary-key"_s) + u" = 1"_s);
    ResultSet row = m_access->query(read, &error);
    QVERIFY2(row.next(), qPrintable(error.description));
    QCOMPARE(row.text(0), u"Replaced"_s);
    row = ResultSet();

    // Deleted: the next statement fails and says so, a read and a change alike.
    QVERIFY(QFile::remove(file));
    QVERIFY(!m_access->query(read, &error).isOpen());
    QVERIFY2(error.description.contains(u"no longer exists"_s), qPrintable(error.description));
    QVERIFY(!m_access->execute(Command(u"DELETE FROM "_s + m_schema.table(u'f')), &error));
    QVERIFY2(!error.description.isEmpty(), "a change on a file that is gone must fail");
    QVERIFY(!QFile::exists(file)); // never made again behind the user's back
}

void TestReliability::busyIndicationAroundEveryStatement()
{
    QStringList calls;
    BusyIndicator::install([&calls](bool busy) { calls << (busy ? u"busy"_s : u"idle"_s); });
    const auto uninstall = qScopeGuard([] { BusyIndicator::install({}); });
    ResultSet statuses = ReadQueries(*m_access).GetOrderStatuses();
    QVERIFY(statuses.next());
    QVERIFY(m_access->nextId(u'i').has_value());
    QCOMPARE(calls, (QStringList { u"busy"_s, u"idle"_s, u"busy"_s, u"idle"_s }));
}

void TestReliability::embeddedDefaultInAnyFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("writtenBack"); // whether the configuration file can keep the default
    QTest::newRow("letters beyond ASCII and blanks") << u"Ünï Tessaly Folder"_s << true;
    QTest::newRow("semicolon") << u"Licences; 2026"_s << true;
    QTest::newRow("braces and percent") << u"{Tessaly} 100%"_s << true;
    // Beyond Latin-1 the default is named as an ASCII file: URI, which the file keeps exactly.
    QTest::newRow("beyond Latin-1") << u"Tessaly 日本"_s << true;
    QTest::newRow("Cyrillic") << u"Тессали база"_s << true;
}

void TestReliability::embeddedDefaultInAnyFolder()
{
    if (TestDatabase::isPostgres())
        QSKIP("the embedded database is SQLite");
    QFETCH(QString, folder);
    QFETCH(bool, writtenBack);

    QTemporaryDir base;
    const QString root = base.path() + u'/' + folder;
    QVERIFY(QDir().mkpath(root + u"/database"_s));
    QVERIFY(QFile::copy(m_database.folder() + u"/Tessaly.db"_s, root + u"/database/Tessaly.db"_s));
    const QString configPath = root + u"/config.xml"_s;
    QVERIFY(ConfigFixture::writeFile(configPath, ConfigFixture::configXml(QString())));
    QFile original(configPath);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    LocalConfig local;
    local.appRoot = root;
    local.configPath = configPath;
    SchemaMap schema;
    CompanyInfo company;
    AppOptions options;
    QVERIFY(ConfigLoader(m_messenger, *m_log).LoadConfig(local, schema, company, options));
    QCOMPARE(schema.connectionString(), ConfigLoader::defaultConnectionString(root));

    DataSource source(m_messenger, root);
    QVERIFY2(source.Init(schema.connectionString()), qPrintable(m_messenger.texts().join(u'\n')));
    DataAccess access(m_schema, source, m_messenger, *m_log);
    ResultSet statuses = ReadQueries(access).GetOrderStatuses();
    QVERIFY(statuses.next());
    QVERIFY(m_messenger.shown.isEmpty());

    // Written back, the default reads again exactly; one the file cannot keep is not written.
    ConfigDocument written;
    QVERIFY(written.load(configPath));
    const QString stored = firstElement(written.document().documentElement(), u"database-connection"_s)
                               .attribute(u"connection-string"_s);
    if (writtenBack) {
        QCOMPARE(Cool::Decipher(stored, Cool::ConfigPassPhrase), schema.connectionString());
        QVERIFY(QFile::exists(configPath + u".org"_s));
    } else {
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        QVERIFY(!QFile::exists(configPath + u".org"_s));
        QVERIFY(logText().contains(u"The default connection string was not written to "_s + configPath));
    }
}

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
