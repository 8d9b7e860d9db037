// Bulk status changes, their undo and bulk deletes, committed in batches: every record counted
// exactly, a stop leaving the records done changed and the rest untouched, a failing record failing
// alone, and an undo that leaves alone what another desk changed since.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/BulkChanges.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(DbError)

class TestBulkChanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyRecordChangesAcrossBatches();
    void stopLeavesTheRestUntouched();
    void failingRecordsAreCountedAlone();
    void aRecordThatChangesNoRowLeavesItsBatchAlone_data();
    void aRecordThatChangesNoRowLeavesItsBatchAlone();
    void aKeyAnotherDeskChangesMidBatchIsReadAgain();
    void undoSkipsWhatChangedSince();
    void deletesCountEachKey();
    void deletesEndAtTheFirstRefusedKey();
    void failuresOfTheDatabaseEndTheChange_data();
    void failuresOfTheDatabaseEndTheChange();
    void aBusyDatabaseEndsTheChangeAtOnce();

private:
    QStringList keyIds(int first, int last) const
    {
        QStringList ids;
        for (int id = first; id <= last; ++id)
            ids << QString::number(id);
        return ids;
    }
    QString statusCount(int status) const
    {
        return m_database.sql(
            u"SELECT count(*) FROM license_keys WHERE license_key_id >= 1000 AND license_status_id = %1"_s
                .arg(status));
    }

    static constexpr int First = 1000;
    static constexpr int Last = 2199; // three batches, the last one short

    TestDatabase m_database;
    QTemporaryDir m_dir;
    FixedClock m_clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    SchemaMap m_schema;
    std::unique_ptr<DataAccess> m_access;
    std::unique_ptr<ChangeHistory> m_history;
};

void TestBulkChanges::initTestCase()
{
    m_log = std::make_unique<LogFile>(m_dir.path() + u"/test.log"_s, m_clock);
    m_schema = TestDatabase::schema();
}

void TestBulkChanges::init()
{
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
    QVERIFY(m_source->Init(m_database.connectionString()));
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    m_history = std::make_unique<ChangeHistory>(*m_access, m_messenger, *m_log, m_clock);
    // Keys 1000 to 2199 on the sample's first order line, all of status 1.
    m_database.sql(
        u"INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, "
        "license_frame_id, license_status_id) WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < %2) SELECT i, 1, 1, 'DSN', 1, 1 FROM n"_s.arg(First)
            .arg(Last));
    QCOMPARE(statusCount(1), QString::number(Last - First + 1));
}

void TestBulkChanges::cleanup()
{
    m_history.reset();
    m_access.reset();
    m_source.reset();

    VERIFY_MESSENGER(m_messenger);
}

void TestBulkChanges::everyRecordChangesAcrossBatches()
{
    QList<int> progress;
    BulkChanges::Control control;
    control.progress = [&progress](int done) { progress << done; };
    const QStringList ids = keyIds(First, Last);
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind::License, 3, ids, control);
    QCOMPARE(outcome.done.size(), ids.size());
    QCOMPARE(outcome.failed, 0);
    QVERIFY(!outcome.stopped);
    QCOMPARE(progress, (QList<int> { 500, 1000, 1200 }));
    QCOMPARE(statusCount(3), QString::number(ids.size()));
    // Each change knows the status it replaced.
    QCOMPARE(outcome.done.first().recordId, u"1000"_s);
    QCOMPARE(outcome.done.first().previous, std::optional<qint16>(1));
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestBulkChanges::stopLeavesTheRestUntouched()
{
    std::atomic<bool> stop { false };
    BulkChanges::Control control;
    control.stop = &stop;
    control.progress = [&stop](int) { stop = true; }; // as Cancel pressed during the first batch
    const QStringList ids = keyIds(First, Last);
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind::License, 4, ids, control);
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.done.size(), BulkChanges::BatchSize);
    QCOMPARE(outcome.notDone, int(ids.size()) - BulkChanges::BatchSize);
    QCOMPARE(statusCount(4), QString::number(BulkChanges::BatchSize));
    QCOMPARE(statusCount(1), QString::number(ids.size() - BulkChanges::BatchSize));
    // The records done are exactly the first batch, so that an undo covers them and no other.
    QCOMPARE(outcome.done.last().recordId, QString::number(First + BulkChanges::BatchSize - 1));
    QCOMPARE(m_database.sql(u"SELECT max(license_key_id) FROM license_keys WHERE license_status_id = 4"_s),
        outcome.done.last().recordId);
}

