// Every read, write and delete operation against the sample data, on the database this run is for.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "config/Cool.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/DeleteStatements.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/RecordVersion.h"
#include "data/WriteStatements.h"

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

// A Qt Test class. Each private slot runs as one test, with init() before it and cleanup() after
// it. Each slot ending in _data adds the rows that its test of the same name reads through QFETCH.
// The database objects are held in unique_ptrs because init() builds them again for every test.
class TestDataAccess : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test. It checks that the schema key 'a' maps to the license_keys
    // table, because the raw SQL in later tests names license_keys directly while the queries
    // reach it through 'a'. The log is created inside the database folder and is given the fixed
    // clock.
    void initTestCase();
    // Reloading the database first means every test starts from the same sample data. The history
    // and the access object are dropped before the source is replaced, because both were built
    // from *m_source and *m_access. Dropping them in reverse order of construction keeps neither
    // alive past the objects it was given. If Init fails, the messenger's texts become the failure
    // message.
    void init();
    // Runs after every test and checks the scripted messenger's state with VERIFY_MESSENGER.
    void cleanup();

    void licenseKeys_data();
    void licenseKeys();
    void emptyToDateMatchesNothing();
    void buildingAStatementNeverConnects();
    void orderDateRangeTakesWholeDays_data();
    void orderDateRangeTakesWholeDays();
    void nameFiltersIgnoreCaseAndTakeBackslashesLiterally_data();
    void nameFiltersIgnoreCaseAndTakeBackslashesLiterally();
    void hostileFiltersTravelAsParameters_data();
    void hostileFiltersTravelAsParameters();
    void statusesAndLists();
    void ordersAndLineItems();
    void frameDetailsKeepFramesWithMissingRecords();
    void flagsAreReadAsStored();
    void productsForAssociation();
    void readFailureIsReportedAndLogged();
    void fetchFailurePartWayIsReportedOnce();

    void usersAreSavedWithEncipheredPasswords();
    void duplicateNamesAreRefused();
    void licenseFrameWithNewPassword();
    void productFrameAndStatusUpdates();
    void licenseKeyUpdateWritesNullForEmptyDates();

    void licenseKeyDeleteKeepsIssuedCount_data();
    void licenseKeyDeleteKeepsIssuedCount();
    void referencedRecordsAreNotDeleted();
    void unusedFrameIsDeletedAfterConfirmation();
    void usersAreDeletedOneByOne();
    void recordsAlreadyGoneAreNotDeleted();
    void aSaveLocksWithoutFiringUpdateTriggers();
    void connectionReopensAfterClose();

private:
    // Walks the result set to its end and reads one column of each row as a qint64, keeping the
    // row order. A result set that never opened yields an empty list, because next() returns false
    // at once.
    QList<qint64> ids(ResultSet result, int column = 0);
    // For statements without ORDER BY.
    QList<qint64> sortedIds(ResultSet result)
    {
        QList<qint64> values = ids(std::move(result));
        std::sort(values.begin(), values.end());
        return values;
    }
    // Builds the time from the system date, not from m_clock, so ranges such as "the last 30 days"
    // move with the real calendar.
    QDateTime today(int daysAgo, QTime time) const
    {
        return QDateTime(QDate::currentDate().addDays(-daysAgo), time);
    }

    TestDatabase m_database;
    SchemaMap m_schema;
    // Fixed, so that anything stamped by the log or the change history is the same on every run.
    FixedClock m_clock { QDateTime(QDate(2026, 1, 1), QTime(0, 0)) };
    // Records every message shown and hands out the answers queued in answers, so tests can check
    // dialog texts and script Yes/No choices.
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DataAccess> m_access;
    std::unique_ptr<ChangeHistory> m_history;
};

void TestDataAccess::initTestCase()
{
    m_schema = TestDatabase::schema();
    QCOMPARE(m_schema.table(u'a'), u"license_keys"_s);
    m_log = std::make_unique<LogFile>(m_database.folder() + u"/test.log"_s, m_clock);
}

void TestDataAccess::init()
{
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    m_messenger.clear();
    m_history.reset();
    m_access.reset();
    m_source = std::make_unique<DataSource>(m_messenger, m_database.folder());
    QVERIFY2(m_source->Init(m_database.connectionString()), qPrintable(m_messenger.texts().join(u'\n')));
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    m_history = std::make_unique<ChangeHistory>(*m_access, m_messenger, *m_log, m_clock);
}

void TestDataAccess::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

QList<qint64> TestDataAccess::ids(ResultSet result, int column)
{
    QList<qint64> values;
    while (result.next())
        values << result.value(column).toLongLong();
    return values;
}

// A frame or status of -1 and a negative fromDaysAgo each mean that filter is not applied, as the
// "everything" row shows. Rows with sortBy 0 must come back in the listed order. Any other sortBy
// is compared after sorting, so those rows check membership only.
void TestDataAccess::licenseKeys_data()
{
    QTest::addColumn<qint32>("frame");
    QTest::addColumn<qint16>("status");
    QTest::addColumn<qint16>("sortBy");
    QTest::addColumn<int>("fromDaysAgo"); // -1: no date range
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QList<qint64>>("keys");

    // Key 8 belongs to no order line item, so the join never lists it.
    QTest::newRow("everything") << -1 << qint16(-1) << qint16(0) << -1 << QString()
                                << QList<qint64> { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12 };
    QTest::newRow("frame") << 1 << qint16(-1) << qint16(0) << -1 << QString() << QList<qint64> { 1, 2, 3 };
    // Only keys whose status id is 1 match. The same four keys come back in the "by frame name"
    // row, which differs only in its sortBy.
    QTest::newRow("status") << -1 << qint16(1) << qint16(0) << -1 << QString()
                            << QList<qint64> { 3, 6, 7, 12 };
    // The range starts at midnight thirty days ago and ends at the last millisecond of today, so a
    // key dated today is included.
    QTest::newRow("last 30 days, today included")
        << -1 << qint16(-1) << qint16(0) << 30 << QString() << QList<qint64> { 6, 7, 11 };
    QTest::newRow("exact name") << -1 << qint16(-1) << qint16(0) << -1 << u"O'Brien"_s
                                << QList<qint64> { 4, 11 };
    // A % in the last-name filter acts as a LIKE wildcard, so "Dvo%" matches any last name that
    // starts with those letters.
    QTest::newRow("pattern") << -1 << qint16(-1) << qint16(0) << -1 << u"Dvo%"_s << QList<qint64> { 3 };
    QTest::newRow("frame and status")
        << 3 << qint16(2) << qint16(0) << -1 << QString() << QList<qint64> { 10 };
    // sortBy 1 changes only the order, which the test does not check, so this row shows that the
    // name filter "Schmidt" still selects keys 1 and 2.
    QTest::newRow("by order") << -1 << qint16(-1) << qint16(1) << -1 << u"Schmidt"_s
                              << QList<qint64> { 1, 2 };
    QTest::newRow("by frame name") << -1 << qint16(1) << qint16(9) << -1 << QString()
                                   << QList<qint64> { 3, 6, 7, 12 };
}

