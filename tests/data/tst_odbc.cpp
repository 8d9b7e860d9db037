/*
 * Integration tests for OdbcConnection, ResultSet, Command/Param and DataSource against a real
 * database: a SQLite file built with the sqlite3 tool, or PostgreSQL. initTestCase loads the
 * fixture schema and creates the odbc_probe, odbc_bulk and odbc_text tables once. Before each test
 * function, init opens the shared connection m_db and empties those tables and orders, and cleanup
 * closes it afterwards, so every test starts on a fresh connection with empty tables. The cases
 * cover failed opens, parameter round trips, column type mapping, block fetching, long text,
 * column lookup, error reports, closing while a result is being read, and DataSource's failure
 * message and reopening.
 */
#include "ScriptedMessenger.h"
#include "core/AppInfo.h"
#include "data/DataSource.h"
#include "data/OdbcConnection.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest stores each data cell as a QVariant, so Param needs a metatype before it can be used as a
// column.
Q_DECLARE_METATYPE(Param)

// Runs against SQLite (TESSALY_TEST_DB unset or "sqlite": a fresh file made with the sqlite3 tool)
// or PostgreSQL (TESSALY_TEST_DB=postgres, connection string in TESSALY_TEST_PG_CONNECTION).
class TestOdbc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openFailureIsDescribed_data();
    void openFailureIsDescribed();
    void parameterRoundTrip_data();
    void parameterRoundTrip();
    void fixtureColumnsMapToQtTypes_data();
    void fixtureColumnsMapToQtTypes();
    void blockFetchReadsEveryRow_data();
    void blockFetchReadsEveryRow();
    void textComesBackWhole_data();
    void textComesBackWhole();
    void columnLookupIgnoresCase_data();
    void columnLookupIgnoresCase();
    void failingStatementReportsError_data();
    void failingStatementReportsError();
    void closeEndsConnection();
    void dataSourceReportsAndReopens();

private:
    bool run(OdbcConnection& db, const QString& sql, QString* failure);
    // Rows 1..count of a table filled by one statement, so that SQLite commits once.
    static QString numbered(const QString& insertHead, const QString& selectList);

    // Set once in initTestCase and used to pick SQL dialect, to choose the schema file and to skip
    // cases PostgreSQL rejects.
    bool m_postgres = false;
    // Every connection in the tests opens with this string: the environment's PostgreSQL string,
    // or one naming the SQLite file in m_dir.
    QString m_connectionString;
    // Owns the directory that holds the SQLite file, which therefore lasts as long as the test
    // object and is shared by all test functions.
    QTemporaryDir m_dir;
    // Opened by init and closed by cleanup around each test function.
    OdbcConnection m_db;
};

// The directory cannot exist and the string asks the driver not to create the file, so opening
// must fail; both the open-failure rows and the DataSource test rely on that.
static const QString MissingSqliteFile = u"Driver=SQLite3;Database=/nonexistent/x.db;NoCreat=1"_s;

// Executes one statement. On failure it fills *failure with the SQL, the error number and the
// description, so a QVERIFY2 shows exactly which statement broke, and returns false.
bool TestOdbc::run(OdbcConnection& db, const QString& sql, QString* failure)
{
    DbError error;
    if (db.execute(Command(sql), &error))
        return true;
    *failure = sql + u"\n -> "_s + QString::number(error.number) + u": "_s + error.description;
    return false;
}

// The bound of the recursion is the statement's only '?', which the caller binds. selectList can
// use i, so a bound of 3 with "i" inserts the rows 1, 2 and 3.
QString TestOdbc::numbered(const QString& insertHead, const QString& selectList)
{
    return insertHead
        + u" WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT "_s
        + selectList + u" FROM n"_s;
}

