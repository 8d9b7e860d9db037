// The files of Export List: CSV in its layouts, and Excel workbooks read back cell by cell.
#include "lists/CheckableRowModel.h"
#include "lists/CsvWriter.h"
#include "lists/ListRows.h"
#include "lists/PackedRow.h"
#include "lists/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using Kind = CheckableRowModel::ColumnKind;

// Writes small models through CsvWriter and XlsxWriter and reads each file back; every test puts
// its files in the one temporary folder m_dir, which goes with the test object.
class TestExportFiles : public QObject {
    Q_OBJECT

private slots:
    void csvLayouts_data();
    void csvLayouts();
    void xlsxHoldsNumbersAndDates_data();
    void xlsxHoldsNumbersAndDates();
    void keptValuesAreWrittenAsNumbers();
    void xlsxCancelledOrFailedKeepsTheEarlierFile();
    void xlsxRefusesMoreRowsThanASheetHolds();

private:
    // Packs each list of texts into one row and gives the rows the keys 1, 2, 3 and on in list
    // order; a row may carry more cells than the model has headers, as a kept value beside an
    // amount.
    static void fill(CheckableRowModel& model, const QList<QStringList>& rows);
    // A part of the workbook, unzipped.
    static QByteArray part(const QString& path, const QString& name);
    // Shared by every test function, so each uses its own file name; kept.csv is written over on
    // each pass of its loop.
    QTemporaryDir m_dir;
};

void TestExportFiles::fill(CheckableRowModel& model, const QList<QStringList>& rows)
{
    RowBatch batch;
    qint64 key = 1;
    for (const QStringList& row : rows)
        batch.add(PackedRow::pack(row), QVariant(key++));
    model.setRows(std::move(batch));
}

QByteArray TestExportFiles::part(const QString& path, const QString& name)
{
    // Runs the unzip program from the PATH with -p, which prints the one named member of the
    // archive to standard output.
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, path, name });
    // A timeout of 30 seconds or a non-zero exit gives an empty array, which the callers test for
    // before they parse.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

void TestExportFiles::csvLayouts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<bool>("iso");
    QTest::addColumn<QByteArray>("expected");
    // The dates column shows the locale's texts; ISO turns them into YYYY-MM-DD whatever the locale.
    const QByteArray us = "Id,Name,When,Total\r\n7,\"Anna; Ltd, Inc\",3/4/2026 1:45:07 PM,622.50\r\n"
                          "8,Łódź,12/31/2099,'=1+2\r\n9,,,\r\n";
    // The same three rows in every layout: a name holding both separators, a non-ASCII name, a
    // value that starts with '=' and a row empty past its id.
    QTest::newRow("comma, as shown") << u"en_US"_s << ',' << false << false << us;
    QTest::newRow("semicolon with byte order mark")
        << u"de_DE"_s << ';' << true << false
        << QByteArray("\xEF\xBB\xBFId;Name;When;Total\r\n7;\"Anna; Ltd, Inc\";04.03.2026 13:45:07;622.50\r\n"
                      "8;Łódź;31.12.2099;'=1+2\r\n9;;;\r\n");
    QTest::newRow("tab, ISO dates")
        << u"ko_KR"_s << '\t' << false << true
        << QByteArray("Id\tName\tWhen\tTotal\r\n7\tAnna; Ltd, Inc\t2026-03-04 13:45:07\t622.50\r\n"
                      "8\tŁódź\t2099-12-31\t'=1+2\r\n9\t\t\t\r\n");
}