void TestDataAccess::licenseKeys()
{
    QFETCH(qint32, frame);
    QFETCH(qint16, status);
    QFETCH(qint16, sortBy);
    QFETCH(int, fromDaysAgo);
    QFETCH(QString, lastName);
    QFETCH(QList<qint64>, keys);

    // A null QDateTime for from leaves the lower bound open. The upper bound is always the last
    // millisecond of today, so keys dated today fall inside it.
    const QDateTime from = fromDaysAgo < 0 ? QDateTime() : today(fromDaysAgo, QTime(0, 0));
    const QDateTime to = today(0, QTime(23, 59, 59, 999));
    ResultSet result = ReadQueries(*m_access).GetLicenseKeys(frame, status, sortBy, from, to, lastName);
    QVERIFY(result.isOpen());
    QList<qint64> found;
    while (result.next()) {
        // Columns are addressed by the names the schema map gives, not by position, so a schema
        // with different column names still reads the right cells.
        found << result.value(m_schema.column(u'a', u"primary-key"_s)).toLongLong();
        // A non-empty frame name on every row shows that each listed key was joined to its license
        // frame.
        QVERIFY(!result.text(m_schema.column(u'c', u"license-frame-name"_s)).isEmpty());
    }
    // With sortBy 0 the rows must arrive in ascending key order, which is the order of the
    // expected lists.
    if (sortBy == 0)
        QCOMPARE(found, keys);
    else {
        std::sort(found.begin(), found.end());
        QCOMPARE(found, keys);
    }
    // A read that succeeds must show no message at all.
    QVERIFY(m_messenger.shown.isEmpty());
}

// Building a statement uses what the database told when it was last connected, so that a window
// never waits for a connection only to write SQL; the statement itself then connects.
void TestDataAccess::buildingAStatementNeverConnects()
{
    // The statement is built from the schema (from(u'a'), col(...)) and the append helpers. These
    // add SQL text to command.text and their values to command.params.
    Command command(u"SELECT count(*) FROM "_s + m_access->from(u'a') + u" WHERE "_s);
    m_access->appendDayRange(
        command, m_access->col(u'a', u"start-date"_s), QDate(2000, 1, 1), QDate(2099, 1, 1));
    command.text += u" AND "_s;
    m_access->appendContains(command, m_access->col(u'a', u"disk-serial-number"_s), u"-"_s);
    // A copy of the statement built while the connection was open, for comparison after the close.
    const Command built = command;
    // Closing here means that any later open connection must have been opened by the query below,
    // not by the statement builders.
    m_source->CloseConnection();
    Command again(u"SELECT count(*) FROM "_s + m_access->from(u'a') + u" WHERE "_s);
    m_access->appendDayRange(
        again, m_access->col(u'a', u"start-date"_s), QDate(2000, 1, 1), QDate(2099, 1, 1));
    again.text += u" AND "_s;
    m_access->appendContains(again, m_access->col(u'a', u"disk-serial-number"_s), u"-"_s);
    // Still closed after the second build, so appendDayRange and appendContains produced their SQL
    // without connecting.
    QVERIFY(!m_source->isConnectionOpen());
    // The same text and the same number of parameters show that the builders used what they knew
    // from the last connection, not defaults chosen while offline.
    QCOMPARE(again.text, built.text);
    QCOMPARE(again.params.size(), built.params.size());
    // Running the command is what opens the connection again, as the next checks confirm.
    ResultSet count = m_access->query(again);
    QVERIFY(count.next());
    QVERIFY(count.value(0).toLongLong() > 0);
    QVERIFY(m_source->isConnectionOpen());
}

// A range with a start but a null end selects no keys. The result is still open, so this is an
// empty answer, not a failed query.
void TestDataAccess::emptyToDateMatchesNothing()
{
    ResultSet result
        = ReadQueries(*m_access).GetLicenseKeys(-1, -1, 0, today(30, QTime(0, 0)), QDateTime(), {});
    QVERIFY(result.isOpen());
    QVERIFY(!result.next());
}

// Each row stores the order date in a different text form and says whether the order must fall
// inside a fixed three-day range. The rows cover both edges and the days just outside them.
void TestDataAccess::orderDateRangeTakesWholeDays_data()
{
    QTest::addColumn<QString>("stored"); // the order date as the database keeps it
    QTest::addColumn<bool>("listed");

    // The range chosen is 2001-05-04 to 2001-05-06, far from every sample order.
    QTest::newRow("first day, midnight") << u"2001-05-04 00:00:00"_s << true;
    QTest::newRow("first day, date alone") << u"2001-05-04"_s << true;
    QTest::newRow("first day, midnight with milliseconds") << u"2001-05-04 00:00:00.000"_s << true;
    QTest::newRow("first day, T separator") << u"2001-05-04T00:00:00"_s << true;
    QTest::newRow("last day, date alone") << u"2001-05-06"_s << true;
    QTest::newRow("last day, last second") << u"2001-05-06 23:59:59"_s << true;
    QTest::newRow("last day, last millisecond") << u"2001-05-06 23:59:59.999"_s << true;
    // Four fractional digits put this time past the range's last millisecond, yet the order is
    // listed. The range therefore compares whole days, not the end timestamp alone.
    QTest::newRow("last day, past the last millisecond") << u"2001-05-06 23:59:59.9999"_s << true;
    // One millisecond before the first day starts, so the order is left out.
    QTest::newRow("day before, last moment") << u"2001-05-03 23:59:59.999"_s << false;
    QTest::newRow("day before, date alone") << u"2001-05-03"_s << false;
    QTest::newRow("day after, midnight") << u"2001-05-07 00:00:00"_s << false;
    QTest::newRow("day after, date alone") << u"2001-05-07"_s << false;
}

void TestDataAccess::orderDateRangeTakesWholeDays()
{
    QFETCH(QString, stored);
    QFETCH(bool, listed);

    // Order 1 carries License Keys 1 and 2; both lists must agree.
    m_database.sql(u"UPDATE orders SET order_date = '%1' WHERE order_id = 1"_s.arg(stored));
    // The views hand over the first moment of the first day and the last of the last.
    const QDateTime from(QDate(2001, 5, 4), QTime(0, 0));
    const QDateTime to(QDate(2001, 5, 6), QTime(23, 59, 59, 999));
    ReadQueries queries(*m_access);
    // Both the order list and the key list must apply the same day rule. Order 1 appears in one,
    // and keys 1 and 2 appear in the other.
    QCOMPARE(ids(queries.GetOrders(-1, 0, from, to, {}, 0)), listed ? QList<qint64> { 1 } : QList<qint64> {});
    QCOMPARE(ids(queries.GetLicenseKeys(-1, -1, 0, from, to, {})),
        listed ? (QList<qint64> { 1, 2 }) : QList<qint64> {});
    // A range of one day holds that day's orders only.
    const QDate day = QDate::fromString(stored.left(10), Qt::ISODate);
    // From and to are both midnight of the same day, yet an order stored at the last second of
    // that day is still listed. The end of a range covers its whole day.
    QCOMPARE(ids(queries.GetOrders(-1, 0, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)), {}, 0)),
        QList<qint64> { 1 });
    // On failure, the message shows any text the messenger displayed.
    QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.texts().join(u'\n')));
}

