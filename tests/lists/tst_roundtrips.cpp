// How many statements a long list's read sends to the PostgreSQL server, counted by the server
// itself (pg_stat_statements): every cursor fetch must bring a full block of the driver's fetch
// size, and what the driver asks the catalog must not come again with each Search.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/ReadQueries.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListRows.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRoundTrips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void searchSendsFullFetches_data();
    void searchSendsFullFetches();
    void findPlansItsCursorForTheWholeResult();

private:
    // Lists every License Key, as Search does with an empty Find box (or the keys holding find); the
    // rows listed.
    int search(const QString& find = {})
    {
        CheckableRowModel model({ u"Id"_s });
        QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
        model.fill(
            m_access->listQuery(ReadQueries(*m_access).licenseKeysCommand(-1, -1, 0, {}, {}, {}, find)),
            [](const ResultSet& result) {
                auto builder = std::make_shared<ListRows::LicenseKeyRows>(result);
                return
                    [builder](CheckableRowModel::Rows& rows) { rows.add(builder->packed(), builder->key()); };
            });
        if (!finished.wait(300000))
            return -1;
        const auto outcome = finished.first().first().value<CheckableRowModel::FillOutcome>();
        return outcome.stopped || !outcome.error.description.isEmpty() ? -1 : model.rowCount();
    }
    // Opens the data layer on the test database, as the program does.
    bool openDataLayer()
    {
        m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
        if (!m_source->Init(m_database.connectionString()))
            return false;
        m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
        return true;
    }
    // The statements the server ran in this database since the last reset (those naming the text
    // only, when given), but those of the count.
    int statements(const QString& naming = QString()) const
    {
        return m_database
            .sql(u"SELECT coalesce(sum(calls), 0) FROM pg_stat_statements WHERE dbid = (SELECT oid "
                 "FROM pg_database WHERE datname = current_database()) AND query NOT ILIKE "
                 "'%pg_stat_statements%' AND query ILIKE '%%1%'"_s.arg(naming))
            .toInt();
    }

    TestDatabase m_database;
    QTemporaryDir m_dir;
    FixedClock m_clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    SchemaMap m_schema = TestDatabase::schema();
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DataAccess> m_access;
};

void TestRoundTrips::initTestCase()
{
    QVERIFY2(TestDatabase::isPostgres(), "the statements are counted by the PostgreSQL server");
    m_log = std::make_unique<LogFile>(m_dir.path() + u"/test.log"_s, m_clock);
}

void TestRoundTrips::cleanup()
{
    m_access.reset();
    m_source.reset();
    VERIFY_MESSENGER(m_messenger);
}

void TestRoundTrips::searchSendsFullFetches_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("mostStatements");
    // The driver fetches 10,000 rows a round trip: 30 and 100 fetches, and a few statements around them.
    QTest::newRow("300,000 keys") << 300000 << 45;
    QTest::newRow("1,000,000 keys") << 1000000 << 110;
}

void TestRoundTrips::searchSendsFullFetches()
{
    QFETCH(int, keys);
    QFETCH(int, mostStatements);
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    const int sample = m_database.sql(u"SELECT count(*) FROM license_keys"_s).toInt();
    // The text search's indexes only slow the loading of the keys here.
    m_database.sql(
        u"DROP INDEX license_keys_license_key_trgm_idx, license_keys_disk_serial_number_trgm_idx"_s);
    m_database.sql(u"INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, "
                   "license_frame_id, license_status_id) SELECT 1000 + i, 1, 1, 'DSN' || i, 1, 1 FROM "
                   "generate_series(1, %1) i; ANALYZE license_keys"_s.arg(keys - sample));
    QVERIFY(openDataLayer());

    const int first = search();
    QVERIFY(first >= keys - sample); // the keys of the sample's other order lines may not be listed
    m_database.sql(u"SELECT pg_stat_statements_reset()"_s);
    QCOMPARE(search(), first);
    const int sent = statements();
    QVERIFY2(sent <= mostStatements, qPrintable(u"%1 statements for %2 keys"_s.arg(sent).arg(first)));
    QVERIFY(sent > first / 10000); // counted at all
    // The driver asks the catalog about each joined table once per connection, and the list's
    // reader connection is kept from one Search to the next.
    QCOMPARE(statements(u"pg_attribute"_s), 0);
}

void TestRoundTrips::findPlansItsCursorForTheWholeResult()
{
    // Planned for its first rows, the search for a text anywhere walks every key in its order;
    // planned for the whole result it is several times faster. The next list wants its first rows
    // soon again, and gets that plan back once, before its cursor.
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    QVERIFY(openDataLayer());
    const int all = search();
    QVERIFY(all > 1);
    m_database.sql(u"SELECT pg_stat_statements_reset()"_s);

    const QString wholeResult = u"cursor_tuple_fraction = 1"_s;
    const QString firstRows = u"RESET cursor_tuple_fraction"_s;
    const int found = search(u"bore"_s);
    QVERIFY(found > 0 && found < all);
    QCOMPARE(statements(wholeResult), 1);
    QCOMPARE(statements(firstRows), 0);
    QCOMPARE(search(u"abcd"_s), search(u"abcd"_s)); // already planned so: nothing more sent
    QCOMPARE(statements(wholeResult), 1);
    QCOMPARE(search(), all);
    QCOMPARE(search(), all);
    QCOMPARE(statements(firstRows), 1);
}

QTEST_GUILESS_MAIN(TestRoundTrips)
#include "tst_roundtrips.moc"