void TestOdbc::initTestCase()
{
    // Without the variable the tests use SQLite; any value other than the two accepted names stops
    // the whole run here.
    const QString kind = qEnvironmentVariable("TESSALY_TEST_DB", u"sqlite"_s);
    QVERIFY2(kind == u"sqlite" || kind == u"postgres", "TESSALY_TEST_DB must be sqlite or postgres");
    m_postgres = kind == u"postgres";

    // The schema file differs by dialect and lives in the fixtures directory given by a
    // compile-time macro.
    QFile schema(QStringLiteral(TESSALY_FIXTURES_DIR)
        + (m_postgres ? u"/schema-postgres.sql"_s : u"/schema-sqlite.sql"_s));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    const QString schemaText = QString::fromUtf8(schema.readAll());

    if (m_postgres) {
        m_connectionString = qEnvironmentVariable("TESSALY_TEST_PG_CONNECTION");
        if (m_connectionString.isEmpty())
            QFAIL(
                "TESSALY_TEST_PG_CONNECTION is not set: start a server with scripts/pg-test-server start DIR "
                "and export the line it prints");
        // A separate connection loads the schema, so m_db is untouched until init opens it.
        OdbcConnection db;
        DbError error;
        QVERIFY2(db.open(m_connectionString, &error), qPrintable(error.description));
        // The fixture holds plain statements only: comments on lines of their own, no ';' inside.
        QStringList lines = schemaText.split(u'\n');
        // Comment lines are dropped before the split at ';', so their text never ends up inside a
        // statement.
        lines.removeIf([](const QString& line) { return line.trimmed().startsWith(u"--"_s); });
        // The piece after the last ';' is empty or blank, and the isEmpty check skips it.
        for (const QString& statement : lines.join(u'\n').split(u';')) {
            QString failure;
            if (!statement.trimmed().isEmpty())
                QVERIFY2(run(db, statement.trimmed(), &failure), qPrintable(failure));
        }
    } else {
        // A fresh temporary file per run means the SQLite schema needs no drops.
        QVERIFY(m_dir.isValid());
        const QString file = m_dir.filePath(u"odbc-test.db"_s);
        QProcess sqlite;
        sqlite.setStandardInputFile(schema.fileName());
        // With -bail the tool stops at the first failing statement and exits nonzero, so a broken
        // schema fails below with the tool's stderr as the message.
        sqlite.start(u"sqlite3"_s, { u"-bail"_s, file });
        // Gives the tool up to 30 seconds before the test gives up.
        QVERIFY2(sqlite.waitForFinished(30000), "the sqlite3 tool did not run");
        QVERIFY2(sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0,
            sqlite.readAllStandardError().constData());
        m_connectionString = u"Driver=SQLite3;Database="_s + file;
    }

    // The probe tables are dropped and recreated on both back ends, so rows or table shapes left
    // on a reused PostgreSQL database cannot get in the way.
    OdbcConnection db;
    DbError error;
    QVERIFY2(db.open(m_connectionString, &error), qPrintable(error.description));
    // odbc_text.code is deliberately only VARCHAR(5), so textComesBackWhole can store values
    // longer than the declared size where the back end allows it.
    const QStringList ddl {
        u"DROP TABLE IF EXISTS odbc_probe"_s,
        u"CREATE TABLE odbc_probe (id INTEGER NOT NULL, amount INTEGER, label VARCHAR(100), "
        u"stamp TIMESTAMP)"_s,
        u"DROP TABLE IF EXISTS odbc_bulk"_s,
        u"CREATE TABLE odbc_bulk (id INTEGER NOT NULL, amount INTEGER, label VARCHAR(20), "
        u"price NUMERIC(10,2), ratio DOUBLE PRECISION, stamp TIMESTAMP)"_s,
        u"DROP TABLE IF EXISTS odbc_text"_s,
        u"CREATE TABLE odbc_text (id INTEGER NOT NULL, code VARCHAR(5), body TEXT)"_s,
    };
    for (const QString& statement : ddl) {
        QString failure;
        QVERIFY2(run(db, statement, &failure), qPrintable(failure));
    }
}

// Each test function gets a new connection, and every table a test writes is emptied, the
// fixture's orders table included, so no test sees another's rows.
void TestOdbc::init()
{
    DbError error;
    QVERIFY2(m_db.open(m_connectionString, &error), qPrintable(error.description));
    for (const QString& table : { u"odbc_probe"_s, u"odbc_bulk"_s, u"odbc_text"_s, u"orders"_s }) {
        QString failure;
        QVERIFY2(run(m_db, u"DELETE FROM "_s + table, &failure), qPrintable(failure));
    }
}

void TestOdbc::cleanup()
{
    // Closing after each test lets the next init's open() start on a closed connection.
    m_db.close();
}

