// Each list's column table against the rows its query really delivers: every cell is of its column's
// kind, amounts keep their values beside them, and a column added to a table is shown, sorted,
// totalled, copied and exported with no other change.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/ReadQueries.h"
#include "lists/CheckableRowModel.h"
#include "lists/CsvWriter.h"
#include "lists/ListColumns.h"
#include "lists/ListRows.h"
#include "lists/ListTotals.h"
#include "lists/RowCopy.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using ListColumns::Kind;

class TestListColumns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyCellIsOfItsColumnsKind_data();
    void everyCellIsOfItsColumnsKind();
    void aColumnAddedIsOneEntry();

private:
    // The rows of a query built by a table, in the order read, with their keys.
    static CheckableRowModel::Rows build(ResultSet result, const ListColumns::Table& table, int keySource)
    {
        CheckableRowModel::Rows rows;
        ListRows::TableRows builder(table, result, keySource);
        while (result.next())
            rows.add(builder.packed(), builder.key());
        return rows;
    }
    ResultSet licenseKeys() { return ReadQueries(*m_access).GetLicenseKeys(-1, -1, 0, {}, {}, {}); }

    TestDatabase m_database;
    QTemporaryDir m_dir;
    FixedClock m_clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    SchemaMap m_schema;
    std::unique_ptr<DataAccess> m_access;
};

void TestListColumns::initTestCase()
{
    m_log = std::make_unique<LogFile>(m_dir.path() + u"/test.log"_s, m_clock);
    m_schema = TestDatabase::schema();
}

void TestListColumns::init()
{
    QString error;
    QVERIFY2(m_database.reload(&error), qPrintable(error));
    m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
    QVERIFY(m_source->Init(m_database.connectionString()));
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
}

void TestListColumns::cleanup()
{
    m_access.reset();
    m_source.reset();

    VERIFY_MESSENGER(m_messenger);
}

void TestListColumns::everyCellIsOfItsColumnsKind_data()
{
    QTest::addColumn<int>("list");
    QTest::newRow("orders") << 0;
    QTest::newRow("license keys") << 1;
    QTest::newRow("license frames") << 2;
    QTest::newRow("line items") << 3;
}

// A source moved, a kind mistaken or an amount without its kept value shows here: a number column
// holding a name, a date column a text the exports cannot read as a date.
void TestListColumns::everyCellIsOfItsColumnsKind()
{
    QFETCH(int, list);
    ReadQueries queries(*m_access);
    const ListColumns::Table* tables[] = { &ListColumns::orders(), &ListColumns::licenseKeys(),
        &ListColumns::licenseFrames(), &ListColumns::lineItems() };
    const ListColumns::Table& table = *tables[list];
    ResultSet result = list == 0 ? queries.GetOrders(-1, 0, {}, {}, {}, 0)
        : list == 1              ? licenseKeys()
        : list == 2              ? queries.GetLicenseFrameDetails(-1, 0, {}, {}, {})
                                 : queries.GetOrderLineItems(u"1"_s);
    QVERIFY(result.isOpen());
    CheckableRowModel model({});
    model.describe(table);
    model.setRows(build(std::move(result), table, -1));
    QVERIFY(model.rowCount() > 0);

    const QRegularExpression number(u"^-?[0-9]+$"_s);
    const QRegularExpression amount(u"^-?[0-9]+\\.[0-9]{2,}$"_s);
    CsvWriter::IsoDates dates { QLocale() };
    const QList<std::pair<int, int>> kept = table.valueCells();
    std::vector<int> filled(size_t(table.size()), 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QStringList cells = PackedRow::columns(model.packedText(row));
        QCOMPARE(cells.size(), table.size() + kept.size());
        for (int column = 0; column < table.size(); ++column) {
            const QString& cell = cells.at(column);
            const QString where = table.at(column).header + u": \""_s + cell + u'"';
            if (cell.isEmpty())
                continue;
            ++filled[size_t(column)];
            switch (table.at(column).kind) {
            case Kind::Number:
                QVERIFY2(number.match(cell).hasMatch(), qPrintable(where));
                break;
            case Kind::Amount:
                QVERIFY2(amount.match(cell).hasMatch(), qPrintable(where));
                break;
            case Kind::Date:
                QVERIFY2(!dates.text(cell.toUtf8()).isEmpty(), qPrintable(where));
                break;
            case Kind::Text:
                QVERIFY2(!amount.match(cell).hasMatch() || table.at(column).source < 0, qPrintable(where));
                break;
            }
        }
        for (const auto& [column, cell] : kept)
            QCOMPARE(cells.at(cell), cells.at(column));
    }
    // Every number, amount and date column shows something on the sample, or the checks above prove
    // nothing about it.
    for (int column = 0; column < table.size(); ++column) {
        if (table.at(column).kind != Kind::Text)
            QVERIFY2(filled[size_t(column)] > 0, qPrintable(table.at(column).header));
    }
}

