// The CSV fields of an export and the sort keys of a header click, from texts alone.
#include "lists/CsvWriter.h"
#include "lists/ListSort.h"
#include "lists/PackedRow.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each _data slot fills the table for the test slot of the same name, and QTest runs that test
// once per row.
class TestListFormats : public QObject {
    Q_OBJECT

private slots:
    void csvFields_data();
    void csvFields();
    void sortKeys_data();
    void sortKeys();
};

// The cases test two rules. A field is quoted when it holds a comma, a quote, a carriage return or
// a line feed, and its quotes are then doubled. A leading =, +, @ or tab gets an apostrophe in
// front and sets the guarded flag.
void TestListFormats::csvFields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("plain") << u"Anna"_s << QByteArray("Anna") << false;
    QTest::newRow("empty") << QString() << QByteArray() << false;
    QTest::newRow("comma") << u"a,b"_s << QByteArray("\"a,b\"") << false;
    QTest::newRow("quote") << u"say \"x\""_s << QByteArray("\"say \"\"x\"\"\"") << false;
    QTest::newRow("carriage return") << u"a\rb"_s << QByteArray("\"a\rb\"") << false;
    QTest::newRow("formula") << u"=1+2"_s << QByteArray("'=1+2") << true;
    QTest::newRow("plus") << u"+49 30 1234"_s << QByteArray("'+49 30 1234") << true;
    QTest::newRow("at") << u"@SUM(A1)"_s << QByteArray("'@SUM(A1)") << true;
    // A minus is guarded only when it starts a formula: "-2+3" is guarded, while the plain number
    // "-12.50" stays as it is.
    QTest::newRow("minus formula") << u"-2+3"_s << QByteArray("'-2+3") << true;
    QTest::newRow("negative number") << u"-12.50"_s << QByteArray("-12.50") << false;
    // The guard comes before the quoting: the apostrophe lands inside the quotes, as "'=A1,B1"
    // quoted.
    QTest::newRow("formula with comma") << u"=A1,B1"_s << QByteArray("\"'=A1,B1\"") << true;
    // The expected field is the value's UTF-8 bytes, unchanged, because the test passes
    // value.toUtf8().
    QTest::newRow("non-Latin-1") << u"Łódź"_s << QByteArray("\xc5\x81\xc3\xb3\x64\xc5\xba") << false;
    // A formula behind a tab or a line break, and a value starting with a tab or a carriage return.
    QTest::newRow("tab, then a formula") << u"\t=1+2"_s << QByteArray("'\t=1+2") << true;
    // The formula behind the carriage return is guarded, and the carriage return also forces
    // quotes around the whole guarded field.
    QTest::newRow("carriage return, then at") << u"\r@SUM(A1)"_s << QByteArray("\"'\r@SUM(A1)\"") << true;
    QTest::newRow("line feed, then minus") << u"\n-2+3"_s << QByteArray("\"'\n-2+3\"") << true;
    // A leading tab is guarded even before plain text.
    QTest::newRow("tab, then text") << u"\tnote"_s << QByteArray("'\tnote") << true;
    // A leading line feed before plain text is only quoted, unlike a leading tab, and guarded
    // stays false.
    QTest::newRow("line feed, then text") << u"\nnote"_s << QByteArray("\"\nnote\"") << false;
}

void TestListFormats::csvFields()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, field);
    QFETCH(bool, guarded);
    // wasGuarded starts as the opposite of the expected flag, so the second comparison fails
    // unless field() writes the flag.
    bool wasGuarded = !guarded;
    QCOMPARE(CsvWriter::field(value.toUtf8(), &wasGuarded), field);
    QCOMPARE(wasGuarded, guarded);
}

void TestListFormats::sortKeys_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ascending");
    // The sort compares numerically, so "9" comes before "10", and the empty text sorts first in
    // ascending order.
    QTest::newRow("numbers") << QStringList { u"10"_s, u"9"_s, QString(), u"-1"_s, u"2.5"_s }
                             << QStringList { QString(), u"-1"_s, u"2.5"_s, u"9"_s, u"10"_s };
    // Four-digit years, a century apart too; times of the same day by their hour, PM after AM.
    QTest::newRow("dates") << QStringList { u"12/31/2069 11:00:00 PM"_s, u"1/2/1999"_s,
        u"12/31/2069 1:00:00 AM"_s, u"3/4/2005"_s, u"12/31/2069 12:30:00 PM"_s, u"1/2/1901"_s }
                           << QStringList { u"1/2/1901"_s, u"1/2/1999"_s, u"3/4/2005"_s,
                                  u"12/31/2069 1:00:00 AM"_s, u"12/31/2069 12:30:00 PM"_s,
                                  u"12/31/2069 11:00:00 PM"_s };
    // The sort ignores case: "alpha" comes before "Beta", which comes before "Zeta".
    QTest::newRow("text") << QStringList { u"Zeta"_s, u"alpha"_s, QString(), u"Beta"_s }
                          << QStringList { QString(), u"alpha"_s, u"Beta"_s, u"Zeta"_s };
    // One non-number makes the column sort as text: "10" < "9" < "n/a", which is the input order
    // itself.
    QTest::newRow("numbers and a word")
        << QStringList { u"10"_s, u"9"_s, u"n/a"_s } << QStringList { u"10"_s, u"9"_s, u"n/a"_s };
}

void TestListFormats::sortKeys()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    // The fixed US locale lets the dates row be read month first with AM/PM, whatever the
    // machine's locale.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    std::vector<QByteArray> packed;
    for (const QString& text : texts)
        packed.push_back(PackedRow::pack({ u"x"_s, text }));
    // The views point into packed, which is complete and unchanged from here on, so they stay
    // valid.
    const std::vector<QByteArrayView> rows(packed.begin(), packed.end());
    const auto sorted = [&](Qt::SortOrder direction) {
        QStringList result;
        // order() returns row indexes, which are also positions in texts.
        for (int row : ListSort::order(rows, 1, direction, locale))
            result << texts.at(row);
        return result;
    };
    QCOMPARE(sorted(Qt::AscendingOrder), ascending);
    // Descending must be the exact reverse of ascending, so the empty text comes last.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(sorted(Qt::DescendingOrder), descending);
}

QTEST_GUILESS_MAIN(TestListFormats)
#include "tst_listformats.moc"
