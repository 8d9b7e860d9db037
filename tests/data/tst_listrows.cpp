/*
 * Checks ListRows' text helpers. DateTexts should write a date-time as the locale's short date
 * plus its long time format with the zone letters removed, and write the date alone at exact
 * midnight. displayText and money should turn null, integer, floating and text values into the
 * strings shown.
 */
#include "data/ListRows.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestListRows : public QObject {
    Q_OBJECT

private slots:
    void datesReadAsTheLocaleWritesThem_data();
    void datesReadAsTheLocaleWritesThem();
    void valueRules();
};

void TestListRows::datesReadAsTheLocaleWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : { "en_US", "de_DE", "fr_FR", "ja_JP", "ko_KR", "ar_EG", "C" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestListRows::datesReadAsTheLocaleWritesThem()
{
    QFETCH(QString, locale);
    const QLocale l(locale);
    ListRows::DateTexts texts(l);
    // Removing every 't' drops the time-zone part of the long format, and trimmed() removes the
    // space left behind, so a format such as "h:mm:ss AP t" becomes "h:mm:ss AP".
    const QString time = QString(l.timeFormat(QLocale::LongFormat)).remove(u't').trimmed();
    // One second past midnight must still show a time, and 9:05:07 checks that single-digit parts
    // are padded the way the locale pads them.
    for (const QTime& t : { QTime(0, 0, 1), QTime(9, 5, 7), QTime(12, 0), QTime(12, 30, 59), QTime(23, 59, 59) }) {
        const QDateTime at(QDate(2026, 3, 4), t);
        QCOMPARE(texts.text(at), l.toString(at.date(), QLocale::ShortFormat) + u' ' + l.toString(t, time));
    }
    // Only exact midnight drops the time part.
    QCOMPARE(texts.text(QDateTime(QDate(2026, 3, 4), QTime(0, 0))), l.toString(QDate(2026, 3, 4), QLocale::ShortFormat));
}

void TestListRows::valueRules()
{
    QCOMPARE(ListRows::displayText(QVariant()), QString());
    QCOMPARE(ListRows::displayText(QVariant(qlonglong(-42))), u"-42"_s);
    QCOMPARE(ListRows::displayText(QVariant(9.5)), u"9.5"_s);
    // money gives "0" for null and for empty text, and returns other text unchanged, so the
    // trailing zero of "12.50" stays.
    QCOMPARE(ListRows::money(QVariant()), u"0"_s);
    QCOMPARE(ListRows::money(QVariant(u""_s)), u"0"_s);
    QCOMPARE(ListRows::money(QVariant(u"12.50"_s)), u"12.50"_s);
}

QTEST_APPLESS_MAIN(TestListRows)
#include "tst_listrows.moc"