void TestExportFiles::csvLayouts()
{
    QFETCH(QString, locale);
    QFETCH(char, separator);
    QFETCH(bool, bom);
    QFETCH(bool, iso);
    QFETCH(QByteArray, expected);
    // DateTexts gives the date as the locale shows it; the time 00:00 gives the date alone, as in
    // 12/31/2099 in the expected rows.
    const QLocale l(locale);
    ListRows::DateTexts dates(l);
    CheckableRowModel model({ u"Id"_s, u"Name"_s, u"When"_s, u"Total"_s });
    fill(model,
        { { u"7"_s, u"Anna; Ltd, Inc"_s, dates.text(QDateTime(QDate(2026, 3, 4), QTime(13, 45, 7))),
              u"622.50"_s },
            { u"8"_s, u"Łódź"_s, dates.text(QDateTime(QDate(2099, 12, 31), QTime(0, 0))), u"=1+2"_s },
            { u"9"_s, QString(), QString(), QString() } });
    const std::vector<CsvWriter::Column> columns { { 0, u"Id"_s, Kind::Number }, { 1, u"Name"_s, Kind::Text },
        { 2, u"When"_s, Kind::Date }, { 3, u"Total"_s, Kind::Number } };
    const QString path = m_dir.filePath(u"layout.csv"_s);
    CsvWriter::Format format;
    format.separator = separator;
    format.byteOrderMark = bom;
    format.isoDates = iso;
    format.locale = l;
    // The fourth argument false writes every row, checked or not, so all three rows are counted.
    const CsvWriter::Result result
        = CsvWriter::write(model.textSnapshot(), columns, path, false, {}, false, format);
    QCOMPARE(int(result.outcome), int(CsvWriter::Outcome::Written));
    // Counts data rows only; the header line is not among them.
    QCOMPARE(result.rows, 3);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Here the narrow no-break space (U+202F) is made a plain space on both sides before the texts
    // are compared.
    if (locale == u"en_US"_s) // the time's own blank differs between ICU versions
        QCOMPARE(QString::fromUtf8(written).replace(QChar(0x202F), u' '), QString::fromUtf8(expected));
    else
        QCOMPARE(written, expected);
}