// In these patterns a C++ "\\" is one backslash in the filter. "Back\\\\slash!" is therefore two
// backslashes, which the stored name does not have.
void TestDataAccess::nameFiltersIgnoreCaseAndTakeBackslashesLiterally_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<qint64>>("orders");

    // Customer 9 (order 16) is named "Back\slash!"; customer 2, of orders 2 and 10, "O'Brien".
    QTest::newRow("lower case") << u"o'brien"_s << QList<qint64> { 2, 10 };
    QTest::newRow("upper case with wildcard") << u"O'BR%"_s << QList<qint64> { 2, 10 };
    QTest::newRow("backslash as typed") << u"Back\\slash!"_s << QList<qint64> { 16 };
    QTest::newRow("backslash in other case") << u"back\\SLASH%"_s << QList<qint64> { 16 };
    // "Back\%" means the literal "Back\" followed by a wildcard, because a backslash escapes
    // nothing.
    QTest::newRow("backslash is no escape") << u"Back\\%"_s << QList<qint64> { 16 };
    // "Back\%slash!" is matched as "Back\", then an empty % match, then "slash!". The % is a
    // wildcard, not a literal percent sign, so it matches the stored name.
    QTest::newRow("escaped percent is no literal") << u"Back\\%slash!"_s << QList<qint64> { 16 };
    QTest::newRow("two backslashes are two") << u"Back\\\\slash!"_s << QList<qint64> {};
    QTest::newRow("exclamation mark stands for itself") << u"%h!"_s << QList<qint64> { 16 };
    QTest::newRow("exclamation mark is no escape") << u"Back\\slash!%"_s << QList<qint64> { 16 };
    // The underscore stands for any one character, here the apostrophe in "O'Brien".
    QTest::newRow("underscore stays a wildcard") << u"o_brien"_s << QList<qint64> { 2, 10 };
}

void TestDataAccess::nameFiltersIgnoreCaseAndTakeBackslashesLiterally()
{
    QFETCH(QString, pattern);
    QFETCH(QList<qint64>, orders);

    // In standard SQL a backslash inside a string literal is an ordinary character. The stored
    // last name therefore has exactly one backslash, as the SELECT below confirms.
    m_database.sql(u"INSERT INTO customers (customer_id, email, first_name, last_name) "
                   "VALUES (9, NULL, 'Bo', 'Back\\slash!')"_s);
    m_database.sql(
        u"INSERT INTO orders (order_id, customer_id, order_date, sub_total, tax, shipping, handling, "
        "grand_total, software_flag, order_status_id, payment_status_id, payment_comments) "
        "VALUES (16, 9, '2001-01-01 10:00:00', 1.00, 0, 0, 0, 1.00, 0, 1, 1, NULL)"_s);
    QCOMPARE(m_database.sql(u"SELECT last_name FROM customers WHERE customer_id = 9"_s), u"Back\\slash!"_s);
    ReadQueries queries(*m_access);
    // The last argument 0 puts no restriction on the orders, so the only filter is the name
    // pattern of the row.
    QCOMPARE(ids(queries.GetOrders(-1, 0, {}, {}, pattern, 0)), orders);
    // The License Frame names follow the same rule.
    QCOMPARE(ids(queries.GetLicenseFrameDetails(-1, 0, u"ATLAS%"_s, {}, {})),
        ids(queries.GetLicenseFrameDetails(-1, 0, u"atlas%"_s, {}, {})));
    // Guards the comparison above: without this, two empty lists would pass.
    QVERIFY(!ids(queries.GetLicenseFrameDetails(-1, 0, u"atlas%"_s, {}, {})).isEmpty());
    QVERIFY2(m_messenger.shown.isEmpty(), qPrintable(m_messenger.texts().join(u'\n')));
}

void TestDataAccess::hostileFiltersTravelAsParameters_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QList<qint64>>("orders");
    QTest::newRow("quote") << u"O'Brien"_s << QList<qint64> { 2, 10 };
    // The text travels as a bound parameter, so it only fails to match a name. The customer count
    // checked at the end shows that no DELETE ran.
    QTest::newRow("statement") << u"x'; DELETE FROM customers; --"_s << QList<qint64> {};
    QTest::newRow("semicolon") << u";"_s << QList<qint64> {};
    QTest::newRow("percent") << u"Al-Farsi 100%"_s << QList<qint64> { 8, 15 };
    QTest::newRow("underscore") << u"Lee_Park"_s << QList<qint64> { 4, 12 };
    // Two backslashes in the filter, so "O'Brien" does not match.
    QTest::newRow("backslashes") << u"O\\\\Brien"_s << QList<qint64> {};
    QTest::newRow("outside Latin-1") << u"Dvořák"_s << QList<qint64> { 3, 11 };
    // Case is ignored for every letter, on SQLite and on a server in the C locale alike.
    QTest::newRow("non-ASCII capitals") << u"DVOŘÁK"_s << QList<qint64> { 3, 11 };
    QTest::newRow("non-ASCII small letters") << u"dvořák"_s << QList<qint64> { 3, 11 };
    QTest::newRow("non-ASCII inside a pattern") << u"%Ř%"_s << QList<qint64> { 3, 11 };
    // A lone % matches every customer name, so all orders 1 to 15 are listed.
    QTest::newRow("wildcard only") << u"%"_s
                                   << QList<qint64> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
}

void TestDataAccess::hostileFiltersTravelAsParameters()
{
    QFETCH(QString, lastName);
    QFETCH(QList<qint64>, orders);
    QCOMPARE(ids(ReadQueries(*m_access).GetOrders(-1, 0, {}, {}, lastName, 0)), orders);
    QVERIFY(m_messenger.shown.isEmpty());
    // Eight customers remain after every row, including the one that carries a DELETE statement.
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM customers"_s), u"8"_s);
}