void TestOdbc::openFailureIsDescribed_data()
{
    // Each string fails at a different stage: finding the driver, opening the file, or reaching a
    // server on port 1.
    QTest::addColumn<QString>("connectionString");
    QTest::newRow("unknown driver") << u"Driver={Tessaly No Such Driver};Database=x"_s;
    QTest::newRow("missing SQLite file") << MissingSqliteFile;
    QTest::newRow("PostgreSQL without a server")
        << u"Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=1;Database=x;Uid=x;Pwd=x"_s;
}

// A failed open must give a non-blank description and leave the connection closed. Later calls on
// that connection must fail with their own error text instead of running anything.
void TestOdbc::openFailureIsDescribed()
{
    QFETCH(QString, connectionString);
    OdbcConnection db;
    DbError error;
    QVERIFY(!db.open(connectionString, &error));
    QVERIFY(!error.description.trimmed().isEmpty());
    QVERIFY(!db.isOpen());

    DbError later;
    QVERIFY(!db.execute(Command(u"SELECT 1"_s), &later));
    QVERIFY(!later.description.isEmpty());
    // query on a closed connection still returns a ResultSet, but a closed one whose next() is
    // false and which carries its own error.
    ResultSet result = db.query(Command(u"SELECT 1"_s), &later);
    QVERIFY(!result.isOpen());
    QVERIFY(!result.next());
    QVERIFY(!result.error().description.isEmpty());
}

void TestOdbc::parameterRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<Param>("param");
    QTest::addColumn<QVariant>("expected"); // invalid: NULL

    // The 123 milliseconds check that fractions of a second survive the round trip.
    const QDateTime stamp(QDate(2025, 3, 4), QTime(17, 6, 7, 123));
    // Every character here would break SQL text built by string pasting, so the value only matches
    // if it is bound as a parameter and passed unchanged.
    const QString awkward = u"O'Brien; \"quoted\" 100% a_b \\ back\\slash -- not a comment"_s;
    // Mixes Latin Extended, CJK and an emoji outside the BMP, which takes a surrogate pair in
    // UTF-16 and four bytes in UTF-8.
    const QString wide = u"Łukasz Dvořák – 東京 😀"_s;

    // Integers always come back as qlonglong, whatever the column's SQL type.
    QTest::newRow("negative integer")
        << u"amount"_s << Param::Int(-2147483647) << QVariant(qlonglong(-2147483647));
    QTest::newRow("largest integer") << u"amount"_s << Param::Int(2147483647)
                                     << QVariant(qlonglong(2147483647));
    QTest::newRow("quotes, semicolon, wildcards, backslash")
        << u"label"_s << Param::Text(awkward) << QVariant(awkward);
    QTest::newRow("characters beyond Latin-1") << u"label"_s << Param::Text(wide) << QVariant(wide);
    // A null QString bound as Text must be stored as empty text, not as NULL.
    QTest::newRow("empty text stays empty") << u"label"_s << Param::Text(QString()) << QVariant(u""_s);
    QTest::newRow("empty optional text stays empty")
        << u"label"_s << Param::OptionalText(u""_s) << QVariant(u""_s);
    QTest::newRow("null text") << u"label"_s << Param::Null() << QVariant();
    QTest::newRow("null integer") << u"amount"_s << Param::Null() << QVariant();
    QTest::newRow("null timestamp") << u"stamp"_s << Param::Null() << QVariant();
    QTest::newRow("timestamp with time of day") << u"stamp"_s << Param::DateTime(stamp) << QVariant(stamp);
    // A default-constructed QDateTime is bound as a value, not as NULL, and reads back as
    // 1899-12-30 00:00.
    QTest::newRow("unset timestamp is the zero date")
        << u"stamp"_s << Param::DateTime(QDateTime())
        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// Inserts id 7 plus the parameter into the chosen column, expects exactly one affected row, then
