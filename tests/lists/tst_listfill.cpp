// The fill and the sort of a list model on a real database, without any widget: every row arrives
// in order, a stop keeps a consistent part, a sort asked for during the fill waits for its end, and
// a model dropped while its worker still reads goes without a trace.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Background.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/ReadQueries.h"
#include "lists/CheckableRowModel.h"
#include "lists/CsvWriter.h"
#include "lists/ListRows.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

// Waits until the model's fill worker has returned and delivers whatever it posted, so that a test
// knows nothing more will arrive.
static void settle(CheckableRowModel& model)
{
    for (ListFill* fill : model.findChildren<ListFill*>())
        fill->waitForWorker();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class TestListFill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fillListsEveryRowInOrder();
    void stopKeepsAConsistentPart();
    void stopDoesNotWaitForTheDatabase();
    void failedQueryEndsTheFillWithItsError();
    void partsListEachRecordOnceInTheirOrder();
    void sortAskedDuringTheFillWaitsForItsEnd();
    void modelDroppedWhileFillingLeavesNoTrace();
    void closedListCancelsItsStatement();
    void checkedRowsAreWrittenAsShown();

private:
    // Fills the model with the License Keys list, by key.
    void fill(CheckableRowModel& model)
    {
        model.fill(m_access->listQuery(ReadQueries(*m_access).licenseKeysCommand(-1, -1, 0, {}, {}, {})),
            [](const ResultSet& result) {
                auto builder = std::make_shared<ListRows::LicenseKeyRows>(result);
                return
                    [builder](CheckableRowModel::Rows& rows) { rows.add(builder->packed(), builder->key()); };
            });
    }
    static QList<qint64> keys(const CheckableRowModel& model)
    {
        QList<qint64> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result << model.tag(row).toLongLong();
        return result;
    }

    TestDatabase m_database;
    QTemporaryDir m_dir;
    FixedClock m_clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    SchemaMap m_schema;
    std::unique_ptr<DataAccess> m_access;
    int m_total = 0;
};

void TestListFill::initTestCase()
{
    m_log = std::make_unique<LogFile>(m_dir.path() + u"/test.log"_s, m_clock);
    m_schema = TestDatabase::schema();
}

void TestListFill::init()
{
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
    QVERIFY(m_source->Init(m_database.connectionString()));
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    // Keys 1000 on, far more than the first screenful, all on the sample's first order line.
    m_database.sql(
        u"INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, "
        "license_frame_id, license_status_id) WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 30999) SELECT i, 1, 1, 'DSN', 1, 1 FROM n"_s);
    m_total = m_database
                  .sql(u"SELECT count(*) FROM license_keys k, order_line_items d WHERE "
                       "k.order_id = d.order_id AND k.product_id = d.product_id"_s)
                  .toInt();
    QVERIFY(m_total > 30000);
}

void TestListFill::cleanup()
{
    m_access.reset();
    m_source.reset();

    VERIFY_MESSENGER(m_messenger);
}

