// The history of changes: each kind of change writes exactly its entries in the change's own
// transaction, a change that fails or is refused writes none, a stopped bulk change has entries for
// exactly the records it changed, and with the history off nothing is written and no table needed.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/BulkChanges.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/DeleteStatements.h"
#include "data/GuardedSave.h"
#include "data/RecordVersion.h"
#include "data/WriteStatements.h"

#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <atomic>

using namespace Qt::StringLiterals;

// Tests for the change history, each starting from a freshly reloaded database with no
// change_history table, and with a new DataSource, DataAccess and ChangeHistory acting for the
// desktop user "admin".
class TestChangeHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void turningOnMakesTheTable();
    void eachChangeWritesItsEntries_data();
    void eachChangeWritesItsEntries();
    void failedOrRefusedChangesWriteNothing_data();
    void failedOrRefusedChangesWriteNothing();
    void stoppedBulkChangeHasEntriesForWhatChanged();
    void historyOffWritesNothingAndNeedsNoTable();
    void missingTableIsReportedOnce();
    void turnedOffOnAnotherDeskStopsRecording();
    void anotherDeskRecordsOnceTurnedOn();

private:
    // The entries but the switches, one line per row: kind|table|record|field|old|new|user.
    QStringList rows() const
    {
        // Rows whose record_table is 'History' are the on and off switches, so leaving them out
        // keeps only the entries that changes wrote.
        const QString text = m_database.sql(
            u"SELECT change_kind, record_table, record_key, field_name, old_value, new_value, desktop_user "
            "FROM change_history WHERE record_table <> 'History' ORDER BY record_key, field_name"_s);
        // An empty result must become an empty list, because splitting an empty string gives a
        // list holding one empty string.
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    QString historyTableCount() const
    {
        // Asks the catalog of whichever engine the tests run on, so the answer is the text "0" or
        // "1".
        return m_database.sql(TestDatabase::isPostgres()
                ? u"SELECT count(*) FROM pg_tables WHERE tablename = 'change_history'"_s
                : u"SELECT count(*) FROM sqlite_master WHERE name = 'change_history'"_s);
    }
    bool turnOn()
    {
        DbError error;
        // The error is dropped, so callers learn only whether turning on succeeded.
        return m_history->turnOn(&error);
    }
    // Saves License Key 1 with a new Disk Serial Number through the guarded save, with its entry.
    GuardedSave::Outcome editKey(
        const RecordVersion& version, const QString& serial, bool failSave = false, bool secret = false)
    {
        // The version passed in is read before any change, so GuardedSave can compare it with the
        // row as saved and report Changed or Deleted when another desk got there first.
        return GuardedSave(*m_access, *m_history)
            .run(
                { version }, u"License Key 1"_s,
                [&] {
                    // Returning false before any statement stands for a save that fails, with
                    // nothing written.
                    if (failSave)
                        return false;
                    LicenseKeyUpdate update;
                    update.id = 1;
                    update.licenseKey = u"ATL5-7Q2M-XK9P-44RT"_s;
                    update.diskSerialNumber = serial;
                    update.frameId = 1;
                    update.statusId = 3;
                    update.leaveDates = 0x1f;
                    return WriteStatements(*m_access).SaveLicenseKey(update) == Result::Succeeded;
                },
                [&] {
                    // One Edit entry for License Key 1 with a single field, whose secret flag is
                    // passed through so the entry leaves out its values.
                    return QList<HistoryEntry> { { ChangeKind::Edit, ChangeHistory::LicenseKeyTable, u"1"_s,
                        { { u"Disk Serial Number"_s, u"A1B2-C3D4"_s, serial, secret } } } };
                });
    }
    // A trigger stands for any failure to write an entry.
    void refuseEntries()
    {
        // Only entries whose record_table is not 'History' are refused, so switching the history
        // on and off still writes its own entries.
        if (TestDatabase::isPostgres()) {
            m_database.sql(u"CREATE OR REPLACE FUNCTION refuse_history() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"_s);
            m_database.sql(u"CREATE TRIGGER refuse BEFORE INSERT ON change_history FOR EACH ROW WHEN "
                           "(NEW.record_table <> 'History') EXECUTE FUNCTION refuse_history()"_s);
        } else {
            m_database.sql(u"CREATE TRIGGER refuse BEFORE INSERT ON change_history WHEN NEW.record_table <> "
                           "'History' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        }
    }
    RecordVersion keyVersion()
    {
        // Reads License Key 1's current version, which editKey then checks against the row when it
        // saves.
        return RecordVersion::read(*m_access, { u'a', { { u"primary-key"_s, Param::Int(1) } } });
    }

    TestDatabase m_database;
    QTemporaryDir m_dir;
    // A fixed clock gives every entry the same known time, which the day-range filter in
    // anotherDeskRecordsOnceTurnedOn depends on.
    FixedClock m_clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    SchemaMap m_schema;
    std::unique_ptr<DataAccess> m_access;
    std::unique_ptr<ChangeHistory> m_history;
};

void TestChangeHistory::initTestCase()
{
    m_log = std::make_unique<LogFile>(m_dir.path() + u"/test.log"_s, m_clock);
    m_schema = TestDatabase::schema();
}

void TestChangeHistory::init()
{
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    // Messages left over from the previous test are cleared before the new objects can report
    // anything.
    m_messenger.clear();
    m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
    QVERIFY(m_source->Init(m_database.connectionString()));
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    m_history = std::make_unique<ChangeHistory>(*m_access, m_messenger, *m_log, m_clock);
    m_history->setDesktopUser(u"admin"_s);
    // Every test starts with the history table absent, so turning on must create it.
    QCOMPARE(historyTableCount(), u"0"_s);
}

void TestChangeHistory::cleanup()
{
    // Reset in reverse order of construction: the history refers to the data access, and the data
    // access refers to the source.
    m_history.reset();
    m_access.reset();
    m_source.reset();

    VERIFY_MESSENGER(m_messenger);
}

void TestChangeHistory::turningOnMakesTheTable()
{
    // Before any table exists, refresh reads the history as off.
    QCOMPARE(m_history->refresh(), ChangeHistory::State::Off);
    QVERIFY(turnOn());
    QCOMPARE(historyTableCount(), u"1"_s);
    QVERIFY(m_history->isRecording());
    // A second desk sees it on; turning it on again keeps the table and its entries.
    QCOMPARE(m_history->refresh(), ChangeHistory::State::On);
    // Turning on a second time writes a second 'History on' entry, as the comparison below
    // expects.
    QVERIFY(turnOn());
    QCOMPARE(m_database.sql(
                 u"SELECT change_kind || '|' || desktop_user FROM change_history ORDER BY change_kind"_s),
        u"History on|admin\nHistory on|admin"_s);
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestChangeHistory::eachChangeWritesItsEntries_data()
{
    // Each row makes its change itself.
    using Change = std::function<void(TestChangeHistory&)>;
    // Each row's change takes the test object so it can reach the private members and helpers, and
    // it runs only after the test has turned the history on.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    const auto edit = [](bool secret) {
        return Change([secret](TestChangeHistory& t) {
            QCOMPARE(t.editKey(t.keyVersion(), u"NEW-SERIAL"_s, false, secret), GuardedSave::Saved);
        });
    };
    // Sets keys 1 and 3 to status 4 and, for the undo row, restores them; the entries hold status
    // names, not ids, as the expected rows show.
    const auto statuses = [](bool undo) {
        return Change([undo](TestChangeHistory& t) {
            BulkChanges bulk(*t.m_access, *t.m_history);
            const BulkChanges::Outcome done = bulk.setStatus(StatusKind::License, 4, { u"1"_s, u"3"_s }, {});
            QCOMPARE(done.done.size(), 2);
            if (undo)
                QCOMPARE(bulk.restoreStatus(StatusKind::License, 4, done.done, {}).done.size(), 2);
        });
    };
    // Expected rows use the rows() layout, with empty text where a field, old or new value does
    // not apply.
    QTest::newRow("edit") << edit(
        false) << QStringList { u"Edit|License Key|1|Disk Serial Number|A1B2-C3D4|NEW-SERIAL|admin"_s };
    // A field marked secret keeps its values out, whatever it is called.
    QTest::newRow("secret edit") << edit(
        true) << QStringList { u"Edit|License Key|1|Disk Serial Number||(changed)|admin"_s };
    // One entry per key changed, both with the same field and the new status.
    QTest::newRow("status change")
        << statuses(false)
        << QStringList { u"Status change|License Key|1|License Status|Sent|Revoked|admin"_s,
               u"Status change|License Key|3|License Status|Requested|Revoked|admin"_s };
    QTest::newRow("undo") << statuses(true)
                          << QStringList { u"Status change|License Key|1|License Status|Sent|Revoked|admin"_s,
                                 u"Undo|License Key|1|License Status|Revoked|Sent|admin"_s,
                                 u"Status change|License Key|3|License Status|Requested|Revoked|admin"_s,
                                 u"Undo|License Key|3|License Status|Revoked|Requested|admin"_s };
    // An order's status change is recorded under the table name Order with the order's id as its
    // record.
    QTest::newRow("order status") << Change([](TestChangeHistory& t) {
        QCOMPARE(BulkChanges(*t.m_access, *t.m_history)
                     .setStatus(StatusKind::Order, 1, { u"2"_s }, {})
                     .done.size(),
            1);
    }) << QStringList { u"Status change|Order|2|Order Status|Completed|Pending|admin"_s };
    // The frame delete asks for confirmation first, so one Yes is queued, and the messenger is
    // cleared afterwards so the test's final check for no messages still holds.
    QTest::newRow("frame delete") << Change([](TestChangeHistory& t) {
        t.m_messenger.answers << Messenger::Answer::Yes;
        QCOMPARE(DeleteStatements(*t.m_access, *t.m_history).DeleteLicenseFrame(4), int(Result::Succeeded));
        QCOMPARE(t.m_messenger.shown.size(), 1); // its confirmation, answered Yes
        t.m_messenger.clear();
    }) << QStringList { u"Delete|License Frame|Cirrus Plugin||||admin"_s };
    // The entry names the parameter set by its name, not by the id 77 inserted here.
    QTest::newRow("parameter set delete") << Change([](TestChangeHistory& t) {
        t.m_database.sql(
            u"INSERT INTO license_parameters (parameter_set_id, parameter_set_name) VALUES (77, 'Unused set')"_s);
        QCOMPARE(DeleteStatements(*t.m_access, *t.m_history).DeleteParameterSet(77), int(Result::Succeeded));
    }) << QStringList { u"Delete|License Parameter Set|Unused set||||admin"_s };
    // As with parameter sets, the deleted user is recorded by username.
    QTest::newRow("user delete") << Change([](TestChangeHistory& t) {
        t.m_database.sql(u"INSERT INTO desktop_users (user_id, username) VALUES (9, 'clerk')"_s);
        QCOMPARE(DeleteStatements(*t.m_access, *t.m_history).DeleteUser(9), int(Result::Succeeded));
    }) << QStringList { u"Delete|User|clerk||||admin"_s };
    // A line item delete is recorded against its order, with the product id as the old value of
    // the Line Item field.
    QTest::newRow("line item delete") << Change([](TestChangeHistory& t) {
        QCOMPARE(DeleteStatements(*t.m_access, *t.m_history).DeleteOrderLineItem(u"1"_s, u"4"_s),
            int(Result::Succeeded));
    }) << QStringList { u"Delete|Order|1|Line Item (Product Id)|4||admin"_s };
    // Each deleted key gets its own Delete entry with no field or values.
    QTest::newRow("delete") << Change([](TestChangeHistory& t) {
        t.m_database.sql(u"UPDATE order_line_items SET license_keys_generated = 10"_s);
        QCOMPARE(
            BulkChanges(*t.m_access, *t.m_history).deleteLicenseKeys({ u"4"_s, u"5"_s }, {}).done.size(), 2);
    }) << QStringList { u"Delete|License Key|4||||admin"_s, u"Delete|License Key|5||||admin"_s };
}

void TestChangeHistory::eachChangeWritesItsEntries()
{
    QFETCH(std::function<void(TestChangeHistory&)>, change);
    QFETCH(QStringList, expected);
    QVERIFY(turnOn());
    change(*this);
    // A failing QCOMPARE inside the row's lambda returns only from the lambda, so the test has to
    // check for a failure itself before comparing entries.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rows(), expected);
    // The entries of one change share their batch, and the time and desk are filled.
    QCOMPARE(
        m_database.sql(
            u"SELECT count(DISTINCT batch_id) FROM change_history WHERE record_table <> 'History' AND change_kind <> 'Undo'"_s),
        u"1"_s);
    // Covers every row, the switch entries included.
    QCOMPARE(
        m_database.sql(u"SELECT count(*) FROM change_history WHERE changed_at IS NULL OR host_name = ''"_s),
        u"0"_s);
    // The system's account, even where the environment does not name it.
    QCOMPARE(m_database.sql(u"SELECT DISTINCT os_user FROM change_history"_s),
        QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    // On failure the text of every message shown is printed.
    QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.texts().join(u'\n')));
}

void TestChangeHistory::failedOrRefusedChangesWriteNothing_data()
{
    // Names how the edit is made to fail, and the test sets up each case to match.
    QTest::addColumn<QString>("how");
    // A GuardedSave outcome stored as int.
    QTest::addColumn<int>("outcome"); // GuardedSave
    QTest::newRow("changed meanwhile") << u"changed"_s << int(GuardedSave::Changed);
    QTest::newRow("deleted meanwhile") << u"deleted"_s << int(GuardedSave::Deleted);
    QTest::newRow("save failed") << u"failed"_s << int(GuardedSave::Failed);
    QTest::newRow("history unwritable") << u"unwritable"_s << int(GuardedSave::Failed);
}

void TestChangeHistory::failedOrRefusedChangesWriteNothing()
{
    QFETCH(QString, how);
    QFETCH(int, outcome);
    // The history is on, so any entry written would show up in rows().
    QVERIFY(turnOn());
    // The version is read before the other desk's change, so the save finds the row changed or
    // gone.
    const RecordVersion version = keyVersion();
    if (how == u"changed")
        m_database.sql(
            u"UPDATE license_keys SET disk_serial_number = 'OTHER DESK' WHERE license_key_id = 1"_s);
    else if (how == u"deleted")
        m_database.sql(u"DELETE FROM license_keys WHERE license_key_id = 1"_s);
    else if (how == u"unwritable") // the history refuses its entry: the change is not saved either
        refuseEntries();
    // Only the "failed" case makes the save itself return false.
    QCOMPARE(int(editKey(version, u"NEW-SERIAL"_s, how == u"failed")), outcome);
    // No case writes an entry, the refused case included, since the entry is written in the
    // change's own transaction.
    QCOMPARE(rows(), QStringList());
    // A deleted row has no serial to check; in the others the new serial must be absent, which
    // shows a refused entry took the save down with it.
    if (how != u"deleted")
        QVERIFY(m_database.sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 1"_s)
            != u"NEW-SERIAL"_s);
}

void TestChangeHistory::stoppedBulkChangeHasEntriesForWhatChanged()
{
    // 1200 keys, numbered 1000 to 2199, all of status 1, so the change needs more than one batch.
    m_database.sql(
        u"INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, "
        "license_frame_id, license_status_id) WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 2199) SELECT i, 1, 1, 'DSN', 1, 1 FROM n"_s);
    QVERIFY(turnOn());
    std::atomic<bool> stop { false };
    BulkChanges::Control control;
    control.stop = &stop;
    // Asks to stop at the first progress report, which comes after the first batch.
    control.progress = [&stop](int) { stop = true; };
    QStringList ids;
    for (int id = 1000; id <= 2199; ++id)
        ids << QString::number(id);
    const BulkChanges::Outcome outcome
        = BulkChanges(*m_access, *m_history).setStatus(StatusKind::License, 4, ids, control);
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.done.size(), BulkChanges::BatchSize);
    // One entry per record changed, all under one batch, and exactly the records the database changed.
    QCOMPARE(m_database.sql(u"SELECT count(*) || '|' || count(DISTINCT batch_id) FROM change_history WHERE "
                            "change_kind = 'Status change'"_s),
        u"%1|1"_s.arg(BulkChanges::BatchSize));
    // record_key is text, so the key is cast for the join; the count shows each entry belongs to a
    // key that now has status 4.
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM change_history h, license_keys k WHERE h.change_kind = "
                            "'Status change' AND CAST(k.license_key_id AS VARCHAR(20)) = h.record_key AND "
                            "k.license_status_id = 4"_s),
        QString::number(BulkChanges::BatchSize));
}