// A record the database refuses (a trigger stands for any failing statement) and records that are
// gone fail, each alone: every other record of their batches is changed.
void TestBulkChanges::failingRecordsAreCountedAlone()
{
    if (TestDatabase::isPostgres()) {
        m_database.sql(u"CREATE OR REPLACE FUNCTION refuse_1234() RETURNS trigger AS $$ BEGIN "
                       "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"_s);
        m_database.sql(u"CREATE TRIGGER refuse BEFORE UPDATE ON license_keys FOR EACH ROW WHEN "
                       "(NEW.license_key_id = 1234) EXECUTE FUNCTION refuse_1234()"_s);
    } else {
        m_database.sql(u"CREATE TRIGGER refuse BEFORE UPDATE ON license_keys WHEN NEW.license_key_id = 1234 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    }
    m_database.sql(u"DELETE FROM license_keys WHERE license_key_id IN (1001, 2100)"_s);
    QStringList ids = keyIds(First, Last);
    ids << u"99999"_s << u"not a number"_s;
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind::License, 2, ids, {});
    QCOMPARE(outcome.failed, 5);
    QCOMPARE(outcome.done.size(), ids.size() - 5);
    QCOMPARE(statusCount(2), QString::number(Last - First + 1 - 3));
    QCOMPARE(
        m_database.sql(u"SELECT license_status_id FROM license_keys WHERE license_key_id = 1234"_s), u"1"_s);
    QVERIFY(!outcome.error.description.isEmpty());
    if (TestDatabase::isPostgres()) {
        m_database.sql(u"DROP TRIGGER refuse ON license_keys"_s);
        m_database.sql(u"DROP FUNCTION refuse_1234()"_s);
    }
}

void TestBulkChanges::aRecordThatChangesNoRowLeavesItsBatchAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("status");
    // License Keys go to PostgreSQL as batches of statements sent together; orders one by one.
    QTest::newRow("license keys") << int(StatusKind::License) << u"license_keys"_s << u"license_key_id"_s
                                  << u"license_status_id"_s;
    QTest::newRow("orders") << int(StatusKind::Order) << u"orders"_s << u"order_id"_s << u"order_status_id"_s;
}

// An update that changes no row (a trigger quietly skips it, as one on another site's table may, or
// another desk changed the record between the read and the update) fails for that record alone:
// every other record of its batch is read, tried and changed on its own.
void TestBulkChanges::aRecordThatChangesNoRowLeavesItsBatchAlone()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, status);
    if (table == u"orders"_s)
        m_database.sql(u"INSERT INTO orders (order_id, customer_id, order_status_id, payment_status_id) "
                       "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "SELECT i, 1, 1, 1 FROM n"_s.arg(First)
                           .arg(Last));
    const int skipped = 1100;
    if (TestDatabase::isPostgres()) {
        m_database.sql(
            u"CREATE OR REPLACE FUNCTION skip_row() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ "
            "LANGUAGE plpgsql"_s);
        m_database.sql(u"CREATE TRIGGER skip BEFORE UPDATE ON %1 FOR EACH ROW WHEN (OLD.%2 = %3) "
                       "EXECUTE FUNCTION skip_row()"_s.arg(table, key)
                           .arg(skipped));
    } else {
        m_database.sql(
            u"CREATE TRIGGER skip BEFORE UPDATE ON %1 WHEN OLD.%2 = %3 BEGIN SELECT RAISE(IGNORE); END"_s
                .arg(table, key)
                .arg(skipped));
    }
    const QStringList ids = keyIds(First, Last);
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind(kind), 3, ids, {});
    QCOMPARE(outcome.failed, 1);
    QCOMPARE(outcome.done.size(), ids.size() - 1);
    QCOMPARE(
        m_database.sql(
            u"SELECT count(*) FROM %1 WHERE %2 >= %3 AND %4 = 3"_s.arg(table, key).arg(First).arg(status)),
        QString::number(ids.size() - 1));
    QCOMPARE(
        m_database.sql(u"SELECT %1 FROM %2 WHERE %3 = %4"_s.arg(status, table, key).arg(skipped)), u"1"_s);
    if (TestDatabase::isPostgres()) {
        m_database.sql(u"DROP TRIGGER skip ON %1"_s.arg(table));
        m_database.sql(u"DROP FUNCTION skip_row()"_s);
    }
}