void TestListFill::fillListsEveryRowInOrder()
{
    CheckableRowModel model({ u"Id"_s });
    QSignalSpy progress(&model, &CheckableRowModel::fillProgress);
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    fill(model);
    QVERIFY(model.isFilling());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    const auto outcome = finished.first().first().value<CheckableRowModel::FillOutcome>();
    QVERIFY(!outcome.stopped);
    QVERIFY(outcome.error.description.isEmpty());
    QCOMPARE(model.rowCount(), m_total);
    QVERIFY(progress.count() >= 2); // the first screenful, then at least one batch
    QCOMPARE(progress.first().first().toInt(), 200); // the first screenful goes on its own
    const QList<qint64> listed = keys(model);
    QVERIFY(std::is_sorted(listed.begin(), listed.end()));
    QCOMPARE(listed.constLast(), 30999);
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestListFill::stopKeepsAConsistentPart()
{
    CheckableRowModel model({ u"Id"_s });
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    QSignalSpy progress(&model, &CheckableRowModel::fillProgress);
    fill(model);
    QVERIFY(progress.wait(60000)); // the first screenful is in
    model.stopFill();
    QCOMPARE(finished.count(), 1); // told at once, on this thread
    QVERIFY(finished.first().first().value<CheckableRowModel::FillOutcome>().stopped);
    QVERIFY(!model.isFilling());
    const QList<qint64> listed = keys(model);
    QVERIFY(listed.size() < m_total);
    QVERIFY(std::is_sorted(listed.begin(), listed.end()));
    // Batches posted before the stop arrive no more.
    settle(model);
    QCOMPARE(model.rowCount(), listed.size());
}

// A statement that waits on the database (a lock, a server that does not answer) keeps only the
// worker waiting: Stop returns at once, and what the worker reads later is dropped.
void TestListFill::stopDoesNotWaitForTheDatabase()
{
    CheckableRowModel model({ u"Id"_s });
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    std::atomic<bool> released { false };
    std::atomic<bool> opening { false };
    const DataAccess::ListOpen slowOpen
        = m_access->listQuery(ReadQueries(*m_access).licenseKeysCommand(-1, -1, 0, {}, {}, {}));
    model.fill(
        [&released, &opening, slowOpen](DbError* error) {
            opening = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return slowOpen(error);
        },
        [](const ResultSet& result) {
            auto builder = std::make_shared<ListRows::LicenseKeyRows>(result);
            return [builder](CheckableRowModel::Rows& rows) { rows.add(builder->packed(), builder->key()); };
        });
    QTRY_VERIFY(opening); // the worker waits on the "database" until released
    // Stop returns while the worker still waits (were it waited for, this would never return).
    model.stopFill();
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().first().value<CheckableRowModel::FillOutcome>().stopped);
    released = true;
    settle(model);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(finished.count(), 1);
    // The connection serves the next list.
    QSignalSpy again(&model, &CheckableRowModel::fillFinished);
    fill(model);
    QVERIFY(again.wait(60000));
    QCOMPARE(model.rowCount(), m_total);
}

void TestListFill::failedQueryEndsTheFillWithItsError()
{
    CheckableRowModel model({ u"Id"_s });
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    model.fill(m_access->listQuery(Command(u"SELECT no_such_column FROM license_keys"_s)),
        [](const ResultSet&) { return [](CheckableRowModel::Rows&) { QFAIL("no row can be read"); }; });
    QVERIFY(finished.wait(60000));
    const auto outcome = finished.first().first().value<CheckableRowModel::FillOutcome>();
    QVERIFY(!outcome.stopped);
    QVERIFY(!outcome.error.description.isEmpty());
    QCOMPARE(model.rowCount(), 0);
    // Told by the caller, never by the worker.
    QVERIFY(m_messenger.shown.isEmpty());
}

void TestListFill::partsListEachRecordOnceInTheirOrder()
{
    const auto reader = [](const ResultSet& result) {
        auto builder = std::make_shared<ListRows::LicenseKeyRows>(result);
        return [builder](CheckableRowModel::Rows& rows) { rows.add(builder->packed(), builder->key()); };
    };
    const ReadQueries queries(*m_access);
    const Command all = queries.licenseKeysCommand(-1, -1, 0, {}, {}, {});
    const QList<Command> whole = queries.licenseKeysWholeValueCommands(-1, -1, 0, {}, {}, {}, u" 30998 "_s);
    QCOMPARE(whole.size(), 3); // serial number, key text, id
    std::vector<ListFill::Open> parts;
    for (const Command& part : whole)
        parts.push_back(m_access->listQuery(part));
    parts.push_back(m_access->listQuery(all));

    CheckableRowModel model({ u"Id"_s });
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    model.fill(std::move(parts), reader);
    QVERIFY(finished.wait(60000));
    QVERIFY(!finished.first().first().value<CheckableRowModel::FillOutcome>().stopped);
    const QList<qint64> listed = keys(model);
    QCOMPARE(listed.size(), m_total); // key 30998 once
    QCOMPARE(listed.constFirst(), 30998);
    QVERIFY(std::is_sorted(listed.begin() + 1, listed.end()));

    // A later part that fails ends the fill with its error; what the parts before it listed stays.
    std::vector<ListFill::Open> failing;
    failing.push_back(m_access->listQuery(whole.constLast()));
    failing.push_back(m_access->listQuery(Command(u"SELECT no_such_column FROM license_keys"_s)));
    finished.clear();
    model.fill(std::move(failing), reader);
    QVERIFY(finished.wait(60000));
    QVERIFY(!finished.first().first().value<CheckableRowModel::FillOutcome>().error.description.isEmpty());
    QCOMPARE(keys(model), QList<qint64> { 30998 });
}