void TestChangeHistory::historyOffWritesNothingAndNeedsNoTable()
{
    // With no table the history is off, and the edit, status change and undo below must all
    // succeed without creating one.
    QCOMPARE(m_history->refresh(), ChangeHistory::State::Off);
    QCOMPARE(editKey(keyVersion(), u"NEW-SERIAL"_s), GuardedSave::Saved);
    BulkChanges bulk(*m_access, *m_history);
    const BulkChanges::Outcome done = bulk.setStatus(StatusKind::License, 4, { u"1"_s, u"3"_s }, {});
    QCOMPARE(done.done.size(), 2);
    QCOMPARE(bulk.restoreStatus(StatusKind::License, 4, done.done, {}).done.size(), 2);
    QCOMPARE(historyTableCount(), u"0"_s);
    QVERIFY(m_messenger.shown.isEmpty());

    // Turned off after being on: the table stays with its entries, and no more are written.
    QVERIFY(turnOn());
    // Turning off writes a 'History off' entry and keeps the table.
    DbError error;
    QVERIFY(m_history->turnOff(&error));
    QCOMPARE(editKey(keyVersion(), u"SECOND"_s), GuardedSave::Saved);
    QCOMPARE(rows(), QStringList());
    // Both switches share the fixed clock's time, so change_kind DESC breaks the tie: 'History on'
    // sorts after 'History off' ascending, and so comes first.
    QCOMPARE(
        m_database.sql(u"SELECT change_kind FROM change_history ORDER BY changed_at, change_kind DESC"_s),
        u"History on\nHistory off"_s);
}

