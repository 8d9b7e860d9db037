/*
 * Checks the texts a list shows for dates, plain values and money. In each locale a date-time is
 * written as the locale's day format, plus its long time format with the time-zone letter removed,
 * unless the time is midnight. ListDates::Reader must read that text back to the same Julian day
 * and seconds. displayText turns null into an empty text and numbers into plain digits, and money
 * gives one decimal form to null, texts, doubles and integers.
 */
#include "lists/ListDates.h"
#include "lists/ListRows.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestListRows : public QObject {
    Q_OBJECT

private slots:
    void datesReadAsTheLocaleWritesThem_data();
    void datesReadAsTheLocaleWritesThem();
    void valueRules();
    void moneyHasOneForm_data();
    void moneyHasOneForm();
};

void TestListRows::datesReadAsTheLocaleWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    // These locales differ in field order, separators, AM/PM marks and script, and "C" is included
    // too.
    for (const char* name : { "en_US", "de_DE", "fr_FR", "ja_JP", "ko_KR", "ar_EG", "C" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestListRows::datesReadAsTheLocaleWritesThem()
{
    QFETCH(QString, locale);
    const QLocale l(locale);
    ListRows::DateTexts texts(l);
    const QString day = ListDates::dayFormat(l);
    // A four-digit year lets the texts of 1900 and 2099 read back to their own century.
    QVERIFY(day.contains(u"yyyy"_s));
    // In a Qt time format 't' is the time zone; it is removed and the leftover space trimmed, so
    // the expected text carries no zone.
    const QString time = QString(l.timeFormat(QLocale::LongFormat)).remove(u't').trimmed();
    for (const QTime& t :
        { QTime(0, 0, 1), QTime(9, 5, 7), QTime(12, 0), QTime(12, 30, 59), QTime(23, 59, 59) }) {
        const QDateTime at(QDate(2026, 3, 4), t);
        QCOMPARE(texts.text(at), l.toString(at.date(), day) + u' ' + l.toString(t, time));
    }
    // At midnight only the day is written, with no time.
    QCOMPARE(texts.text(QDateTime(QDate(2026, 3, 4), QTime(0, 0))), l.toString(QDate(2026, 3, 4), day));

    // What a list shows reads back as the very instant, a century apart too.
    ListDates::Reader reader(l);
    for (const QDateTime& at :
        { QDateTime(QDate(1900, 1, 2), QTime(0, 0)), QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40)),
            QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2099, 12, 31), QTime(0, 0)),
            QDateTime(QDate(2026, 3, 4), QTime(12, 0, 1)) }) {
        const QByteArray text = texts.text(at).toUtf8();
        ListDates::Reader::Reading reading;
        // On failure the message shows the text that could not be read.
        QVERIFY2(reader.read(text, &reading), text.constData());
        QCOMPARE(QDate::fromJulianDay(reading.julianDay), at.date());
        // reading.seconds counts from midnight.
        QCOMPARE(QTime(0, 0).addSecs(reading.seconds), at.time());
        // hasTime is false exactly at midnight, as with 1900-01-02 00:00.
        QCOMPARE(reading.hasTime, at.time() != QTime(0, 0));
    }
    ListDates::Reader::Reading reading;
    QVERIFY(!reader.read("not a date", &reading));
}

void TestListRows::valueRules()
{
    QCOMPARE(ListRows::displayText(QVariant()), QString());
    QCOMPARE(ListRows::displayText(QVariant(qlonglong(-42))), u"-42"_s);
    QCOMPARE(ListRows::displayText(QVariant(9.5)), u"9.5"_s);
}

void TestListRows::moneyHasOneForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("NULL") << QVariant() << u"0.00"_s;
    QTest::newRow("empty text") << QVariant(u""_s) << u"0.00"_s;
    QTest::newRow("exact decimal as text") << QVariant(u"622.00"_s) << u"622.00"_s;
    QTest::newRow("integer as text") << QVariant(u"0"_s) << u"0.00"_s;
    QTest::newRow("one decimal as text") << QVariant(u"9.5"_s) << u"9.50"_s;
    QTest::newRow("four decimals kept") << QVariant(u"1.2345"_s) << u"1.2345"_s;
    QTest::newRow("trailing zeros beyond two go") << QVariant(u"3.1000"_s) << u"3.10"_s;
    QTest::newRow("leading point") << QVariant(u".5"_s) << u"0.50"_s;
    QTest::newRow("negative") << QVariant(u"-7.5"_s) << u"-7.50"_s;
    QTest::newRow("large exact decimal") << QVariant(u"12345678901234567.89"_s) << u"12345678901234567.89"_s;
    QTest::newRow("double") << QVariant(622.0) << u"622.00"_s;
    QTest::newRow("double with a fraction") << QVariant(49.76) << u"49.76"_s;
    QTest::newRow("double sum") << QVariant(0.1 + 0.2) << u"0.30"_s;
    QTest::newRow("small double") << QVariant(0.00001) << u"0.00001"_s;
    QTest::newRow("integer") << QVariant(qlonglong(17)) << u"17.00"_s;
    QTest::newRow("no number") << QVariant(u"n/a"_s) << u"n/a"_s;
}

void TestListRows::moneyHasOneForm()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ListRows::money(value), text);
}

// QTEST_APPLESS_MAIN creates no application object, so these checks need none.
QTEST_APPLESS_MAIN(TestListRows)
#include "tst_listrows.moc"