void TestListFill::sortAskedDuringTheFillWaitsForItsEnd()
{
    CheckableRowModel model({ u"Id"_s });
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    QSignalSpy moved(&model, &QAbstractItemModel::layoutChanged);
    fill(model);
    model.sortByColumn(0, Qt::DescendingOrder);
    QVERIFY(finished.wait(60000));
    QVERIFY(moved.wait(60000));
    QCOMPARE(model.rowCount(), m_total);
    const QList<qint64> listed = keys(model);
    QVERIFY(std::is_sorted(listed.rbegin(), listed.rend()));
    QCOMPARE(listed.constFirst(), 30999);
}

void TestListFill::modelDroppedWhileFillingLeavesNoTrace()
{
    for (int i = 0; i < 3; ++i) {
        auto model = std::make_unique<CheckableRowModel>(QStringList { u"Id"_s });
        fill(*model);
        model->sortByColumn(0, Qt::DescendingOrder);
        model.reset(); // the worker is stopped; what it posted, and posts later, is dropped
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The connection serves the next statement.
    QVERIFY(ReadQueries(*m_access).GetOrderStatuses().next());
}

// A list closed while its statement still runs neither waits for it nor leaves it running: the
// statement (one that only a cancel ends) is cancelled, the worker returns, and the connection
// serves the next list.
void TestListFill::closedListCancelsItsStatement()
{
    const auto activeStatements = [this] {
        return m_database.sql(u"SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                              "AND datname = current_database() AND pid <> pg_backend_pid()"_s);
    };
    const Command endless(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                          "SELECT i FROM n WHERE i < 0"_s);
    const DataAccess::ListOpen open = m_access->listQuery(endless);
    auto opening = std::make_shared<std::atomic<bool>>(false);
    auto model = std::make_unique<CheckableRowModel>(QStringList { u"Id"_s });
    model->fill(
        [opening, open](DbError* error) {
            *opening = true;
            return open(error);
        },
        [](const ResultSet&) { return [](CheckableRowModel::Rows&) { QFAIL("the statement has no row"); }; });
    QTRY_VERIFY(*opening);
    if (TestDatabase::isPostgres())
        QTRY_COMPARE(activeStatements(), u"1"_s);
    model.reset(); // returns while the statement runs, or this test would never end

    QTRY_COMPARE(Background::running(), 0);
    if (TestDatabase::isPostgres())
        QCOMPARE(activeStatements(), u"0"_s);
    CheckableRowModel next({ u"Id"_s });
    QSignalSpy finished(&next, &CheckableRowModel::fillFinished);
    fill(next);
    QVERIFY(finished.wait(60000));
    QCOMPARE(next.rowCount(), m_total);
}

void TestListFill::checkedRowsAreWrittenAsShown()
{
    CheckableRowModel model({ u"Id"_s, u"Item"_s });
    QSignalSpy finished(&model, &CheckableRowModel::fillFinished);
    fill(model);
    QVERIFY(finished.wait(60000));
    model.setChecked(2, true);
    model.setChecked(model.rowCount() - 1, true);
    const QString path = m_dir.filePath(u"checked.csv"_s);
    const CsvWriter::Result result
        = CsvWriter::write(model.textSnapshot(), { { 0, u"Key"_s }, { 7, u"DSN"_s } }, path, true);
    QCOMPARE(int(result.outcome), int(CsvWriter::Outcome::Written));
    QCOMPARE(result.rows, 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
        "Key,DSN\r\n" + model.row(2).text(0).toUtf8() + ',' + model.row(2).text(7).toUtf8()
            + "\r\n30999,DSN\r\n");
}

QTEST_GUILESS_MAIN(TestListFill)
#include "tst_listfill.moc"