// reads that row back and checks it field by field.
void TestOdbc::parameterRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(Param, param);
    QFETCH(QVariant, expected);

    DbError error;
    qint64 affected = -1;
    QVERIFY2(m_db.execute(Command(u"INSERT INTO odbc_probe (id, "_s + column + u") VALUES (?, ?)"_s)
                     << Param::Int(7) << param,
                 &error, &affected),
        qPrintable(error.description));
    QCOMPARE(affected, 1);

    ResultSet result = m_db.query(
        Command(u"SELECT id, "_s + column + u" FROM odbc_probe WHERE id = ?"_s) << Param::Int(7), &error);
    QVERIFY2(result.isOpen(), qPrintable(error.description));
    QVERIFY(result.next());
    // NULL shows in isNull() and in a null text(); empty text must give a non-null empty string,
    // so the two cases stay apart.
    QCOMPARE(result.isNull(1), !expected.isValid());
    const QVariant actual = result.value(1);
    QCOMPARE(actual.isValid(), expected.isValid());
    // The type check pins the exact metatype, so an integer read back as a double or as text fails
    // here even when the values look equal.
    if (expected.isValid())
        QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
    QCOMPARE(result.text(1).isNull(), !expected.isValid());
    // Reading past the single row must end quietly, with no error left behind.
    QVERIFY(!result.next());
    QVERIFY(result.error().description.isEmpty());

    // The same text also matches as a parameter of a comparison, wildcards and quotes included.
    if (param.kind == Param::Kind::Text) {
        ResultSet found
            = m_db.query(Command(u"SELECT id FROM odbc_probe WHERE label = ?"_s) << param, &error);
        QVERIFY2(found.isOpen(), qPrintable(error.description));
        QVERIFY(found.next());
        QCOMPARE(found.value(0), QVariant(qlonglong(7)));
        QVERIFY(!found.next());
    }
}

// Inserts one fixture row with literal SQL and reads each column alone, to check which Qt type
// each schema type becomes.
void TestOdbc::fixtureColumnsMapToQtTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected"); // invalid: NULL
    QTest::addColumn<bool>("decimal"); // exact decimal text, compared by value (1234.5 or 1234.50)

    QTest::newRow("integer key") << u"order_id"_s << QVariant(qlonglong(41)) << false;
    QTest::newRow("smallint flag") << u"software_flag"_s << QVariant(qlonglong(1)) << false;
    QTest::newRow("smallint status") << u"order_status_id"_s << QVariant(qlonglong(3)) << false;
    QTest::newRow("timestamp") << u"order_date"_s
                               << QVariant(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58))) << false;
    // Numeric columns come back as QString text; the decimal flag makes the comparison go by
    // value.
    QTest::newRow("numeric money") << u"sub_total"_s << QVariant(u"1234.5"_s) << true;
    QTest::newRow("numeric below one") << u"tax"_s << QVariant(u"0.07"_s) << true;
    QTest::newRow("numeric null") << u"grand_total"_s << QVariant() << false;
    QTest::newRow("varchar") << u"payment_comments"_s << QVariant(u"Paid; in full"_s) << false;
}

void TestOdbc::fixtureColumnsMapToQtTypes()
{
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    QFETCH(bool, decimal);

    QString failure;
    // The ';' inside the quoted comment is part of a string literal, and the statement must still
    // run as one.
    QVERIFY2(run(m_db,
                 u"INSERT INTO orders (order_id, customer_id, order_date, sub_total, tax, grand_total, "
                 u"software_flag, order_status_id, payment_comments) "
                 u"VALUES (41, 2, '2025-12-31 23:59:58', 1234.50, 0.07, NULL, 1, 3, 'Paid; in full')"_s,
                 &failure),
        qPrintable(failure));

    DbError error;
    ResultSet result = m_db.query(Command(u"SELECT "_s + column + u" FROM orders"_s), &error);
    QVERIFY2(result.isOpen(), qPrintable(error.description));
    QVERIFY(result.next());
    const QVariant actual = result.value(0);
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(actual.metaType(), expected.metaType());
    if (decimal)
        QCOMPARE(actual.toString().toDouble(), expected.toString().toDouble());
    else
        QCOMPARE(actual, expected);
    QVERIFY(!result.next());
}

void TestOdbc::blockFetchReadsEveryRow_data()
{
    // The counts sit around a fetch block of 512 rows: none, one, exactly one block, one row into
    // a second block, and three blocks plus one (1537).
    QTest::addColumn<int>("count");
    QTest::newRow("no row") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("one full block") << 512;
    QTest::newRow("one past a block") << 513;
    QTest::newRow("several blocks") << 1537;
}

