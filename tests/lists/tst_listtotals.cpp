// The totals of a list's status line: exact decimal sums and counts per value.
#include "lists/CheckableRowModel.h"
#include "lists/ListTotals.h"
#include "lists/PackedRow.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestListTotals : public QObject {
    Q_OBJECT

private slots:
    void decimalSums_data();
    void decimalSums();
    void sumsAndCountsOfRows();
    void longListsAddUpInParts();
    void amountsAreReadFromTheirKeptValues();
};

void TestListTotals::decimalSums_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<int>("refused");

    QTest::newRow("cents") << QStringList { u"622.00"_s, u"49.76"_s, u"9.50"_s } << u"681.26"_s << 0;
    // A float would give 0.30000000000000004.
    QTest::newRow("no binary fractions") << QStringList { u"0.10"_s, u"0.20"_s } << u"0.30"_s << 0;
    QTest::newRow("negative") << QStringList { u"-12.50"_s, u"2.25"_s } << u"-10.25"_s << 0;
    QTest::newRow("more decimals are kept") << QStringList { u"1.125"_s, u"2"_s } << u"3.125"_s << 0;
    QTest::newRow("empty counts as nothing") << QStringList { u""_s, u"5.00"_s } << u"5.00"_s << 0;
    QTest::newRow("not a number is refused")
        << QStringList { u"n/a"_s, u"1.5e3"_s, u"7.00"_s } << u"7.00"_s << 2;
    QTest::newRow("beyond a double's digits")
        << QStringList { u"12345678901234567.89"_s, u"0.01"_s } << u"12345678901234567.90"_s << 0;
    QTest::newRow("nothing") << QStringList {} << u"0.00"_s << 0;
}

void TestListTotals::decimalSums()
{
    QFETCH(QStringList, values);
    QFETCH(QString, sum);
    QFETCH(int, refused);
    ListTotals::DecimalSum total;
    int notAdded = 0;
    for (const QString& value : values)
        notAdded += total.add(value.toUtf8()) ? 0 : 1;
    QCOMPARE(total.text(), sum);
    QCOMPARE(notAdded, refused);
}

void TestListTotals::sumsAndCountsOfRows()
{
    CheckableRowModel model({ u"Status"_s, u"Amount"_s });
    RowBatch rows;
    rows.add(PackedRow::pack({ u"Sent"_s, u"10.10"_s }), QVariant(qint64(1)));
    rows.add(PackedRow::pack({ u"Revoked"_s, u"0.20"_s }), QVariant(qint64(2)));
    rows.add(PackedRow::pack({ u"Sent"_s, u"5.00"_s }), QVariant(qint64(3)));
    rows.add(PackedRow::pack({ QString(), u"1.00"_s }), QVariant(qint64(4)));
    model.setRows(std::move(rows));
    model.setChecked(1, true);
    model.setChecked(2, true);
    const CheckableRowModel::TextSnapshot snapshot = model.textSnapshot();
    QCOMPARE(ListTotals::sums(snapshot, { 1 }, false), QStringList { u"16.30"_s });
    QCOMPARE(ListTotals::sums(snapshot, { 1 }, true), QStringList { u"5.20"_s });
    QCOMPARE(ListTotals::counts(snapshot, 0), u"Sent 2, Revoked 1, (none) 1"_s);
}

// A long list is added up in parts on every core: the sums are exact over every part, and the
// values are counted in the order they first appear in the whole list, wherever the parts begin.
void TestListTotals::longListsAddUpInParts()
{
    constexpr int Rows = 300000;
    CheckableRowModel model({ u"Status"_s, u"Amount"_s });
    RowBatch rows;
    for (int i = 0; i < Rows; ++i) {
        // "Late" first shows in the last row; "Early" only in the first and last rows.
        const QString status = i == Rows - 1 ? u"Late"_s
            : i == 0                         ? u"Early"_s
            : i % 3 == 0                     ? u"Sent"_s
                                             : u"Revoked"_s;
        rows.add(PackedRow::pack({ status, i % 2 == 0 ? u"0.01"_s : u"-0.005"_s }), QVariant(qint64(i)));
    }
    model.setRows(std::move(rows));
    model.setChecked(Rows - 1, true);
    const CheckableRowModel::TextSnapshot snapshot = model.textSnapshot();
    // 150,000 times 0.01 and 150,000 times -0.005.
    QCOMPARE(ListTotals::sums(snapshot, { 1 }, false), QStringList { u"750.000"_s });
    QCOMPARE(ListTotals::sums(snapshot, { 1 }, true), QStringList { u"-0.005"_s });
    QCOMPARE(ListTotals::counts(snapshot, 0),
        u"Early 1, Revoked %1, Sent %2, Late 1"_s.arg(QLocale().toString(199999), QLocale().toString(99999)));
}

// An amount shown in a user's form ("1.234,50") keeps its value beside the text: totals and sorts read
// that value, and a row rewritten with its texts alone falls back to them.
void TestListTotals::amountsAreReadFromTheirKeptValues()
{
    CheckableRowModel model({});
    model.describe({ { u"Name"_s }, { u"Amount"_s, ListColumns::Kind::Amount } });
    RowBatch rows;
    rows.add(PackedRow::pack({ u"a"_s, u"1.234,50"_s, u"1234.50"_s }), QVariant(qint64(1)));
    rows.add(PackedRow::pack({ u"b"_s, u"7,50"_s, u"7.50"_s }), QVariant(qint64(2)));
    rows.add(PackedRow::pack({ u"c"_s, u"80.25"_s }), QVariant(qint64(3)));
    model.setRows(std::move(rows));
    QCOMPARE(ListTotals::sums(model.textSnapshot(), { 1 }, false), QStringList { u"1322.25"_s });
    model.sortByColumn(1, Qt::AscendingOrder);
    QTRY_COMPARE(model.tag(0).toLongLong(), 2);
    QCOMPARE(model.tag(1).toLongLong(), 3);
    QCOMPARE(model.tag(2).toLongLong(), 1);
    QCOMPARE(model.row(0).text(1), u"7,50"_s); // shown as it was given
}

QTEST_GUILESS_MAIN(TestListTotals)
#include "tst_listtotals.moc"