void TestChangeHistory::missingTableIsReportedOnce()
{
    QVERIFY(turnOn());
    // This desk still believes the history is on, so its next save tries to write an entry.
    m_database.sql(u"DROP TABLE change_history"_s);
    // The changes are saved; the user hears once that they are no longer recorded.
    QCOMPARE(editKey(keyVersion(), u"FIRST"_s), GuardedSave::Saved);
    QCOMPARE(editKey(keyVersion(), u"SECOND"_s), GuardedSave::Saved);
    // Two saves, but only one message.
    QCOMPARE(m_messenger.shown.size(), 1);
    QVERIFY(m_messenger.last().text.contains(u"change_history is missing"_s));
    QCOMPARE(m_database.sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 1"_s),
        u"SECOND"_s);
    // The table is not made again by the failed writes.
    QCOMPARE(historyTableCount(), u"0"_s);
}

void TestChangeHistory::turnedOffOnAnotherDeskStopsRecording()
{
    QVERIFY(turnOn());
    // Another desk turns it off behind this one's back: this desk's next save sees it.
    m_database.sql(
        u"INSERT INTO change_history (changed_at, batch_id, change_kind, record_table, record_key) "
        "VALUES ('2099-01-01 00:00:00', 'x', 'History off', 'History', '')"_s);
    QCOMPARE(editKey(keyVersion(), u"NEW-SERIAL"_s), GuardedSave::Saved);
    // Unlike a missing table, a history turned off elsewhere is not reported to the user.
    QCOMPARE(rows(), QStringList());
    QVERIFY(!m_history->isRecording());
    QVERIFY(m_messenger.shown.isEmpty());
}