void TestOdbc::blockFetchReadsEveryRow()
{
    QFETCH(int, count);

    // Row i is stamped i × 61 seconds after the start of 2025, so i = 2 gives 00:02:02; the
    // expression is written in each dialect.
    const QString stamp = m_postgres ? u"TIMESTAMP '2025-01-01 00:00:00' + i * INTERVAL '61 seconds'"_s
                                     : u"datetime('2025-01-01 00:00:00', '+' || (i * 61) || ' seconds')"_s;
    DbError error;
    qint64 affected = 0;
    // With no rows the insert is skipped, and the read below must still open and return nothing.
    if (count > 0) {
        // The patterns make NULL amounts every 7th row, NULL labels every 11th, empty labels every
        // 13th and NULL stamps every 5th. Row 143 is both, and the 11 rule wins, so its label is
        // NULL.
        QVERIFY2(
            m_db.execute(Command(numbered(u"INSERT INTO odbc_bulk (id, amount, label, price, ratio, stamp)"_s,
                             u"i, CASE WHEN i % 7 = 0 THEN NULL ELSE i * 3 - 1000 END, "
                             u"CASE WHEN i % 11 = 0 THEN NULL WHEN i % 13 = 0 THEN '' ELSE 'row ' || i END, "
                             u"i * 0.25, i / 8.0, CASE WHEN i % 5 = 0 THEN NULL ELSE "_s
                                 + stamp + u" END"_s))
                    << Param::Int(count),
                &error, &affected),
            qPrintable(error.description));
        // All rows come from one INSERT … SELECT, so the affected count must equal count.
        QCOMPARE(affected, count);
    }

    ResultSet result = m_db.query(
        Command(u"SELECT id, amount, label, price, ratio, stamp FROM odbc_bulk ORDER BY id"_s), &error);
    QVERIFY2(result.isOpen(), qPrintable(error.description));
    QCOMPARE(result.columnCount(), 6);
    const QDateTime base(QDate(2025, 1, 1), QTime(0, 0));
    int i = 0;
    while (result.next()) {
        ++i;
        QCOMPARE(result.value(0), QVariant(qlonglong(i)));
        QCOMPARE(result.isNull(1), i % 7 == 0);
        if (i % 7 != 0)
            QCOMPARE(result.value(1), QVariant(qlonglong(i * 3 - 1000)));
        QCOMPARE(result.isNull(2), i % 11 == 0);
        QCOMPARE(result.text(2), i % 11 == 0 ? QString() : i % 13 == 0 ? u""_s : u"row %1"_s.arg(i));
        // NUMERIC price comes back as text and DOUBLE PRECISION ratio as a double; for i = 3 they
        // are 0.75 and 0.375.
        QCOMPARE(result.value(3).metaType(), QMetaType::fromType<QString>());
        QCOMPARE(result.value(3).toString().toDouble(), i * 0.25);
        QCOMPARE(result.value(4).metaType(), QMetaType::fromType<double>());
        QCOMPARE(result.value(4).toDouble(), i / 8.0);
        // For i = 3 the stamp is 00:03:03, and it is NULL for every fifth row.
        QCOMPARE(result.value(5), i % 5 == 0 ? QVariant() : QVariant(base.addSecs(qint64(i) * 61)));
    }
    // An empty error after next() turns false shows the rows ended, rather than a fetch failing
    // partway through.
    QVERIFY2(result.error().description.isEmpty(), qPrintable(result.error().description));
    QCOMPARE(i, count);
    // After the end, next() keeps returning false.
    QVERIFY(!result.next());
}

void TestOdbc::textComesBackWhole_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value"); // invalid: NULL
    QTest::addColumn<bool>("beyondDeclaredSize");
    QTest::addColumn<int>("odd"); // the row holding the value, among 600 short ones

    const QString mixed = u"ab–Łř東😀"_s; // one to four UTF-8 bytes, one or two UTF-16 units
    QString longMixed;
    // mixed is eight UTF-16 units long, so 2500 copies make exactly 20000 units, and left(5000) is
    // exactly 625 copies, which never splits a surrogate pair.
    while (longMixed.size() < 20000)
        longMixed += mixed;
    // Five characters, so they fit VARCHAR(5) by count even though they take ten UTF-16 units and
    // twenty UTF-8 bytes.
    const QString fiveOutsideBmp = u"😀😁😂😃😄"_s;

    QTest::newRow("varchar at its size") << u"code"_s << QVariant(u"abcde"_s) << false << 300;
    QTest::newRow("varchar of characters outside the BMP")
        << u"code"_s << QVariant(fiveOutsideBmp) << false << 300;
    // Only SQLite stores these over-length values; PostgreSQL rows with beyondDeclaredSize are
    // skipped below.
    QTest::newRow("varchar(5) holding 20 characters")
        << u"code"_s << QVariant(u"abcdefghijklmnopqrst"_s) << true << 300;
    QTest::newRow("varchar(5) holding 5000 characters")
        << u"code"_s << QVariant(longMixed.left(5000)) << true << 300;
    // Row 550 lies past the first 512-row block, so the long value is read after a refetch.
    QTest::newRow("varchar(5) holding 20 characters, second block")
        << u"code"_s << QVariant(u"abcdefghijklmnopqrst"_s) << true << 550;
    QTest::newRow("text empty") << u"body"_s << QVariant(u""_s) << false << 300;
    QTest::newRow("text null") << u"body"_s << QVariant() << false << 300;
    QTest::newRow("text longer than one read") << u"body"_s << QVariant(longMixed) << false << 300;
}