// Another desk changes a key between the batch's read and its update. On PostgreSQL that change is
// committed, and the key is read again and changed over it, keeping the other desk's status as the
// one an undo restores; SQLite's read lock keeps the other desk's write out until the batch commits.
// Either way every key of the batch is changed.
void TestBulkChanges::aKeyAnotherDeskChangesMidBatchIsReadAgain()
{
    bool changedMeanwhile = false;
    m_access->onStatement = [&](const Command& command) {
        if (changedMeanwhile || !command.text.startsWith(u"UPDATE"_s))
            return;
        changedMeanwhile = true;
        m_database.sql(u"UPDATE license_keys SET license_status_id = 2 WHERE license_key_id = 1100"_s);
    };
    const QStringList ids = keyIds(First, Last);
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind::License, 3, ids, {});
    m_access->onStatement = {};
    QVERIFY(changedMeanwhile);
    QCOMPARE(outcome.failed, 0);
    QCOMPARE(outcome.done.size(), ids.size());
    QCOMPARE(statusCount(3), QString::number(ids.size()));
    const auto entry = std::find_if(outcome.done.begin(), outcome.done.end(),
        [](const BulkChanges::Entry& done) { return done.recordId == u"1100"_s; });
    QVERIFY(entry != outcome.done.end());
    QCOMPARE(entry->previous, std::optional<qint16>(TestDatabase::isPostgres() ? 2 : 1));
}

void TestBulkChanges::undoSkipsWhatChangedSince()
{
    const QStringList ids = keyIds(First, Last);
    BulkChanges bulk(*m_access, *m_history);
    const BulkChanges::Outcome changed = bulk.setStatus(StatusKind::License, 3, ids, {});
    QCOMPARE(changed.done.size(), ids.size());
    // Another desk changes two of them and deletes one.
    m_database.sql(u"UPDATE license_keys SET license_status_id = 4 WHERE license_key_id IN (1500, 2000)"_s);
    m_database.sql(u"DELETE FROM license_keys WHERE license_key_id = 1700"_s);
    const BulkChanges::Outcome undone = bulk.restoreStatus(StatusKind::License, 3, changed.done, {});
    QCOMPARE(undone.skipped, 3);
    QCOMPARE(undone.failed, 0);
    QCOMPARE(undone.done.size(), ids.size() - 3);
    QCOMPARE(statusCount(1), QString::number(ids.size() - 3));
    QCOMPARE(statusCount(4), u"2"_s);
}

void TestBulkChanges::deletesCountEachKey()
{
    m_database.sql(
        u"UPDATE order_line_items SET license_keys_generated = 5000 WHERE order_id = 1 AND product_id = 1"_s);
    QStringList ids = keyIds(First, First + 699);
    ids << u"99999"_s;
    std::atomic<bool> stop { false };
    BulkChanges::Control control;
    control.stop = &stop;
    const BulkChanges::Outcome outcome = BulkChanges(*m_access, *m_history).deleteLicenseKeys(ids, control);
    QCOMPARE(outcome.done.size(), 700);
    QCOMPARE(outcome.failed, 1);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_keys WHERE license_key_id >= 1000"_s),
        QString::number(Last - First + 1 - 700));
    // The issued-key count follows every key deleted.
    QCOMPARE(
        m_database.sql(
            u"SELECT license_keys_generated FROM order_line_items WHERE order_id = 1 AND product_id = 1"_s),
        u"4300"_s);
}

// Deletes go first to last and end at the first key the database refuses: the keys before it are
// deleted, it and the keys after it are kept, and the outcome says where and why.
void TestBulkChanges::deletesEndAtTheFirstRefusedKey()
{
    if (TestDatabase::isPostgres()) {
        m_database.sql(u"CREATE OR REPLACE FUNCTION refuse_key() RETURNS trigger AS $$ BEGIN "
                       "RAISE EXCEPTION 'kept by the auditors'; END $$ LANGUAGE plpgsql"_s);
        m_database.sql(u"CREATE TRIGGER refuse BEFORE DELETE ON license_keys FOR EACH ROW WHEN "
                       "(OLD.license_key_id = 1002) EXECUTE FUNCTION refuse_key()"_s);
    } else {
        m_database.sql(u"CREATE TRIGGER refuse BEFORE DELETE ON license_keys WHEN OLD.license_key_id = 1002 "
                       "BEGIN SELECT RAISE(ABORT, 'kept by the auditors'); END"_s);
    }
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).deleteLicenseKeys(keyIds(First, First + 4), {});
    QCOMPARE(outcome.done.size(), 2);
    QCOMPARE(outcome.failed, 1);
    QCOMPARE(outcome.notDone, 2);
    QCOMPARE(outcome.endedAt, u"1002"_s);
    QVERIFY2(
        outcome.error.description.contains(u"kept by the auditors"_s), qPrintable(outcome.error.description));
    QCOMPARE(m_database.sql(u"SELECT min(license_key_id) FROM license_keys WHERE license_key_id >= 1000"_s),
        u"1002"_s);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_keys WHERE license_key_id >= 1000"_s),
        QString::number(Last - First + 1 - 2));
    if (TestDatabase::isPostgres())
        m_database.sql(u"DROP TRIGGER refuse ON license_keys"_s);
}