void TestExportFiles::xlsxHoldsNumbersAndDates_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : { "en_US", "de_DE", "ko_KR" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestExportFiles::xlsxHoldsNumbersAndDates()
{
    QFETCH(QString, locale);
    const QLocale l(locale);
    ListRows::DateTexts dates(l);
    CheckableRowModel model({ u"Id"_s, u"Code"_s, u"Total"_s, u"When"_s, u"Name"_s });
    fill(model,
        { { u"17"_s, u"007"_s, u"622.50"_s, dates.text(QDateTime(QDate(2026, 3, 4), QTime(13, 45, 6))),
              u"=cmd"_s },
            { u"-3"_s, u"12345678901234567890"_s, u"0.125"_s,
                dates.text(QDateTime(QDate(2099, 12, 31), QTime(0, 0))), u"Łódź 東京"_s },
            { u"4"_s, u"x"_s, QString(), QString(), u"unchecked"_s } });
    // Only rows 0 and 1 are checked; row 2 ("unchecked") must not reach the sheet.
    model.setChecked(0, true);
    model.setChecked(1, true);
    // The order given here, not the model's, sets the sheet's columns: A Name, B Id, C Code, D
    // Total, E When.
    const std::vector<CsvWriter::Column> columns { { 4, u"Name"_s, Kind::Text }, { 0, u"Id"_s, Kind::Number },
        { 1, u"Code"_s, Kind::Number }, { 2, u"Total"_s, Kind::Number }, { 3, u"When"_s, Kind::Date } };
    const QString path = m_dir.filePath(u"cells-%1.xlsx"_s.arg(locale));
    const CsvWriter::Result result
        = XlsxWriter::write(model.textSnapshot(), columns, path, true, {}, false, { u"Key: Console?"_s, l });
    QCOMPARE(int(result.outcome), int(CsvWriter::Outcome::Written));
    QCOMPARE(result.rows, 2);
    // Only "=cmd" needs the leading quote; the unchecked row is not written, so it adds nothing.
    QCOMPARE(result.guarded, 1);

    // The number formats by style index, from the workbook's styles.
    const QByteArray styles = part(path, u"xl/styles.xml"_s);
    QVERIFY2(!styles.isEmpty(), "unzip could not read the workbook");
    // Id 0 is General without any numFmt element; other ids not declared in the file map to an
    // empty text.
    QHash<QString, QString> formats { { u"0"_s, u"General"_s } };
    // Position i holds the format of the i-th xf in cellXfs, which is what a cell's s attribute
    // points at.
    QList<QString> styleFormats;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    // Ends on a parse error as well as at the end, so a damaged part leaves the lists short and
    // the cell checks fail.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"numFmt")
            formats.insert(xml.attributes().value(u"numFmtId"_s).toString(),
                xml.attributes().value(u"formatCode"_s).toString());
        else if (xml.isStartElement() && xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
            styleFormats.append(formats.value(xml.attributes().value(u"numFmtId"_s).toString()));
    }

    // Each cell: its type, its number format and its value or text.
    struct Cell {
        QString type, format, value;
    };
    // Keyed by the cell reference, such as "B2"; a row that is not written has no entries.
    QHash<QString, Cell> cells;
    const QByteArray sheet = part(path, u"xl/worksheets/sheet1.xml"_s);
    QXmlStreamReader cellsXml(sheet);
    QString ref;
    while (cellsXml.readNext() != QXmlStreamReader::Invalid && !cellsXml.atEnd()) {
        if (cellsXml.isStartElement() && cellsXml.name() == u"c") {
            ref = cellsXml.attributes().value(u"r"_s).toString();
            cells[ref].type = cellsXml.attributes().value(u"t"_s).toString();
            // A cell without s reads as index 0; an index past the list falls back to General.
            cells[ref].format = styleFormats.value(cellsXml.attributes().value(u"s"_s).toInt(), u"General"_s);
        } else if (cellsXml.isStartElement() && (cellsXml.name() == u"v" || cellsXml.name() == u"t")) {
            // Appends, so the text of several runs in one cell joins into one value.
            cells[ref].value += cellsXml.readElementText();
        }
    }
    QVERIFY2(!cellsXml.hasError(), qPrintable(cellsXml.errorString()));

    // Accepts inline strings, shared strings and formula strings alike.
    const auto text = [&](const QString& at, const QString& expected) {
        QVERIFY2(cells.contains(at), qPrintable(at));
        QVERIFY2(cells[at].type == u"inlineStr" || cells[at].type == u"s" || cells[at].type == u"str",
            qPrintable(at));
        QCOMPARE(cells[at].value, expected);
    };
    // A number cell has no t attribute or t="n".
    const auto number = [&](const QString& at, double expected, const QString& format) {
        QVERIFY2(cells.contains(at), qPrintable(at));
        QVERIFY2(cells[at].type.isEmpty() || cells[at].type == u"n", qPrintable(at + u' ' + cells[at].type));
        QCOMPARE(cells[at].value.toDouble(), expected);
        QCOMPARE(cells[at].format, format);
    };
    text(u"A1"_s, u"Name"_s);
    text(u"E1"_s, u"When"_s);
    // The leading quote keeps a spreadsheet from treating the text as a formula.
    text(u"A2"_s, u"'=cmd"_s); // guarded as in the CSV
    number(u"B2"_s, 17, u"General"_s);
    // "007" sits in a Number column yet is written as text, since as a number it would lose its
    // zeros.
    text(u"C2"_s, u"007"_s); // an id with a leading zero stays as shown
    // 622.50 keeps two decimals under 0.00, while 0.125 in the row below stays General.
    number(u"D2"_s, 622.5, u"0.00"_s);
    // The sheet counts days from 1899-12-30; 13:45:06 adds 49506 / 86400, about 0.573, of a day.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 4));
    number(u"E2"_s, day + (13 * 3600 + 45 * 60 + 6) / 86400.0, u"yyyy-mm-dd hh:mm:ss"_s);
    text(u"A3"_s, u"Łódź 東京"_s);
    number(u"B3"_s, -3, u"General"_s);
    // Twenty digits are more than a double holds exactly, so the writer leaves them as text.
    text(u"C3"_s, u"12345678901234567890"_s); // more digits than a cell's number keeps
    number(u"D3"_s, 0.125, u"General"_s);
    // A time of midnight gives a whole day number and a date-only format.
    number(u"E3"_s, QDate(1899, 12, 30).daysTo(QDate(2099, 12, 31)), u"yyyy-mm-dd"_s);
    // Row 4 would hold the third row, which is not checked.
    QVERIFY(!cells.contains(u"A4"_s)); // not checked

    // The sheet is named after the list, without the characters a sheet name may not hold.
    QVERIFY(part(path, u"xl/workbook.xml"_s).contains("name=\"Key  Console\""));
}

// An amount shown in a user's form keeps its value beside the text: the workbook writes that value as
// a number, and so does a CSV in the plain forms; a CSV as shown writes the text.
void TestExportFiles::keptValuesAreWrittenAsNumbers()
{
    // describe marks Total as an Amount, so each row has a third cell holding the value kept
    // beside the shown "1.234,50".
    CheckableRowModel model({});
    model.describe({ { u"Name"_s }, { u"Total"_s, ListColumns::Kind::Amount } });
    // The row's cells are Name, the text as shown, then the kept value.
    fill(model, { { u"a"_s, u"1.234,50"_s, u"1234.50"_s } });
    const std::vector<CsvWriter::Column> columns { { 0, u"Name"_s, Kind::Text },
        { 1, u"Total"_s, Kind::Number } };
    const QString book = m_dir.filePath(u"kept.xlsx"_s);
    // The workbook takes the kept 1234.50 and writes it as the number 1234.5.
    QCOMPARE(int(XlsxWriter::write(model.textSnapshot(), columns, book, false).outcome),
        int(CsvWriter::Outcome::Written));
    QVERIFY2(part(book, u"xl/worksheets/sheet1.xml"_s).contains("<v>1234.5</v>"),
        part(book, u"xl/worksheets/sheet1.xml"_s).constData());
    // isoDates true is the plain form and writes the kept value; false writes the text as shown.
    for (const bool plain : { true, false }) {
        CsvWriter::Format format;
        format.separator = ';';
        format.isoDates = plain;
        const QString path = m_dir.filePath(u"kept.csv"_s);
        QCOMPARE(int(CsvWriter::write(model.textSnapshot(), columns, path, false, {}, false, format).outcome),
            int(CsvWriter::Outcome::Written));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
            plain ? QByteArray("Name;Total\r\na;1234.50\r\n") : QByteArray("Name;Total\r\na;1.234,50\r\n"));
    }
}