void TestOdbc::textComesBackWhole()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, beyondDeclaredSize);
    QFETCH(int, odd);
    if (beyondDeclaredSize && m_postgres)
        QSKIP("PostgreSQL refuses values longer than the declared size");

    // The odd value sits among short ones, inside the first block and before a block boundary.
    const int rows = 600;
    DbError error;
    // First fills 600 rows with short values, then overwrites a single row's column with the value
    // under test.
    QVERIFY2(
        m_db.execute(
            Command(numbered(u"INSERT INTO odbc_text (id, code, body)"_s, u"i, 'f' || i, 'body ' || i"_s))
                << Param::Int(rows),
            &error),
        qPrintable(error.description));
    // An invalid QVariant in the data means the column is set to NULL.
    const Param param = value.isValid() ? Param::Text(value.toString()) : Param::Null();
    QVERIFY2(m_db.execute(Command(u"UPDATE odbc_text SET "_s + column + u" = ? WHERE id = ?"_s)
                     << param << Param::Int(odd),
                 &error),
        qPrintable(error.description));

    ResultSet result
        = m_db.query(Command(u"SELECT id, "_s + column + u" FROM odbc_text ORDER BY id"_s), &error);
    QVERIFY2(result.isOpen(), qPrintable(error.description));
    int i = 0;
    while (result.next()) {
        ++i;
        QCOMPARE(result.value(0), QVariant(qlonglong(i)));
        if (i == odd) {
            QCOMPARE(result.isNull(1), !value.isValid());
            // Comparing sizes first shows a cut-off value plainly, before the full comparison of
            // what may be 20000 characters.
            QCOMPARE(result.text(1).size(), value.toString().size());
            QCOMPARE(result.value(1), value);
            // The lists pack text straight from the driver's buffer, in whichever form it came.
            QByteArrayView bytes;
            QStringView units;
            // The two accessors give the driver's buffer without copying; at most one form may
            // report true, and NULL yields neither.
            const bool asUtf8 = result.utf8(1, &bytes);
            const bool asUtf16 = result.utf16(1, &units);
            QVERIFY(!(asUtf8 && asUtf16));
            if (!value.isValid())
                QVERIFY(!asUtf8 && !asUtf16);
            if (asUtf8)
                QCOMPARE(QString::fromUtf8(bytes), value.toString());
            if (asUtf16)
                QCOMPARE(units.toString(), value.toString());
        } else {
            // The neighbouring rows must keep their short values, so an over-long value cannot
            // have spilled into another row.
            QCOMPARE(result.text(1), (column == u"code" ? u"f%1"_s : u"body %1"_s).arg(i));
        }
    }
    QVERIFY2(result.error().description.isEmpty(), qPrintable(result.error().description));
    QCOMPARE(i, rows);
}

