// Copying rows to the clipboard's two formats and finding text in a list, from texts alone.
#include "lists/CheckableRowModel.h"
#include "lists/CsvWriter.h"
#include "lists/ListFind.h"
#include "lists/PackedRow.h"
#include "lists/RowCopy.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRowCopyFind : public QObject {
    Q_OBJECT

private slots:
    void copyMatchesTheExport();
    void copyKeepsColumnsInPlace();
    void find_data();
    void find();
    void findInALongListKeepsTheOrder();
    void findStops();

private:
    // Fills a model with one packed row per string list.
    static void fill(CheckableRowModel& model, const QList<QStringList>& rows);
};

void TestRowCopyFind::fill(CheckableRowModel& model, const QList<QStringList>& rows)
{
    RowBatch batch;
    qint64 key = 1;
    for (const QStringList& row : rows)
        batch.add(PackedRow::pack(row), QVariant(key++));
    model.setRows(std::move(batch));
}

void TestRowCopyFind::copyMatchesTheExport()
{
    // The copied rows hold what the CSV export of the same rows and columns holds.
    CheckableRowModel model({ u"Id"_s, u"Name"_s, u"Serial"_s });
    fill(model,
        { { u"1"_s, u"Anna, Ltd."_s, u"A1B2"_s }, { u"2"_s, u"Łódź \"Nord\""_s, u"C3D4"_s },
            { u"3"_s, u"<b>&</b>"_s, u"E5F6"_s } });
    model.setChecked(0, true);
    model.setChecked(2, true);
    // Each column pairs a source field index with its header. Their order here puts Serial first,
    // and Id is left out.
    const std::vector<CsvWriter::Column> columns { { 2, u"Serial"_s }, { 1, u"Name"_s } }; // moved, Id hidden

    // Rows 0 and 2 are copied with a header line. The text form is tab- and '\n'-separated, and
    // the HTML form escapes <, > and &.
    const RowCopy::Copied copied = RowCopy::copy(model, { 0, 2 }, columns, true);
    QCOMPARE(copied.text, u"Serial\tName\nA1B2\tAnna, Ltd.\nE5F6\t<b>&</b>\n"_s);
    QCOMPARE(copied.html,
        u"<table>\n<tr><th>Serial</th><th>Name</th></tr>\n<tr><td>A1B2</td><td>Anna, Ltd.</td></tr>\n"
        u"<tr><td>E5F6</td><td>&lt;b&gt;&amp;&lt;/b&gt;</td></tr>\n</table>\n"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"rows.csv"_s);
    // Only the checked rows 0 and 2 reach the file. The CSV uses "\r\n", quotes "Anna, Ltd." and
    // leaves the markup unescaped.
    QCOMPARE(CsvWriter::write(model.textSnapshot(), columns, path, true).rows, 2);
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csv.readAll()), u"Serial,Name\r\nA1B2,\"Anna, Ltd.\"\r\nE5F6,<b>&</b>\r\n"_s);

    // Without the header flag only row 1 is copied, and its quotes stay single in the text form.
    QCOMPARE(RowCopy::copy(model, { 1 }, columns, false).text, u"C3D4\tŁódź \"Nord\"\n"_s);
}

void TestRowCopyFind::copyKeepsColumnsInPlace()
{
    CheckableRowModel model({ u"A"_s, u"B"_s });
    // One field holds a tab, the other a "\r\n" line break.
    fill(model, { { u"one\ttwo"_s, u"line\r\nbreak"_s } });
    const RowCopy::Copied copied = RowCopy::copy(model, { 0 }, { { 0, u"A"_s }, { 1, u"B"_s } }, false);
    // The tab becomes one space and "\r\n" two spaces, so each row stays one line and each field
    // keeps its column.
    QCOMPARE(copied.text, u"one two\tline  break\n"_s);
}