// Neither a cancelled write nor a failed one may touch a file already at the path or leave
// anything beside it.
void TestExportFiles::xlsxCancelledOrFailedKeepsTheEarlierFile()
{
    CheckableRowModel model({ u"Name"_s });
    fill(model, { { u"a"_s }, { u"b"_s } });
    QDir folder(m_dir.path());
    QVERIFY(folder.mkpath(u"kept"_s) && folder.cd(u"kept"_s));
    const QString path = folder.filePath(u"earlier.xlsx"_s);
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // A column given only a source and a header.
    const std::vector<CsvWriter::Column> columns { { 0, u"Name"_s } };
    CsvWriter::Result result
        = XlsxWriter::write(model.textSnapshot(), columns, path, false, [](qint64, qint64) { return false; });
    QCOMPARE(int(result.outcome), int(CsvWriter::Outcome::Cancelled));
    // The folder "missing" does not exist, so opening the file fails and the result carries an
    // error text.
    result = XlsxWriter::write(model.textSnapshot(), columns, m_dir.filePath(u"missing/list.xlsx"_s), false);
    QCOMPARE(int(result.outcome), int(CsvWriter::Outcome::Failed));
    QVERIFY(!result.error.isEmpty());
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // Hidden files count too, so a temporary file left by the cancelled write would show here.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList { u"earlier.xlsx"_s });
}

void TestExportFiles::xlsxRefusesMoreRowsThanASheetHolds()
{
    CheckableRowModel model({ u"Name"_s });
    RowBatch batch;
    const QByteArray packed = PackedRow::pack({ u"x"_s });
    // Keys 0 to MaxRows inclusive make MaxRows + 1 rows, one more than a sheet takes.
    for (qint64 key = 0; key <= XlsxWriter::MaxRows; ++key)
        batch.add(packed, QVariant(key));
    model.setRows(std::move(batch));
    const QString path = m_dir.filePath(u"too-long.xlsx"_s);
    const CsvWriter::Result result
        = XlsxWriter::write(model.textSnapshot(), { { 0, u"Name"_s } }, path, false);
    QCOMPARE(int(result.outcome), int(CsvWriter::Outcome::Failed));
    // The error points the user at CSV, which has no such limit.
    QVERIFY2(result.error.contains(u"CSV"_s), qPrintable(result.error));
    // The refusal comes before any file is made at the path.
    QVERIFY(!QFile::exists(path));
}

// Runs the tests with a core application only; none of them needs a widget.
QTEST_GUILESS_MAIN(TestExportFiles)
#include "tst_exportfiles.moc"