void TestOdbc::columnLookupIgnoresCase_data()
{
    // Lookup ignores case but must match the whole name, so a part of a name or an empty name
    // gives -1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("as written") << u"c_Description"_s << 1;
    QTest::newRow("lower case") << u"c_description"_s << 1;
    QTest::newRow("upper case") << u"C_DESCRIPTION"_s << 1;
    QTest::newRow("first column") << u"PROBE_ID"_s << 0;
    QTest::newRow("part of a name") << u"description"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestOdbc::columnLookupIgnoresCase()
{
    QFETCH(QString, name);
    QFETCH(int, index);

    QString failure;
    QVERIFY2(
        run(m_db, u"INSERT INTO odbc_probe (id, label) VALUES (5, 'five')"_s, &failure), qPrintable(failure));
    DbError error;
    // PostgreSQL folds the unquoted names to lower case; SQLite keeps them as written.
    ResultSet result
        = m_db.query(Command(u"SELECT id AS Probe_Id, label AS c_Description FROM odbc_probe"_s), &error);
    QVERIFY2(result.isOpen(), qPrintable(error.description));
    // The name is lower-cased before comparing because the two back ends report its case
    // differently.
    QCOMPARE(result.columnName(1).toLower(), u"c_description"_s);
    QVERIFY(result.next());
    QCOMPARE(result.columnIndex(name), index);
    // Index -1 expects an invalid QVariant from value(name), whose toString() gives the empty text
    // expected from text(name).
    const QVariant expected = index == 0 ? QVariant(qlonglong(5))
        : index == 1                     ? QVariant(u"five"_s)
                                         : QVariant();
    QCOMPARE(result.value(name), expected);
    QCOMPARE(result.text(name), expected.toString());
}

void TestOdbc::failingStatementReportsError_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("asQuery");
    // mentioned is text that the driver's description has to contain, with case ignored.
    QTest::addColumn<QString>("mentioned");

    QTest::newRow("missing table, query")
        << u"SELECT * FROM odbc_no_such_table"_s << true << u"odbc_no_such_table"_s;
    QTest::newRow("missing table, statement")
        << u"DELETE FROM odbc_no_such_table"_s << false << u"odbc_no_such_table"_s;
    QTest::newRow("NOT NULL violated")
        << u"INSERT INTO odbc_probe (id) VALUES (NULL)"_s << false << u"odbc_probe"_s;
    QTest::newRow("syntax error") << u"SELEC id FROM odbc_probe"_s << true << u"SELEC"_s;
}

void TestOdbc::failingStatementReportsError()
{
    QFETCH(QString, statement);
    QFETCH(bool, asQuery);
    QFETCH(QString, mentioned);

    DbError error;
    // The query path returns a closed result, and its own error must match the one written to the
    // out-parameter.
    if (asQuery) {
        ResultSet result = m_db.query(Command(statement), &error);
        QVERIFY(!result.isOpen());
        QVERIFY(!result.next());
        QCOMPARE(result.error().number, error.number);
        QCOMPARE(result.error().description, error.description);
    } else {
        qint64 affected = -1;
        QVERIFY(!m_db.execute(Command(statement), &error, &affected));
        // On failure the affected count is reset to 0, even though the caller passed -1.
        QCOMPARE(affected, 0);
    }
    // A failure must carry a nonzero error number as well as a description.
    QVERIFY2(error.number != 0, qPrintable(error.description));
    QVERIFY2(error.description.contains(mentioned, Qt::CaseInsensitive), qPrintable(error.description));

    // The connection outlives a failed statement.
    QVERIFY(m_db.isOpen());
    // A fresh insert shows the connection still works after the failed statement.
    QVERIFY2(m_db.execute(Command(u"INSERT INTO odbc_probe (id) VALUES (1)"_s), &error),
        qPrintable(error.description));
}