void TestBulkChanges::failuresOfTheDatabaseEndTheChange_data()
{
    using End = BulkChanges::Outcome::End;
    QTest::addColumn<DbError>("error");
    QTest::addColumn<int>("end");
    QTest::newRow("SQLite: disk full") << DbError { 13, u"database or disk is full"_s } << int(End::Full);
    DbError pgFull { 1, u"ERROR: could not extend file: No space left on device"_s };
    pgFull.sqlState = u"53100"_s;
    QTest::newRow("PostgreSQL: disk full") << pgFull << int(End::Full);
    DbError deadlock { 1, u"ERROR: deadlock detected"_s };
    deadlock.sqlState = u"40P01"_s;
    QTest::newRow("PostgreSQL: deadlock") << deadlock << int(End::Locked);
    QTest::newRow("MariaDB: lock wait timeout")
        << DbError { 1205, u"Lock wait timeout exceeded; try restarting transaction"_s } << int(End::Locked);
    QTest::newRow("a wait given up") << DbError { 5, u"The database is busy"_s, true } << int(End::Busy);
    DbError timeout { 1, u"ERROR: canceling statement due to statement timeout"_s };
    timeout.sqlState = u"57014"_s;
    QTest::newRow("PostgreSQL: statement timeout") << timeout << int(End::Busy);
    QTest::newRow("a trigger's refusal") << DbError { 19, u"refused"_s } << int(End::None);
    DbError unique { 1, u"ERROR: duplicate key value"_s };
    unique.sqlState = u"23505"_s;
    QTest::newRow("a constraint") << unique << int(End::None);
}

// A failure that concerns the database rather than one record ends a bulk change, named by its cause.
void TestBulkChanges::failuresOfTheDatabaseEndTheChange()
{
    QFETCH(DbError, error);
    QFETCH(int, end);
    QCOMPARE(int(BulkChanges::endOf(error)), end);
}

// Another program holding the database's write lock (SQLite) or the table (PostgreSQL) ends the change
// at its first wait given up, with the cause: no record is tried again one by one, waiting each time.
void TestBulkChanges::aBusyDatabaseEndsTheChangeAtOnce()
{
    QProcess holder;
    const QString pg = qEnvironmentVariable("TESSALY_TEST_PG_CONNECTION");
    if (TestDatabase::isPostgres()) {
        QStringList arguments { u"-X"_s, u"-q"_s };
        for (const QString& pair : pg.split(u';')) {
            const QString key = pair.section(u'=', 0, 0).toLower();
            const QString value = pair.section(u'=', 1);
            if (key == u"server")
                arguments << u"-h"_s << value;
            else if (key == u"port")
                arguments << u"-p"_s << value;
            else if (key == u"uid")
                arguments << u"-U"_s << value;
            else if (key == u"database")
                arguments << u"-d"_s << value;
            else if (key == u"pwd")
                qputenv("PGPASSWORD", value.toUtf8());
        }
        holder.start(u"psql"_s, arguments);
        QVERIFY(holder.waitForStarted());
        holder.write("BEGIN;\nLOCK TABLE license_keys IN EXCLUSIVE MODE;\nSELECT 'lock' || 'ed';\n");
    } else {
        holder.start(u"sqlite3"_s, { u"-interactive"_s, m_database.folder() + u"/Tessaly.db"_s });
        QVERIFY(holder.waitForStarted());
        holder.write("BEGIN IMMEDIATE;\nSELECT 'lock' || 'ed';\n");
    }
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT(
        (answer += holder.readAllStandardOutput()).contains("locked") || holder.state() != QProcess::Running,
        30000);
    QCOMPARE(holder.state(), QProcess::Running);
    const auto release = qScopeGuard([&] {
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    });
    // Short bounds, so that the test does not wait long for each wait given up.
    m_history.reset();
    m_access.reset();
    m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
    QVERIFY(m_source->Init(m_database.connectionString()
        + (TestDatabase::isPostgres() ? u";QueryTimeout=1"_s : u";Timeout=300"_s)));
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    m_history = std::make_unique<ChangeHistory>(*m_access, m_messenger, *m_log, m_clock);

    const QStringList ids = keyIds(First, Last);
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind::License, 3, ids, {});
    QCOMPARE(int(outcome.endedBy), int(BulkChanges::Outcome::End::Busy));
    QCOMPARE(outcome.done.size(), 0);
    QCOMPARE(outcome.failed, 0);
    QCOMPARE(outcome.notDone, int(ids.size()));
    QVERIFY(!outcome.error.description.isEmpty());
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(statusCount(1), QString::number(ids.size()));
}

QTEST_GUILESS_MAIN(TestBulkChanges)
#include "tst_bulkchanges.moc"