void TestDataAccess::statusesAndLists()
{
    ReadQueries queries(*m_access);
    // An id of -1 lists every status. A given id or name narrows the list to that record.
    QCOMPARE(ids(queries.GetLicenseStatuses(-1, {})), (QList<qint64> { 1, 2, 3, 4 }));
    ResultSet sent = queries.GetLicenseStatuses(3, {});
    QVERIFY(sent.next());
    QCOMPARE(sent.text(m_schema.column(u'g', u"license-status"_s)), u"Sent"_s);
    QVERIFY(!sent.next());
    QCOMPARE(ids(queries.GetLicenseStatuses(-1, u"Revoked"_s)), QList<qint64> { 4 });
    // Id 4 and the name "Sent" together match nothing, so the two filters are combined, not either
    // one.
    QCOMPARE(ids(queries.GetLicenseStatuses(4, u"Sent"_s)), QList<qint64> {});
    QCOMPARE(ids(queries.GetOrderStatuses()), (QList<qint64> { 1, 2, 3, 4 }));
    QCOMPARE(ids(queries.GetPaymentStatuses()), (QList<qint64> { 1, 2, 3 }));
    QCOMPARE(ids(queries.GetLicenseFrames(-1)), (QList<qint64> { 1, 2, 3, 4 }));
    QCOMPARE(ids(queries.GetLicenseFrames(2)), QList<qint64> { 2 });
    QCOMPARE(ids(queries.GetParameterSets(-1)), (QList<qint64> { 1, 2, 3 }));
    ResultSet trial = queries.GetParameterSets(3);
    QVERIFY(trial.next());
    QCOMPARE(trial.text(m_schema.column(u'b', u"param10"_s)), u"TAIL=10"_s);
    // isNull takes a column index, so the schema column name is turned into one first.
    QVERIFY(trial.isNull(trial.columnIndex(m_schema.column(u'b', u"param9"_s))));
    QCOMPARE(ids(queries.GetLicensePasswords(-1)), (QList<qint64> { 1, 2, 3 }));
    ResultSet password = queries.GetLicensePasswords(3);
    QVERIFY(password.next());
    // The stored password contains a semicolon and a quote, and it must read back unchanged.
    QCOMPARE(password.text(m_schema.column(u'h', u"password"_s)), u"p@ss;w'rd"_s);
    QCOMPARE(sortedIds(queries.GetFrameProducts(3)), QList<qint64> { 3 });
    // The sample data has no users, and an empty user name finds no row.
    QCOMPARE(ids(queries.GetUsers()), QList<qint64> {});
    QVERIFY(!queries.GetUserByName({}).next());
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestDataAccess::ordersAndLineItems()
{
    ReadQueries queries(*m_access);
    QCOMPARE(
        ids(queries.GetOrders(-1, 0, {}, {}, {}, 1)), (QList<qint64> { 1, 2, 3, 5, 6, 8, 9, 10, 12, 14 }));
    // A first argument of 1 keeps five of the orders.
    QCOMPARE(ids(queries.GetOrders(1, 0, {}, {}, {}, 0)), (QList<qint64> { 5, 9, 12, 14, 15 }));
    // The range ends at the last moment of today, so today's order is in it.
    QCOMPARE(ids(queries.GetOrders(-1, 1, today(6, QTime(0, 0)), today(0, QTime(23, 59, 59, 999)), {}, 0)),
        (QList<qint64> { 13, 14, 15 }));
    // A second argument of 2 returns the rows in a non-ascending order. The comparison therefore
    // checks the ordering that this value selects, not just which orders are listed.
    QCOMPARE(ids(queries.GetOrders(-1, 2, {}, {}, u"D%"_s, 0)), (QList<qint64> { 5, 13, 3, 11 }));

    // "Lee_Park" matches two orders, read one after another here. The first has a grand total, the
    // second a NULL grand total, and their payment comments contain ';' and '%'.
    ResultSet order = queries.GetOrders(-1, 0, {}, {}, u"Lee_Park"_s, 0);
    QVERIFY(order.next());
    QCOMPARE(order.text(m_schema.column(u'e', u"payment-comments"_s)), u"Cancelled; refunded in full"_s);
    // The order date is read back with its time of day, not as a bare date.
    QCOMPARE(order.value(m_schema.column(u'e', u"order-date"_s)).toDateTime().time(), QTime(17, 45));
    QVERIFY(!order.isNull(order.columnIndex(m_schema.column(u'e', u"grand-total"_s))));
    QVERIFY(order.next());
    QVERIFY(order.isNull(order.columnIndex(m_schema.column(u'e', u"grand-total"_s))));
    QCOMPARE(order.text(m_schema.column(u'e', u"payment-comments"_s)), u"100% discount requested"_s);

    // The order id is passed as text. The product names are sorted before comparing, so no
    // particular row order is assumed.
    ResultSet items = queries.GetOrderLineItems(u"5"_s);
    QStringList products;
    while (items.next())
        products << items.text(m_schema.column(u'k', u"product-name"_s));
    products.sort();
    QCOMPARE(products, (QStringList { u"Borealis Suite License"_s, u"Support Plan"_s }));
}

void TestDataAccess::frameDetailsKeepFramesWithMissingRecords()
{
    ReadQueries queries(*m_access);
    // Frame 3 refers to a Parameter Set that does not exist; it is listed with empty set cells.
    QCOMPARE(ids(queries.GetLicenseFrameDetails(-1, 0, {}, {}, {})), (QList<qint64> { 1, 2, 3, 4 }));
    ResultSet orphan = queries.GetLicenseFrameDetails(3, 0, {}, {}, {});
    QVERIFY(orphan.next());
    // The cells of the missing Parameter Set come back as NULL, while the frame's own password
    // hint is still read.
    QVERIFY(orphan.isNull(FrameDetailColumn::ParameterSetId));
    QVERIFY(orphan.isNull(FrameDetailColumn::ParameterSetName));
    QCOMPARE(orphan.text(FrameDetailColumn::PasswordHint), u"semicolon and quote"_s);
    QVERIFY(!orphan.next());
    // A frame whose password record is gone as well.
    m_database.sql(u"DELETE FROM "_s + m_schema.table(u'h') + u" WHERE "_s
        + m_schema.column(u'h', u"primary-key"_s) + u" = 3"_s);
    // A sort value of 6 may return the frames in any order, so only the set of ids is compared.
    QCOMPARE(sortedIds(queries.GetLicenseFrameDetails(-1, 6, {}, {}, {})), (QList<qint64> { 1, 2, 3, 4 }));
    // The * is turned into %, so the name filter becomes "Borealis%".
    ResultSet bare = queries.GetLicenseFrameDetails(3, 0, u"Borealis*"_s.replace(u'*', u'%'), {}, {});
    QVERIFY(bare.next());
    QVERIFY(bare.isNull(FrameDetailColumn::PasswordId));
    QVERIFY(bare.isNull(FrameDetailColumn::PasswordHint));
    QCOMPARE(bare.text(FrameDetailColumn::Name), u"Borealis Suite"_s);
    // The fourth argument "Atlas" on its own selects frames 1 and 2.
    QCOMPARE(ids(queries.GetLicenseFrameDetails(-1, 3, {}, u"Atlas"_s, {})), (QList<qint64> { 1, 2 }));
    // All three text filters apply together, and only frame 2 passes them.
    QCOMPARE(ids(queries.GetLicenseFrameDetails(2, 0, u"Atlas%"_s, u"Atl%"_s, u"V%"_s)), QList<qint64> { 2 });
    ResultSet frame = queries.GetLicenseFrameDetails(1, 0, {}, {}, {});
    QVERIFY(frame.next());
    // Both tables have a Description column, so each is read through its own table-prefixed alias.
    QCOMPARE(frame.text(u"c_Description"_s), u"Main desktop product"_s);
    QCOMPARE(frame.text(u"b_Description"_s), u"One seat, expires after a year"_s);
}

void TestDataAccess::flagsAreReadAsStored()
{
    ReadQueries queries(*m_access);
    ResultSet set = queries.GetParameterSets(1);
    QVERIFY(set.next());
    // A flag comes back as the stored text "1", not converted to a boolean string.
    QCOMPARE(set.text(ParameterSetColumn::UseStartDate), u"1"_s);
    ResultSet products = queries.GetFrameProducts(1);
    QVERIFY(products.next());
    QCOMPARE(products.text(FrameProductColumn::SoftwareFlag), u"1"_s);
    // On Postgres an integer column cannot hold 'True', so the rest applies to SQLite only.
    if (TestDatabase::isPostgres())
        return; // a text in an integer column is SQLite's alone
    // On SQLite the use-end-date flag of Parameter Set 2 is set to the text 'True'. Both the
    // Parameter Set read and the frame-details read must return that text unchanged.
    m_database.sql(u"UPDATE "_s + m_schema.table(u'b') + u" SET "_s + m_schema.column(u'b', u"use-end-date"_s)
        + u" = 'True' WHERE "_s + m_schema.column(u'b', u"primary-key"_s) + u" = 2"_s);
    ResultSet stored = queries.GetParameterSets(2);
    QVERIFY(stored.next());
    QCOMPARE(stored.text(ParameterSetColumn::UseEndDate), u"True"_s);
    ResultSet details = queries.GetLicenseFrameDetails(2, 0, {}, {}, {});
    QVERIFY(details.next());
    QCOMPARE(details.text(FrameDetailColumn::UseEndDate), u"True"_s);
    // The flag that was not touched still reads "1", so the change to one flag column does not
    // affect the other in the joined read.
    QCOMPARE(details.text(FrameDetailColumn::UseStartDate), u"1"_s);
}

void TestDataAccess::productsForAssociation()
{
    ReadQueries q(*m_access);
    // Mode 0: products of other existing frames; mode 1: products of no existing frame.
    QCOMPARE(sortedIds(q.GetProductsForAssociation(1, 0, 0, 0, {}, 0, {}, 0, {})), (QList<qint64> { 2, 3 }));
    QCOMPARE(sortedIds(q.GetProductsForAssociation(1, 1, 0, 0, {}, 0, {}, 0, {})),
        (QList<qint64> { 4, 5, 6, 7, 8 }));
    // A third argument of 1 narrows the unassociated products from five to two.
    QCOMPARE(sortedIds(q.GetProductsForAssociation(1, 1, 1, 0, {}, 0, {}, 0, {})), (QList<qint64> { 6, 8 }));
    // Sort and text filters take effect after the mode has chosen which products to consider. Here
    // the sixth argument set to 1 and the pattern "Atlas%" leave product 2.
    QCOMPARE(sortedIds(
                 q.GetProductsForAssociation(1, 0, 1, ReadQueries::ByProductName, {}, 1, u"Atlas%"_s, 0, {})),
        QList<qint64> { 2 });
    // The description filter finds nothing among the unassociated products for frame 1.
    QCOMPARE(sortedIds(q.GetProductsForAssociation(
                 1, 1, 0, ReadQueries::ByDescription, {}, 0, {}, 0, u"Read-only viewer"_s)),
        QList<qint64> {});
    QCOMPARE(sortedIds(q.GetProductsForAssociation(
                 2, 1, 0, ReadQueries::ByProductName, {}, 0, u"USB Dongle"_s, 0, {})),
        QList<qint64> { 5 });
    // Frame -1 in mode 1 lists eight products.
    ResultSet all = q.GetProductsForAssociation(-1, 1, 0, 0, {}, 0, {}, 0, {});
    QCOMPARE(ids(std::move(all)).size(), 8);
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestDataAccess::readFailureIsReportedAndLogged()
{
    // A copy of the schema that points the order table at a name that does not exist. The
    // DataAccess built from it shares the test's source, messenger and log.
    SchemaMap broken = m_schema;
    broken.setValue(u"order-table"_s, u"table-name"_s, u"no_such_orders"_s);
    DataAccess access(broken, *m_source, m_messenger, *m_log);
    ResultSet result = ReadQueries(access).GetOrders(-1, 0, {}, {}, {}, 0);
    // A failed read returns a closed result set, and next() on it stays false instead of erroring
    // again.
    QVERIFY(!result.isOpen());
    QVERIFY(!result.next());
    // Exactly one message is shown: a Critical message that starts with the fatal-error heading
    // and names the missing table.
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY(m_messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
    QVERIFY(m_messenger.last().text.contains(u"no_such_orders"_s));
    QFile log(m_log->path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log keeps the entry on one line.
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QString(m_messenger.last().text).replace(u'\n', u' ')));
}

void TestDataAccess::fetchFailurePartWayIsReportedOnce()
{
    // 2000 generated rows whose 1500th cannot be computed: the first blocks arrive, then the error.
    const QString text = TestDatabase::isPostgres()
        ? u"SELECT CASE WHEN x > 1500 THEN 1 / (x - x) ELSE x END FROM generate_series(1, 2000) AS g(x)"_s
        : u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
          "SELECT CASE WHEN x > 1500 THEN abs(-9223372036854775807 - 1) ELSE x END FROM n"_s;
    ResultSet result = m_access->query(Command(text));
    int reports = 0;
    DbError reported;
    // The callback counts how many times a fetch failure is reported and keeps the last error.
    result.onFetchFailure([&](const DbError& error) {
        ++reports;
        reported = error;
    });
    int rows = 0;
    // A driver may already report the error while opening the query, in which case the result is
    // not open and no rows are read.
    if (result.isOpen()) {
        while (result.next())
            ++rows;
        // Another next() after the failure still returns false, and the count below shows it is
        // not reported a second time.
        QVERIFY(!result.next());
    }
    // The rows received before the error stop short of the failing rows.
    QVERIFY(rows < 1500);
    // failed() is true whether the error came at opening or partway through the fetch.
    QVERIFY(result.failed());
    // The single-report check applies only when the error arrived during fetching, because that is
    // when the callback is in use.
    if (result.isOpen()) {
        QCOMPARE(reports, 1);
        QVERIFY(!reported.description.isEmpty());
    }

    // A complete read is no failure.
    ResultSet whole = m_access->query(Command(u"SELECT order_id FROM orders"_s));
    // Reading every row of a query that succeeds leaves failed() false.
    while (whole.next()) { }
    QVERIFY(!whole.failed());
}

void TestDataAccess::usersAreSavedWithEncipheredPasswords()
{
    WriteStatements writes(*m_access);
    qint32 id = 0;
    QString password = u"Admin#2026"_s;
    // SaveUser writes the new id into id and replaces password with the enciphered text. The text
    // is enciphered with the plain password as its key, and that text is what the table stores.
    QCOMPARE(writes.SaveUser(SaveMode::NewRecord, id, u"License Administrator"_s, u"Ada"_s, {}, password), 1);
    QCOMPARE(id, 1); // an empty table starts at 1
    QCOMPARE(password, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    QCOMPARE(m_database.sql(u"SELECT user_password FROM desktop_users WHERE user_id = 1"_s), password);
    // The empty last name reads back as an empty string.
    QCOMPARE(m_database.sql(u"SELECT last_name FROM desktop_users WHERE user_id = 1"_s), QString());

    qint32 second = 0;
    QString other = u"12345678"_s;
    QCOMPARE(writes.SaveUser(SaveMode::NewRecord, second, u"jdoe"_s, u"J"_s, u"Doe"_s, other), 1);
    QCOMPARE(second, 2);

    // An update without a password keeps the stored one.
    QString none;
    QCOMPARE(
        writes.SaveUser(SaveMode::ExistingRecord, id, u"License Administrator"_s, u"Ada"_s, u"L"_s, none), 1);
    QCOMPARE(
        m_database.sql(u"SELECT user_password || '|' || last_name FROM desktop_users WHERE user_id = 1"_s),
        password + u"|L"_s);
    ResultSet user = ReadQueries(*m_access).GetUserByName(u"License Administrator"_s);
    QVERIFY(user.next());
    // Deciphering with the plain password as key gives back the plain password.
    QCOMPARE(Cool::DecipherDecimal(user.text(m_schema.column(u'l', u"password"_s)), u"Admin#2026"_s),
        u"Admin#2026"_s);
    QVERIFY(m_messenger.shown.isEmpty());

    // A stored empty password must be replaced.
    m_database.sql(u"UPDATE desktop_users SET user_password = '' WHERE user_id = 2"_s);
    // The stored password was emptied and no new one was given, so the save is refused with 0 and
    // a prompt to enter a password.
    QCOMPARE(writes.SaveUser(SaveMode::ExistingRecord, second, u"jdoe"_s, u"J"_s, u"Doe"_s, none), 0);
    QCOMPARE(m_messenger.texts(), QStringList { u"Please enter new password for the user to save."_s });
}

void TestDataAccess::duplicateNamesAreRefused()
{
    WriteStatements writes(*m_access);
    qint32 id = 0;
    QString password = u"12345678"_s;
    QCOMPARE(writes.SaveUser(SaveMode::NewRecord, id, u"jdoe"_s, {}, {}, password), 1);
    qint32 another = 0;
    password = u"12345678"_s;
    // The same user name is refused on a new record, with one message and a return of 0.
    QCOMPARE(writes.SaveUser(SaveMode::NewRecord, another, u"jdoe"_s, {}, {}, password), 0);
    QCOMPARE(m_messenger.last().text,
        u"User could not be saved:\nThe username you entered already exists.\nPlease enter a unique username."_s);

    LicenseFrameRecord frame;
    // The surrounding spaces do not make the name unique, so the name is compared after trimming.
    frame.name = u"  Atlas Viewer "_s;
    frame.passwordId = 1;
    frame.parameterSetId = 1;
    QCOMPARE(writes.SaveLicenseFrame(SaveMode::NewRecord, frame), 0);
    QCOMPARE(m_messenger.last().text,
        u"A License Frame with the name you entered already exists.\nPlease enter a different License Frame Name to save."_s);
    // Saving frame 1 under the name of another frame gives the "Another ..." message, which is
    // different from the message for a new record.
    frame.id = 1;
    QCOMPARE(writes.SaveLicenseFrame(SaveMode::ExistingRecord, frame), 0);
    QCOMPARE(m_messenger.last().text,
        u"Another License Frame with the name you entered already exists.\nPlease enter a different License Frame Name to save."_s);
    // Its own unchanged name is no duplicate.
    frame.id = 2;
    // Frame 2 keeps its own name, which is not a duplicate, so the save succeeds and the frame
    // count stays at 4.
    QCOMPARE(writes.SaveLicenseFrame(SaveMode::ExistingRecord, frame), 1);
    QCOMPARE(m_messenger.last().text, u"The License Frame was modified successfully."_s);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_frames"_s), u"4"_s);

    ParameterSetRecord set;
    set.name = u"Trial 30 days"_s;
    QCOMPARE(writes.SaveParameterSet(SaveMode::NewRecord, set), 0);
    QCOMPARE(m_messenger.last().text,
        u"A License Parameter with the name you entered already exists.\nPlease enter a different License Parameter Name to save."_s);

    // The password and hint pair already exists, so the save is refused.
    qint32 passwordId = 0;
    QCOMPARE(
        writes.SaveLicensePassword(SaveMode::NewRecord, passwordId, u"Tr0ub4dor&3"_s, u"the horse"_s, 1), 0);
    QCOMPARE(m_messenger.last().text,
        u"The new password and the password hint you entered already exists.\nPlease enter a unique set."_s);
    // Only the hint is duplicated here, and it gets its own message.
    QCOMPARE(
        writes.SaveLicensePassword(SaveMode::NewRecord, passwordId, u"fresh"_s, u"semicolon and quote"_s, 0),
        0);
    QCOMPARE(m_messenger.last().text,
        u"The new password hint you entered already exists.\nPlease enter a different pasword hint."_s);
    // Record 1 keeps its own password with a new hint, and the save succeeds without adding a
    // record.
    passwordId = 1;
    QCOMPARE(
        writes.SaveLicensePassword(SaveMode::ExistingRecord, passwordId, u"Tr0ub4dor&3"_s, u"new hint"_s, 1),
        1);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_passwords"_s), u"3"_s);
}

void TestDataAccess::licenseFrameWithNewPassword()
{
    WriteStatements writes(*m_access);
    LicenseFrameRecord frame;
    frame.name = u"Delta Tools"_s;
    frame.applicationName = u"Delta"_s;
    frame.version = u" 1.0 "_s;
    frame.parameterSetId = 2;
    // A passwordId of -1 together with newPassword and newPasswordHint asks for a new password
    // record to be saved with the frame.
    frame.passwordId = -1;
    frame.newPassword = u"Tr0ub4dor&3"_s;
    frame.newPasswordHint = u"another hint"_s;
    // The new password already exists, so neither the frame nor the password is saved and the
    // frame count stays at 4.
    QCOMPARE(writes.SaveLicenseFrame(SaveMode::NewRecord, frame), 0);
    QCOMPARE(m_messenger.last().text,
        u"The new password you entered already exists.\nPlease select this password from the dropdown or enter a new one."_s);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_frames"_s), u"4"_s);

    frame.newPassword = u"s3cret"_s;
    LicenseFrameSaved saved;
    // On success the new frame id and the new password id are written back into frame, and saved
    // reports the ids used.
    QCOMPARE(writes.SaveLicenseFrame(SaveMode::NewRecord, frame, &saved), 1);
    QCOMPARE(frame.id, 5);
    QCOMPARE(frame.passwordId, 4);
    QVERIFY(saved.newPasswordSaved);
    QCOMPARE(saved.passwordId, 4);
    QCOMPARE(saved.parameterSetId, 2);
    QCOMPARE(m_messenger.last().text,
        u"The new License Frame and the new License Password were saved successfully."_s);
    // The version " 1.0 " is stored trimmed as "1.0", and the frame points to the new password 4.
    QCOMPARE(
        m_database.sql(u"SELECT frame_name || '|' || version || '|' || app_short_name || '|' || password_id "
                       "FROM license_frames WHERE license_frame_id = 5"_s),
        u"Delta Tools|1.0||4"_s);
}

void TestDataAccess::productFrameAndStatusUpdates()
{
    WriteStatements writes(*m_access);
    // With a first argument of 1, product 3 loses its frame and license_frame_id becomes NULL.
    QCOMPARE(writes.UpdateProductFrame(1, 3, u"3"_s), 1);
    QCOMPARE(
        m_database.sql(u"SELECT count(*) FROM products WHERE product_id = 3 AND license_frame_id IS NULL"_s),
        u"1"_s);
    // With a first argument of 0, product 5 is linked to frame 4.
    QCOMPARE(writes.UpdateProductFrame(0, 4, u"5"_s), 1);
    QCOMPARE(m_database.sql(u"SELECT license_frame_id FROM products WHERE product_id = 5"_s), u"4"_s);

    QCOMPARE(writes.UpdateOrderStatus(3, u"5"_s), 1);
    QCOMPARE(m_database.sql(u"SELECT order_status_id FROM orders WHERE order_id = 5"_s), u"3"_s);
    // Changing the order status also changes the status of the order's two line items.
    QCOMPARE(
        m_database.sql(u"SELECT count(*) FROM order_line_items WHERE order_id = 5 AND order_status_id = 3"_s),
        u"2"_s);
    QCOMPARE(writes.UpdatePaymentStatus(3, u"5"_s), 1);
    QCOMPARE(m_database.sql(u"SELECT payment_status_id FROM orders WHERE order_id = 5"_s), u"3"_s);
    // Arguments are the new status, then the key id.
    QCOMPARE(writes.UpdateLicenseStatus(4, 12), 1);
    QCOMPARE(
        m_database.sql(u"SELECT license_status_id FROM license_keys WHERE license_key_id = 12"_s), u"4"_s);
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestDataAccess::licenseKeyUpdateWritesNullForEmptyDates()
{
    LicenseKeyUpdate key;
    key.id = 1;
    key.licenseKey = u"NEW-KEY"_s;
    key.statusId = 2;
    key.dsnObtained = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12));
    // This keyGenerated value and the date fields left unset are all stored as NULL, as the count
    // below checks.
    key.keyGenerated = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    QCOMPARE(WriteStatements(*m_access).SaveLicenseKey(key), 1);
    QCOMPARE(m_database.sql(u"SELECT license_key || '|' || license_status_id || '|' || disk_serial_number "
                            "FROM license_keys WHERE license_key_id = 1"_s),
        u"NEW-KEY|2|A1B2-C3D4"_s);
    QCOMPARE(
        m_database.sql(u"SELECT count(*) FROM license_keys WHERE license_key_id = 1 AND start_date IS NULL "
                       "AND end_date IS NULL AND date_key_generated IS NULL AND date_key_updated IS NULL"_s),
        u"1"_s);
    ResultSet read = ReadQueries(*m_access).GetLicenseKeys(1, -1, 0, {}, {}, u"Schmidt"_s);
    QVERIFY(read.next());
    // The time the DSN was obtained reads back exactly as it was given, so only the empty dates
    // became NULL.
    QCOMPARE(read.value(m_schema.column(u'a', u"date-dsn-obtained"_s)).toDateTime(), key.dsnObtained);
}

// Each row deletes one key and names the line item whose issued-keys count is checked afterwards.
void TestDataAccess::licenseKeyDeleteKeepsIssuedCount_data()
{
    QTest::addColumn<qint32>("key");
    QTest::addColumn<QString>("lineItem");
    QTest::addColumn<QString>("countAfter");
    QTest::newRow("count 2 becomes 1") << 3 << u"order_id = 3 AND product_id = 1"_s << u"1"_s;
    // The count is already 0 and stays 0 after the delete.
    QTest::newRow("count 0 stays 0") << 12 << u"order_id = 5 AND product_id = 3"_s << u"0"_s;
    // Key 8 belongs to no line item, so the named line item keeps its count of 1.
    QTest::newRow("no line item") << 8 << u"order_id = 10 AND product_id = 3"_s << u"1"_s;
}

void TestDataAccess::licenseKeyDeleteKeepsIssuedCount()
{
    QFETCH(qint32, key);
    QFETCH(QString, lineItem);
    QFETCH(QString, countAfter);
    QCOMPARE(DeleteStatements(*m_access, *m_history).DeleteLicenseKey(key), 1);
    QCOMPARE(m_database.sql(u"SELECT license_keys_generated FROM order_line_items WHERE "_s + lineItem),
        countAfter);
    QCOMPARE(
        m_database.sql(u"SELECT count(*) FROM license_keys WHERE license_key_id = %1"_s.arg(key)), u"0"_s);
    // Only the key of the row is gone: 11 of the 12 keys remain.
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_keys"_s), u"11"_s);
}

void TestDataAccess::referencedRecordsAreNotDeleted()
{
    DeleteStatements deletes(*m_access, *m_history);
    // A return of 2 means the delete was refused. Frame 1 has three keys, so a warning is shown
    // and nothing is deleted.
    QCOMPARE(deletes.DeleteLicenseFrame(1), 2);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Warning);
    QCOMPARE(m_messenger.last().text,
        u"License Frame can not be deleted. There are 3 License Keys associated with this License Frame.\n\n"
        "Also you will NOT be able to create any new License Key requests for this License Frame.\n"
        "Please delete (or dissociate) all the associated License Keys before deleting this License Frame.\n"
        "And make sure that there will be no requirement to create new License Key requests for this License Frame."_s);
    QList<Command> sent;
    // The hook records every command that the access object sends, so the statement order can be
    // checked. It is cleared again right after the delete.
    m_access->onStatement = [&sent](const Command& command) { sent << command; };
    QCOMPARE(deletes.DeleteParameterSet(1), 2);
    m_access->onStatement = {};
    // The frames that use the set are counted, as specified, once the set is locked.
    const auto counted = std::find_if(sent.begin(), sent.end(), [](const Command& command) {
        return command.text
            == u"SELECT count( c.license_frame_id ) FROM license_frames c WHERE c.parameter_set_id =?"_s;
    });
    // The count query must have been sent, and not as the first statement, because the lock on the
    // set comes first.
    QVERIFY(counted != sent.end() && counted != sent.begin());
    QCOMPARE(counted->params.size(), 1);
    // The count is bound to Parameter Set 1 through its single parameter.
    QCOMPARE(counted->params.first().integer, 1);
    QCOMPARE(m_messenger.last().text,
        u"License Parameter Set can not be deleted. This License Parameter Set is associated with 1 License "
        u"Frames.\n\n"
        "Please dissociate the License Parameter Set with all the License Frames before deleting."_s);
    QCOMPARE(deletes.DeleteLicensePassword(1), 2);
    QCOMPARE(m_messenger.last().text,
        u"License Password can not be deleted. This License Password is associated with 2 License Frames.\n\n"
        "Please dissociate the License Password with all the License Frames before deleting."_s);
    // None of the refused deletes removed a frame.
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_frames"_s), u"4"_s);

    // Unreferenced ones go without a question.
    ParameterSetRecord set;
    set.name = u"Unused"_s;
    // A new set with no frame using it. Its id, 4, is written back into set.
    QCOMPARE(WriteStatements(*m_access).SaveParameterSet(SaveMode::NewRecord, set), 1);
    QCOMPARE(set.id, 4);
    // Clearing the messenger makes the check below see only what the delete shows.
    m_messenger.clear();
    QCOMPARE(deletes.DeleteParameterSet(4), 1);
    QVERIFY(m_messenger.shown.isEmpty());
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_parameters"_s), u"3"_s);
}

void TestDataAccess::unusedFrameIsDeletedAfterConfirmation()
{
    DeleteStatements deletes(*m_access, *m_history);
    // The queued No answers the confirmation question, so the delete returns 2 and frame 4 stays.
    m_messenger.answers.enqueue(Messenger::Answer::No);
    QCOMPARE(deletes.DeleteLicenseFrame(4), 2);
    QCOMPARE(m_messenger.last().buttons, Messenger::Buttons::YesNo);
    // The question offers Yes and No, with No as the default button.
    QVERIFY(m_messenger.last().defaultNo);
    QCOMPARE(m_messenger.last().text,
        u"WARNING: Note that you will NOT be able to create any new License Key requests for this License "
        u"Frame.\n"
        "Please make sure that there will be no requirement to create new License Key requests for this "
        "License Frame.\n\n"
        "\t\t           Would you like to delete this License Frame?"_s);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_frames"_s), u"4"_s);
    m_messenger.answers.enqueue(Messenger::Answer::Yes);
    // With Yes queued, the same delete removes the frame and returns 1.
    QCOMPARE(deletes.DeleteLicenseFrame(4), 1);
    QCOMPARE(m_database.sql(u"SELECT count(*) FROM license_frames WHERE license_frame_id = 4"_s), u"0"_s);
}

void TestDataAccess::usersAreDeletedOneByOne()
{
    WriteStatements writes(*m_access);
    for (const QString& name : { u"a"_s, u"b"_s }) {
        qint32 id = 0;
        QString password = u"12345678"_s;
        QCOMPARE(writes.SaveUser(SaveMode::NewRecord, id, name, {}, {}, password), 1);
    }
    DeleteStatements deletes(*m_access, *m_history);
    // Each call deletes one user. The second call finds id 1 gone and returns 0, so user "b"
    // remains.
    QCOMPARE(deletes.DeleteUser(1), 1);
    QCOMPARE(deletes.DeleteUser(1), 0); // nothing left to delete
    QCOMPARE(m_database.sql(u"SELECT username FROM desktop_users"_s), u"b"_s);
    // The line item is named by its order id and product id as text, and the other item of order
    // 13 stays.
    QCOMPARE(deletes.DeleteOrderLineItem(u"13"_s, u"7"_s), 1);
    QCOMPARE(m_database.sql(u"SELECT product_id FROM order_line_items WHERE order_id = 13"_s), u"4"_s);
}

// A frame, Parameter Set or password that another desk deleted already is not reported deleted.
void TestDataAccess::recordsAlreadyGoneAreNotDeleted()
{
    DeleteStatements deletes(*m_access, *m_history);
    QCOMPARE(deletes.DeleteParameterSet(99), 0);
    QCOMPARE(deletes.DeleteLicensePassword(99), 0);
    // Frame 99 is not referenced by anything, so the confirmation question is shown first and
    // needs an answer. The delete then returns 0 because the record does not exist.
    m_messenger.answers.enqueue(Messenger::Answer::Yes); // nothing refers to it: the question comes
    QCOMPARE(deletes.DeleteLicenseFrame(99), 0);
}

// The lock a save takes on its record changes nothing and fires no update trigger: on a table whose
// trigger stamps every change (an audit column, as sites add), a save goes through and the trigger
// fires once; a second desk that read the record before it is still refused.
void TestDataAccess::aSaveLocksWithoutFiringUpdateTriggers()
{
    // Adds a counter column that the trigger below increases on each UPDATE of a row.
    m_database.sql(u"ALTER TABLE license_keys ADD COLUMN changes INTEGER DEFAULT 0"_s);
    m_database.sql(u"UPDATE license_keys SET changes = 0"_s);
    // Postgres uses a BEFORE trigger that sets NEW.changes. SQLite uses an AFTER trigger that runs
    // a second UPDATE, which does not fire the trigger again while SQLite's recursive triggers are
    // off, as they are by default.
    if (TestDatabase::isPostgres()) {
        m_database.sql(u"CREATE OR REPLACE FUNCTION stamp_change() RETURNS trigger AS $$ BEGIN "
                       "NEW.changes := OLD.changes + 1; RETURN NEW; END $$ LANGUAGE plpgsql"_s);
        m_database.sql(u"CREATE TRIGGER stamp BEFORE UPDATE ON license_keys FOR EACH ROW "
                       "EXECUTE FUNCTION stamp_change()"_s);
    } else {
        m_database.sql(
            u"CREATE TRIGGER stamp AFTER UPDATE ON license_keys FOR EACH ROW BEGIN "
            "UPDATE license_keys SET changes = OLD.changes + 1 WHERE license_key_id = NEW.license_key_id; "
            "END"_s);
    }
    // SQLite's driver reads a table whose columns another program changed with its old columns
    // until the connection opens again.
    m_source->CloseConnection();
    // Identifies License Key 1 by the primary key of table 'a'.
    const RecordVersion::Key key { u'a', { { u"primary-key"_s, Param::Int(1) } } };
    const RecordVersion first = RecordVersion::read(*m_access, key);
    // A copy of the version read at the same moment, for a second desk that later tries a save
    // based on the old state.
    const RecordVersion second = first; // another desk, which opened the record at the same time
    QVERIFY(first.isValid() && first.exists());
    // Saves a new disk serial number for key 1 through GuardedSave. GuardedSave checks the
    // versions given and runs the callback, whose bool tells whether the write succeeded.
    const auto saveSerial = [this](const RecordVersion& version, const QString& serial) {
        LicenseKeyUpdate update;
        update.id = 1;
        update.keepLicenseKey = true;
        update.diskSerialNumber = serial;
        update.leaveDates = 31;
        return GuardedSave(*m_access, *m_history).run({ version }, u"License Key 1"_s, [&] {
            return WriteStatements(*m_access).SaveLicenseKey(update) == Result::Succeeded;
        });
    };
    // The first save succeeds, and changes is 1. The trigger fired once, for the write only, so
    // the lock added no UPDATE of its own.
    QCOMPARE(int(saveSerial(first, u"AAAA-1111"_s)), int(GuardedSave::Saved));
    QCOMPARE(m_database.sql(u"SELECT disk_serial_number || '|' || changes FROM license_keys "
                            "WHERE license_key_id = 1"_s),
        u"AAAA-1111|1"_s);
    // The second desk's version is now stale, so the save is refused with Changed and the message
    // asks the user to redo the changes.
    QCOMPARE(int(saveSerial(second, u"BBBB-2222"_s)), int(GuardedSave::Changed));
    QCOMPARE(m_messenger.last().text,
        u"Another user changed License Key 1 since it was opened, so nothing was saved. The window now shows "
        "the record as it is now: make your changes again if they are still needed."_s);
    // The stale save changed nothing and did not fire the trigger again.
    QCOMPARE(m_database.sql(u"SELECT disk_serial_number || '|' || changes FROM license_keys "
                            "WHERE license_key_id = 1"_s),
        u"AAAA-1111|1"_s);
    // On Postgres the trigger is dropped before the test ends.
    if (TestDatabase::isPostgres())
        m_database.sql(u"DROP TRIGGER stamp ON license_keys"_s);
}

void TestDataAccess::connectionReopensAfterClose()
{
    // A closed connection is reopened by the next query, without showing any message.
    m_source->CloseConnection();
    QCOMPARE(ids(ReadQueries(*m_access).GetOrderStatuses()).size(), 4);
    QVERIFY(m_messenger.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