void TestOdbc::closeEndsConnection()
{
    QVERIFY(m_db.isOpen());
    DbError error;
    // Inserts ids 1 to 3, so the reader below has rows to read after the close.
    QVERIFY2(
        m_db.execute(Command(numbered(u"INSERT INTO odbc_probe (id)"_s, u"i"_s)) << Param::Int(3), &error),
        qPrintable(error.description));

    qlonglong backend = 0;
    // The PostgreSQL server process id is recorded so the session can be looked up once the
    // connection is gone.
    if (m_postgres) {
        ResultSet pid = m_db.query(Command(u"SELECT pg_backend_pid()"_s), &error);
        QVERIFY2(pid.next(), qPrintable(pid.error().description));
        backend = pid.value(0).toLongLong();
        QVERIFY(!pid.next());
    }

    // A result being read keeps its connection after close(); the connection goes with its last row.
    ResultSet reader = m_db.query(Command(u"SELECT id FROM odbc_probe ORDER BY id"_s), &error);
    // Row 1 is read before close(); rows 2 and 3 come after it.
    QVERIFY2(reader.next(), qPrintable(reader.error().description));
    m_db.close();
    QVERIFY(!m_db.isOpen());
    // Once closed, the connection refuses new statements and queries, while the reader keeps
    // going.
    QVERIFY(!m_db.execute(Command(u"DELETE FROM odbc_probe"_s), &error));
    QVERIFY(!error.description.isEmpty());
    QVERIFY(!m_db.query(Command(u"SELECT id FROM odbc_probe"_s)).isOpen());

    QVERIFY(reader.next());
    QCOMPARE(reader.value(0), QVariant(qlonglong(2)));
    QVERIFY(reader.next());
    // The third row was the last, so this next() ends the reader and, as the comment above says,
    // lets the connection go.
    QVERIFY(!reader.next());
    QVERIFY(reader.error().description.isEmpty());

    if (m_postgres) {
        // The server sees the session end while the finished result object is still alive.
        OdbcConnection monitor;
        QVERIFY2(monitor.open(m_connectionString, &error), qPrintable(error.description));
        // Counts server sessions with the recorded pid; a failed query gives -1, which can never
        // satisfy the comparison with 0.
        const auto sessions = [&monitor, backend] {
            ResultSet count = monitor.query(Command(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"_s)
                << Param::Int(qint32(backend)));
            return count.next() ? count.value(0).toLongLong() : -1;
        };
        // QTRY_COMPARE retries for a while, because the server may see the session end a little
        // after the client lets go.
        QTRY_COMPARE(sessions(), 0);
    }

    // The same object must open again after close(), and the test leaves it open for cleanup.
    QVERIFY2(m_db.open(m_connectionString, &error), qPrintable(error.description));
    QVERIFY(m_db.isOpen());
}

void TestOdbc::dataSourceReportsAndReopens()
{
    const QString expectedText
        = u"Fatal Error: There was a problem in connecting to the database:\n"
          u"-17: [08001] No route\n"
          u"Can not continue to run Tessaly Desktop. Make sure that your database is running "
          u"and a connection can be made to it. If you misconfigured your database connection "
          u"string, try replacing the configuration file, config.xml with config.xml.bak. This "
          u"will revert your configuration to previous configuration. If this does not work, "
          u"try replacing config.xml with config.xml.org. This will make an attempt to connect "
          u"to your local SQLite database in application folder (/opt/Tessaly "
          u"Desktop/database/Tessaly.db ). You can then enter proper connection string, test "
          u"configuration and save changes."_s;
    // The message joins a fixed text with the error number, the description and the application
    // folder.
    QCOMPARE(
        DataSource::connectionFailureText(DbError { -17, u"[08001] No route"_s }, u"/opt/Tessaly Desktop"_s),
        expectedText);

    ScriptedMessenger messenger;
    DataSource source(messenger, u"/opt/Tessaly Desktop"_s);
    // Init with the missing file fails but keeps the string, and shows exactly one critical
    // message with the application title.
    QVERIFY(!source.Init(MissingSqliteFile));
    QCOMPARE(source.ConnectionString(), MissingSqliteFile);
    QCOMPARE(messenger.shown.size(), 1);
    QCOMPARE(messenger.last().title, AppInfo::AppTitle);
    QCOMPARE(messenger.last().icon, Messenger::Icon::Critical);
    DbError error;
    // A fresh failed open of the same string gives the driver's error, and the message shown must
    // be built from that same error.
    QVERIFY(!OdbcConnection().open(MissingSqliteFile, &error));
    QCOMPARE(messenger.last().text, DataSource::connectionFailureText(error, u"/opt/Tessaly Desktop"_s));
    // Both attempts fail quietly; the statement that uses the connection reports it.
    QVERIFY(!source.GetConnection().isOpen());
    QCOMPARE(messenger.shown.size(), 1);

    // A good connection string makes Init succeed without showing another message.
    QVERIFY(source.Init(m_connectionString));
    QCOMPARE(messenger.shown.size(), 1);
    QVERIFY(source.GetConnection().isOpen());
    // After CloseConnection, GetConnection hands back an open connection again.
    source.CloseConnection();
    OdbcConnection& reopened = source.GetConnection();
    QVERIFY(reopened.isOpen());
    ResultSet result = reopened.query(Command(u"SELECT COUNT(*) FROM odbc_probe"_s), &error);
    QVERIFY2(result.next(), qPrintable(error.description));
    // The count is 0 because init emptied odbc_probe before this test.
    QCOMPARE(result.value(0).toLongLong(), 0);
}

QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
