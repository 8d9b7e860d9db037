// The rewriting of bound parameters into SQL literals, the one piece of hand-written escaping on the
// way into the database: every case either gives a statement that compares as the bound one would,
// or is refused so that the statement runs with bound parameters.
#include "data/SqlLiterals.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSqlLiterals : public QObject {
    Q_OBJECT

private slots:
    void rewrites_data();
    void rewrites();
};

void TestSqlLiterals::rewrites_data()
{
    // Parameters as values: int is an integer, QString a text, QDateTime a date-time, an invalid
    // value NULL. An empty expected text means that the statement is refused.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << u"SELECT a FROM t WHERE x = ?"_s << QVariantList { 42 }
                             << u"SELECT a FROM t WHERE x = 42"_s;
    QTest::newRow("negative integer") << u"x = ?"_s << QVariantList { -7 } << u"x = -7"_s;
    QTest::newRow("quote doubled") << u"x = ?"_s << QVariantList { u"O'Brien"_s } << u"x = ('O''Brien')"_s;
    QTest::newRow("empty text") << u"x = ?"_s << QVariantList { QString(u""_s) } << u"x = ('')"_s;
    QTest::newRow("statement as text")
        << u"x = ?"_s << QVariantList { u"'; DELETE FROM t; --"_s } << u"x = ('''; DELETE FROM t; --')"_s;
    QTest::newRow("question mark in a literal")
        << u"a = '?' AND b = ?"_s << QVariantList { 1 } << u"a = '?' AND b = 1"_s;
    QTest::newRow("question mark in a quoted name")
        << u"\"a?\" = ? AND [b?] = ?"_s << QVariantList { 1, 2 } << u"\"a?\" = 1 AND [b?] = 2"_s;
    QTest::newRow("non-ASCII") << u"x = ?"_s << QVariantList { u"Dvořák"_s }
                               << u"x = ('Dvo' || char(345,225) || 'k')"_s;
    QTest::newRow("outside the BMP") << u"x = ?"_s << QVariantList { u"a😀"_s }
                                     << u"x = ('a' || char(128512))"_s;
    {
        // A long run beyond ASCII is written in calls SQLite takes (at most 127 arguments each).
        const QString korean(150, QChar(0xD55C));
        QStringList first(100, u"54620"_s), second(50, u"54620"_s);
        QTest::newRow("long run beyond ASCII")
            << u"x = ?"_s << QVariantList { korean }
            << u"x = (char("_s + first.join(u',') + u") || char("_s + second.join(u',') + u"))"_s;
        // Too many pieces for SQLite's expression depth: bound, not written in.
        QString mixed;
        for (int i = 0; i < 101; ++i)
            mixed += u"a\u00e9"_s;
        QTest::newRow("too many pieces") << u"x = ?"_s << QVariantList { mixed } << QString();
        QString fits;
        for (int i = 0; i < 100; ++i)
            fits += u"a\u00e9"_s;
        QTest::newRow("as many pieces as fit")
            << u"x = ?"_s << QVariantList { fits }
            << u"x = ("_s + QStringList(100, u"'a' || char(233)"_s).join(u" || "_s) + u")"_s;
    }
    QTest::newRow("date-time") << u"d >= ?"_s
                               << QVariantList { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)) }
                               << u"d >= '2026-01-02 03:04:05.006'"_s;
    QTest::newRow("null") << u"x = ?"_s << QVariantList { QVariant() } << u"x = NULL"_s;
    QTest::newRow("line comment") << u"x = ? -- note"_s << QVariantList { 1 } << QString();
    QTest::newRow("block comment") << u"x = ? /* note */"_s << QVariantList { 1 } << QString();
    QTest::newRow("NUL in a text") << u"x = ?"_s << QVariantList { QString(u"a"_s + QChar(0) + u"b"_s) }
                                   << QString();
    QTest::newRow("lone surrogate") << u"x = ?"_s << QVariantList { QString(u"a"_s + QChar(0xD800) + u"b"_s) }
                                    << QString();
    QTest::newRow("unterminated quote") << u"x = '? AND y = ?"_s << QVariantList { 1 } << QString();
    QTest::newRow("too few parameters") << u"x = ? AND y = ?"_s << QVariantList { 1 } << QString();
    QTest::newRow("too many parameters") << u"x = ?"_s << QVariantList { 1, 2 } << QString();
}

void TestSqlLiterals::rewrites()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, params);
    QFETCH(QString, expected);
    Command command(statement);
    for (const QVariant& value : params) {
        if (!value.isValid())
            command << Param::Null();
        else if (value.typeId() == QMetaType::Int)
            command << Param::Int(value.toInt());
        else if (value.typeId() == QMetaType::QDateTime)
            command << Param::DateTime(value.toDateTime());
        else
            command << Param::Text(value.toString());
    }
    QString text = u"unchanged"_s;
    const bool written = SqlLiterals::inlineParameters(command, &text);
    QCOMPARE(written, !expected.isEmpty());
    QCOMPARE(text, written ? expected : u"unchanged"_s);
}

QTEST_APPLESS_MAIN(TestSqlLiterals)
#include "tst_sqlliterals.moc"
