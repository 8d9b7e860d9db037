// Reading and building connection strings: braces, password masking, the SQLite file value.
#include "config/ConnectionString.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

class TestConnectionString : public QObject {
    Q_OBJECT

private slots:
    void quotedValuesReadBack_data();
    void quotedValuesReadBack();
    void withoutKeepsTheOthers();
    void sqliteFileValue_data();
    void sqliteFileValue();
};

void TestConnectionString::quotedValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("braced");
    QTest::newRow("plain") << u"/opt/tessaly/Tessaly.db"_s << false;
    QTest::newRow("letters beyond ASCII") << u"/home/Ünï/Tessaly.db"_s << false;
    // A semicolon, a brace or a trailing blank forces braces; plain paths, even with letters
    // beyond ASCII, stay bare.
    QTest::newRow("semicolon") << u"a;b"_s << true;
    QTest::newRow("braces") << u"{x}}y"_s << true;
    QTest::newRow("blank at the end") << u"secret "_s << true;
}

void TestConnectionString::quotedValuesReadBack()
{
    QFETCH(QString, value);
    QFETCH(bool, braced);
    const QString quoted = ConnectionString::quoted(value);
    QCOMPARE(quoted.startsWith(u'{'), braced);
    // The quoted value is used under two keys, so one string tests value() lookup and password
    // masking, braced or not.
    const QString text = u"Driver=X;Database="_s + quoted + u";Pwd="_s + quoted + u";Uid=u"_s;
    // Keys are matched without regard to case: "database" finds Database and "UID" finds Uid.
    QCOMPARE(ConnectionString::value(text, u"database"_s), value);
    QCOMPARE(ConnectionString::value(text, u"UID"_s), u"u"_s);
    QCOMPARE(
        ConnectionString::maskPasswords(text), u"Driver=X;Database="_s + quoted + u";Pwd=********;Uid=u"_s);
}

void TestConnectionString::withoutKeepsTheOthers()
{
    // The braced pqopt value holds '=' and a blank, and loginTIMEOUT differs in case from the key
    // passed in.
    const QString text
        = u"Driver=PostgreSQL Unicode;QueryTimeout=5;Server=127.0.0.1;pqopt={a=1 b=2};loginTIMEOUT=3"_s;
    // Both timeout keys are dropped, matched without regard to case, while the other entries keep
    // their order and the braced value stays whole.
    QCOMPARE(ConnectionString::without(text, { u"QueryTimeout"_s, u"LoginTimeout"_s }),
        u"Driver=PostgreSQL Unicode;Server=127.0.0.1;pqopt={a=1 b=2}"_s);
}

void TestConnectionString::sqliteFileValue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asUri");
    QTest::newRow("plain") << u"/opt/Tessaly/database/Tessaly.db"_s << false;
    QTest::newRow("letters beyond ASCII and blanks") << u"/opt/Ünï folder/Tessaly.db"_s << false;
    QTest::newRow("semicolon") << u"/opt/a;b/Tessaly.db"_s << true;
    QTest::newRow("braces, percent, hash, question mark") << u"/opt/{a} 100% #1?/Tessaly.db"_s << true;
}

void TestConnectionString::sqliteFileValue()
{
    QFETCH(QString, path);
    QFETCH(bool, asUri);
    const QString value = ConnectionString::sqliteDatabaseValue(path);
    // Paths the connection-string syntax can carry come back unchanged.
    if (!asUri) {
        QCOMPARE(value, path);
        return;
    }
    QVERIFY(value.startsWith(u"file:/"_s));
    // Nothing in it that the driver's parser or SQLite's URI rules would take as syntax.
    for (const QChar c : { u';', u'{', u'}', u'?', u'#', u' ' })
        QVERIFY2(!value.contains(c), qPrintable(value));
    // Dropping the five characters of "file:" leaves the percent-encoded path, which must decode
    // back to the original.
    QCOMPARE(QUrl::fromPercentEncoding(value.mid(5).toUtf8()), path);
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