// One desk turns the history on while another is running; the other revokes a key, and the first
// reads who did it in that key's history.
void TestChangeHistory::anotherDeskRecordsOnceTurnedOn()
{
    // A second source, data access and history on the same database stand for another desk,
    // sharing this test's messenger and log, acting as "clerk".
    DataSource otherSource(m_messenger, m_dir.path());
    QVERIFY(otherSource.Init(m_database.connectionString()));
    DataAccess other(m_schema, otherSource, m_messenger, *m_log);
    ChangeHistory otherHistory(other, m_messenger, *m_log, m_clock);
    otherHistory.setDesktopUser(u"clerk"_s);
    QCOMPARE(otherHistory.refresh(), ChangeHistory::State::Off);
    QVERIFY(turnOn());
    // The other desk reads the switch from the database on refresh, with no message passed between
    // the two.
    QCOMPARE(otherHistory.refresh(), ChangeHistory::State::On);
    QCOMPARE(
        BulkChanges(other, otherHistory).setStatus(StatusKind::License, 4, { u"1"_s }, {}).done.size(), 1);

    HistoryFilter filter;
    filter.table = ChangeHistory::LicenseKeyTable;
    filter.record = u"1"_s;
    // The listing is built by this desk's history and run through this desk's data access.
    ResultSet rows = m_access->query(m_history->listCommand(filter));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(HistoryColumn::DesktopUser), u"clerk"_s);
    QCOMPARE(rows.text(HistoryColumn::Kind), u"Status change"_s);
    QCOMPARE(rows.text(HistoryColumn::OldValue), u"Sent"_s);
    QCOMPARE(rows.text(HistoryColumn::NewValue), u"Revoked"_s);
    // Exactly one entry for key 1: the switch entries are under the table History and do not
    // match.
    QVERIFY(!rows.next());
    // The user filter finds it too, and a day range around the clock's day; another user's filter
    // does not.
    filter = HistoryFilter();
    filter.user = u"clerk"_s;
    // A range from the day before to the day after the fixed clock's day holds the entry's time.
    filter.from = m_clock.today().addDays(-1);
    filter.to = m_clock.today().addDays(1);
    rows = m_access->query(m_history->listCommand(filter));
    QVERIFY(rows.next());
    QVERIFY(!rows.next());
    filter.user = u"admin"_s;
    // The kind filter takes the stored text of the kind, not the enum.
    filter.kind = ChangeHistory::kindText(ChangeKind::StatusChange);
    rows = m_access->query(m_history->listCommand(filter));
    // An open but empty result shows the query ran and matched nothing, rather than failing.
    QVERIFY(rows.isOpen());
    QVERIFY(!rows.next());
}

QTEST_GUILESS_MAIN(TestChangeHistory)
#include "tst_changehistory.moc"