void TestRowCopyFind::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");

    const QList<int> all { 0, 1, 2 };
    QTest::newRow("first row") << u"a1b2"_s << all << QList<int> { 0 };
    QTest::newRow("last row") << u"Z9Y8"_s << all << QList<int> { 3 };
    // The search ignores case: "gmbh" finds "Nord GmbH" in row 1 and "Süd GMBH" in row 3.
    QTest::newRow("several rows, any case") << u"gmbh"_s << all << QList<int> { 1, 3 };
    // Case folding reaches beyond ASCII: "ÖSTER" finds "Österreich AG".
    QTest::newRow("non-ASCII, any case") << u"ÖSTER"_s << all << QList<int> { 2 };
    QTest::newRow("no match") << u"nothing"_s << all << QList<int> {};
    // "A1B2" sits in the Serial column, which is not searched here.
    QTest::newRow("hidden column") << u"a1b2"_s << QList<int> { 0, 1 } << QList<int> {};
    // "42" appears only in the Id field of row 1.
    QTest::newRow("number in a shown column") << u"42"_s << QList<int> { 0 } << QList<int> { 1 };
    // An empty text finds no rows.
    QTest::newRow("no text") << QString() << all << QList<int> {};
}

void TestRowCopyFind::find()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);

    CheckableRowModel model({ u"Id"_s, u"Name"_s, u"Serial"_s });
    fill(model,
        { { u"1"_s, u"Anna Ltd."_s, u"A1B2"_s }, { u"42"_s, u"Nord GmbH"_s, u"C3D4"_s },
            { u"3"_s, u"Österreich AG"_s, u"E5F6"_s }, { u"4"_s, u"Süd GMBH"_s, u"Z9Y8"_s } });
    const std::vector<int> shown(columns.begin(), columns.end());
    const std::vector<int> found = ListFind::rows(model.textSnapshot(), shown, text);
    QCOMPARE(QList<int>(found.begin(), found.end()), rows);
}

// A long list is searched in parts at once: every find comes once, in the rows' order, whatever part
// of the list it lies in, the parts' edges included.
void TestRowCopyFind::findInALongListKeepsTheOrder()
{
    constexpr int Rows = 250000;
    CheckableRowModel model({ u"Id"_s, u"Serial"_s });
    QList<QStringList> rows;
    QList<int> expected;
    for (int i = 0; i < Rows; ++i) {
        // Every 997th row, and the first and last rows of any split into up to eight parts.
        const bool edge = i == 0 || i == Rows - 1 || (i * 8) % Rows == 0 || ((i + 1) * 8) % Rows == 0;
        const bool holds = i % 997 == 0 || edge;
        // Only the Serial field holds "ab-"; the others hold "xy-". The Id column is not searched.
        rows << QStringList { QString::number(i), holds ? u"ab-Ünïcode-%1"_s.arg(i) : u"xy-%1"_s.arg(i) };
        if (holds)
            expected << i;
    }
    fill(model, rows);
    // Both an ASCII text and a mixed-case non-ASCII text must find the very same rows in the same
    // order.
    for (const QString& text : { u"AB-"_s, u"üNÏ"_s }) { // the ASCII way and the other one
        const std::vector<int> found = ListFind::rows(model.textSnapshot(), { 1 }, text);
        QCOMPARE(QList<int>(found.begin(), found.end()), expected);
    }
}

void TestRowCopyFind::findStops()
{
    CheckableRowModel model({ u"A"_s });
    QList<QStringList> rows;
    for (int i = 0; i < 10000; ++i)
        rows << QStringList { u"x"_s };
    fill(model, rows);
    // Because the stop flag is already set, the search returns no rows even though every row holds
    // "x".
    const std::atomic<bool> stop { true };
    QVERIFY(ListFind::rows(model.textSnapshot(), { 0 }, u"x"_s, &stop).empty());
}

QTEST_GUILESS_MAIN(TestRowCopyFind)
#include "tst_rowcopyfind.moc"