// As a developer adds the Disk Serial Number's date as a second column of the License Keys list: one
// entry, and the column shows, sorts, totals, copies and exports.
void TestListColumns::aColumnAddedIsOneEntry()
{
    const ListColumns::Table& listed = ListColumns::licenseKeys();
    std::vector<ListColumns::Column> columns = listed.columns();
    columns.insert(columns.begin() + 1, { u"DSN Date"_s, Kind::Date, LicenseKeyColumn::DateDsnObtained });
    const ListColumns::Table added(columns);
    const int dsnDate = listed.indexOf(LicenseKeyColumn::DateDsnObtained) + 1; // moved on by one

    CheckableRowModel model({});
    model.describe(added);
    model.setRows(build(licenseKeys(), added, LicenseKeyColumn::Id));
    QVERIFY(model.rowCount() > 1);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"DSN Date"_s);
    QCOMPARE(model.columnKind(1), CheckableRowModel::ColumnKind::Date);
    QVERIFY(!model.data(model.index(0, 1), Qt::TextAlignmentRole).isValid()); // a date
    QVERIFY(!model.data(model.index(0, 4), Qt::TextAlignmentRole).isValid()); // Frame Name, moved on
    QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
        Qt::AlignRight | Qt::AlignVCenter); // License Frame Id, a number
    int dated = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.row(row).text(1), model.row(row).text(dsnDate));
        dated += model.row(row).text(1).isEmpty() ? 0 : 1;
    }
    QVERIFY(dated > 0);

    // The totals count by License Status, wherever the column now stands.
    const int status = added.totalled(ListColumns::Total::CountBy).at(0);
    QCOMPARE(added.at(status).source, LicenseKeyColumn::LicenseStatus);
    QCOMPARE(status, listed.totalled(ListColumns::Total::CountBy).at(0) + 1);
    const QString counts = ListTotals::counts(model.textSnapshot(), status);
    QVERIFY2(!counts.startsWith(u"(none)"_s), qPrintable(counts));

    // Sorted by the new column: its dates in order, the empty ones first.
    model.sortByColumn(1, Qt::AscendingOrder);
    CsvWriter::IsoDates iso { QLocale() };
    QTRY_VERIFY([&] {
        QByteArray previous;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QByteArray at = iso.text(model.row(row).text(1).toUtf8());
            if (at < previous)
                return false;
            previous = at;
        }
        return true;
    }());

    // Copied and exported with its header, a date written as a date.
    std::vector<CsvWriter::Column> shown;
    for (int column = 0; column < model.columnCount(); ++column)
        shown.push_back(
            { column, model.headerData(column, Qt::Horizontal).toString(), model.columnKind(column) });
    int last = model.rowCount() - 1; // a dated row, after the sort
    const RowCopy::Copied copied = RowCopy::copy(model, { last }, shown, true);
    QVERIFY2(copied.text.section(u'\t', 1, 1) == u"DSN Date"_s, qPrintable(copied.text));
    QVERIFY(copied.text.contains(u'\t' + model.row(last).text(1) + u'\t'));
    CsvWriter::Format format;
    format.isoDates = true;
    const QString path = m_dir.filePath(u"added.csv"_s);
    QCOMPARE(int(CsvWriter::write(model.textSnapshot(), shown, path, false, {}, false, format).outcome),
        int(CsvWriter::Outcome::Written));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.first().startsWith("License Key Id,DSN Date,Item Id,"));
    const QByteArray lastDate = iso.text(model.row(last).text(1).toUtf8());
    QVERIFY(lastDate.size() >= 10);
    QVERIFY2(lines.at(last + 1).split(',').at(1) == lastDate, lines.at(last + 1).constData());
}

QTEST_GUILESS_MAIN(TestListColumns)
#include "tst_listcolumns.moc"
