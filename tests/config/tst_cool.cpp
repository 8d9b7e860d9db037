/*
 * Tests the Cool functions in both output forms: Encipher and Decipher give two letters from a to
 * p for each character, and EncipherDecimal and DecipherDecimal give six digits per character,
 * read as three-digit groups from 97 to 112. Vectors read from a fixture file fix the exact
 * output, and seeded random texts check that deciphering undoes enciphering and that the same
 * input always gives the same output. The remaining cases cover short keys, characters beyond
 * Latin-1, wrong keys and malformed cipher text.
 */
#include "config/Cool.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCool : public QObject {
    Q_OBJECT

private slots:
    void vectorsOfAnotherImplementation_data();
    void vectorsOfAnotherImplementation();
    void roundTripOverRandomTexts();
    void textForms_data();
    void textForms();
    void shortKeyIsPaddedWithZeros();
    void charactersOutsideLatin1BecomeQuestionMarks();
    void passwordDoesNotDecipherUnderAnotherKey();
    void malformedDecimalTextDoesNotCrash();
};

void TestCool::vectorsOfAnotherImplementation_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("cipher");

    // Each line that is not blank and not a '#' comment holds four tab-separated fields: form,
    // key, plain and cipher; rows are named by form and a running count, so names stay unique.
    QFile file(QStringLiteral(TESSALY_FIXTURES_DIR "/cipher-vectors.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    int rows = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        QCOMPARE(fields.size(), 4);
        QTest::addRow("%s %d", qPrintable(fields[0]), ++rows)
            << fields[0] << fields[1] << fields[2] << fields[3];
    }
    // At least seven rows are required, so a file that is cut short or empty fails.
    QVERIFY(rows >= 7);
}

void TestCool::vectorsOfAnotherImplementation()
{
    QFETCH(QString, form);
    QFETCH(QString, key);
    QFETCH(QString, plain);
    QFETCH(QString, cipher);

    // The form "letters" selects the letter functions; any other form selects the decimal ones.
    if (form == u"letters") {
        QCOMPARE(Cool::Encipher(plain, key), cipher);
        QCOMPARE(Cool::Decipher(cipher, key), plain);
    } else {
        QCOMPARE(Cool::EncipherDecimal(plain, key), cipher);
        QCOMPARE(Cool::DecipherDecimal(cipher, key), plain);
    }
}

void TestCool::roundTripOverRandomTexts()
{
    // A fixed seed makes every run draw the same texts, so any failure repeats.
    QRandomGenerator random(20261212);
    for (int i = 0; i < 500; ++i) {
        QString key;
        // Keys have 1 to 16 characters, each with a code from 1 to 255; texts have 0 to 59
        // characters with codes from 0 to 255, so empty texts and NUL characters are included.
        const int keyLength = random.bounded(1, 17);
        for (int k = 0; k < keyLength; ++k)
            key.append(QChar(char16_t(random.bounded(1, 256))));
        QString plain;
        const int length = random.bounded(0, 60);
        for (int k = 0; k < length; ++k)
            plain.append(QChar(char16_t(random.bounded(0, 256))));

        const QString letters = Cool::Encipher(plain, key);
        QCOMPARE(Cool::Decipher(letters, key), plain);
        QCOMPARE(Cool::Encipher(plain, key), letters); // no random element
        QCOMPARE(Cool::DecipherDecimal(Cool::EncipherDecimal(plain, key), key), plain);
    }
}

void TestCool::textForms_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("one") << u"x"_s;
    QTest::newRow("latin-1") << u"Ð é ÿ\u0001"_s;
    QTest::newRow("long") << QString(300, u'q');
}

void TestCool::textForms()
{
    QFETCH(QString, plain);
    const QString key = u"secret-key"_s;

    const QString letters = Cool::Encipher(plain, key);
    // "x" gives 2 letters and the 300-character row gives 600.
    QCOMPARE(letters.size(), plain.size() * 2);
    QVERIFY(QRegularExpression(u"^[a-p]*$"_s).match(letters).hasMatch());

    const QString digits = Cool::EncipherDecimal(plain, key);
    // "x" gives six digits, checked as two groups of three.
    QCOMPARE(digits.size(), plain.size() * 6);
    for (qsizetype i = 0; i < digits.size(); i += 3) {
        const int code = digits.mid(i, 3).toInt();
        QVERIFY2(code >= 97 && code <= 112, qPrintable(digits.mid(i, 3)));
    }
}

void TestCool::shortKeyIsPaddedWithZeros()
{
    const QString plain = u"License Administrator"_s;
    // "abc" plus 13 NUL characters is 16 characters long and enciphers exactly like "abc", so a
    // shorter key acts as if padded with zeros to that length.
    QCOMPARE(Cool::Encipher(plain, u"abc"_s), Cool::Encipher(plain, u"abc"_s + QString(13, QChar(0))));
    // A change in one key character changes the output.
    QVERIFY(Cool::Encipher(plain, u"abc"_s) != Cool::Encipher(plain, u"abd"_s));
}

void TestCool::charactersOutsideLatin1BecomeQuestionMarks()
{
    // ř lies outside Latin-1 and enciphers like '?', and deciphering gives back '?' for each such
    // character.
    QCOMPARE(Cool::Encipher(u"Dvořák"_s, u"key"_s), Cool::Encipher(u"Dvo?ák"_s, u"key"_s));
    QCOMPARE(Cool::Decipher(Cool::Encipher(u"Łódź"_s, u"key"_s), u"key"_s), u"?ód?"_s);
}

void TestCool::passwordDoesNotDecipherUnderAnotherKey()
{
    // A password enciphered with itself as the key comes back only under that same key; a
    // difference in case or in one digit gives something else.
    const QString stored = Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s);
    QCOMPARE(Cool::DecipherDecimal(stored, u"Admin#2026"_s), u"Admin#2026"_s);
    QVERIFY(Cool::DecipherDecimal(stored, u"admin#2026"_s) != u"admin#2026"_s);
    QVERIFY(Cool::DecipherDecimal(stored, u"Admin#2027"_s) != u"Admin#2027"_s);
}

void TestCool::malformedDecimalTextDoesNotCrash()
{
    // Odd lengths, non-digits and out-of-range groups decipher to something that matches nothing.
    QVERIFY(Cool::DecipherDecimal(u"10210"_s, u"key"_s).size() == 1);
    QCOMPARE(Cool::DecipherDecimal(u"abcdef999"_s, u"key"_s).size(), 2); // three letters: two pairs
    QCOMPARE(Cool::Decipher(u"abc"_s, u"key"_s).size(), 2);
}

QTEST_APPLESS_MAIN(TestCool)
#include "tst_cool.moc"
