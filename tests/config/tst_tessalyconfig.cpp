// The tessaly-config tool, and the loader, on files written elsewhere and by the tool itself.
#include "ConfigFixture.h"
#include "ScriptedMessenger.h"
#include "config/ConfigLoader.h"
#include "core/Clock.h"
#include "core/LogFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test runs the built tessaly-config executable as a separate process through run(). All
// tests share the one temporary directory m_dir, which is never cleared between them, so files
// written by an earlier test are still there for later ones.
class TestTessalyConfig : public QObject {
    Q_OBJECT

private slots:
    void printsFileOfAnotherImplementation();
    void writesWhatItPrints();
    void refusesIncompleteNames();
    void writesHistoryNamesOnlyWhenGiven();
    void printHidesThePassword_data();
    void printHidesThePassword();
    void writeRefusesWhatXmlCannotHold_data();
    void writeRefusesWhatXmlCannotHold();
    void writesTheSameBytesPrivately();
    void refusesWhatTheCipherCannotKeep();
    void commandLine_data();
    void commandLine();

private:
    // Runs the tool; returns its exit code and fills its output.
    int run(const QStringList& arguments, QString* out = nullptr, QString* err = nullptr);
    // Created with the test object and removed with it. Because files stay between tests, the
    // checks that never.xml does not exist rely on no earlier test having left that file behind.
    QTemporaryDir m_dir;
};

// Starts the executable whose path is compiled in as TESSALY_CONFIG_EXE and blocks for up to 30
// seconds.
int TestTessalyConfig::run(const QStringList& arguments, QString* out, QString* err)
{
    QProcess process;
    process.start(QStringLiteral(TESSALY_CONFIG_EXE), arguments);
    // A timeout or a failed start returns -1, which matches none of the expected codes 0, 1 or 2,
    // so the calling QCOMPARE fails instead of the test hanging.
    if (!process.waitForFinished(30000))
        return -1;
    // Output is read only after the process has ended, so each stream is taken whole and decoded
    // as UTF-8. A null pointer skips that stream.
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    // The tests below expect 0 for success, 1 for refused input and 2 for a bad command line.
    return process.exitCode();
}

// Starts from the fixture XML and swaps two of its enciphered values for literals enciphered by
// other code. It then checks that both the print command and ConfigLoader turn them back into the
// expected plain text.
void TestTessalyConfig::printsFileOfAnotherImplementation()
{
    // Both values were enciphered by an independent implementation of the cipher under the
    // built-in pass phrase.
    QString xml = ConfigFixture::configXml(u"placeholder"_s);
    // The fixture's ciphertext is found by enciphering the same plain text here, so the replace
    // only matches when Encipher gives the same output for the same input and pass phrase.
    xml.replace(Cool::Encipher(u"placeholder"_s, Cool::ConfigPassPhrase),
        u"oibahegcbppdmpmkffikmpgnkdhkfhbadgndljcclfnkakmhmappcjbhecibekoabmcfbmfnheimfhjadedfnkfaeonebicogfkcmookjbkigpal"_s);
    // Including the attribute name and quotes limits the match to the table-name attribute that
    // holds t_a.
    xml.replace(u"table-name=\"%1\""_s.arg(Cool::Encipher(u"t_a"_s, Cool::ConfigPassPhrase)),
        u"table-name=\"oaoekfagjcpmmoaagkenkl\""_s);
    const QString path = m_dir.path() + u"/config.xml"_s;
    QVERIFY(ConfigFixture::writeFile(path, xml));

    QString out;
    // Print writes one line per value: element, attribute and plain value, separated by tabs and
    // ended by a newline. contains() is used because the output holds many other lines.
    QCOMPARE(run({ u"print"_s, path }, &out), 0);
    QVERIFY(out.contains(
        u"database-connection\tconnection-string\tDriver=SQLite3;Database=/opt/tessaly/database/Tessaly.db\n"_s));
    QVERIFY(out.contains(u"license-key-table\ttable-name\tLicenseKeys\n"_s));
    QVERIFY(out.contains(u"order-table\tpayment-comments-colunm-name\te_payment_comments\n"_s));
    QVERIFY(out.contains(u"company\thome-url\thttp://127.0.0.1/home\n"_s));

    // LoadConfig reads the file named by configPath in the LocalConfig and fills schema, company
    // and options. Only the schema is checked afterwards.
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    LogFile log(m_dir.path() + u"/test.log"_s, clock);
    ScriptedMessenger messenger;
    LocalConfig local;
    local.appRoot = m_dir.path();
    local.configPath = path;
    SchemaMap schema;
    CompanyInfo company;
    AppOptions options;
    QVERIFY(ConfigLoader(messenger, log).LoadConfig(local, schema, company, options));
    // This is the table-name that was replaced above, so a value enciphered by the other
    // implementation reaches the loaded schema.
    QCOMPARE(schema.table(u'a'), u"LicenseKeys"_s);
    QCOMPARE(schema.connectionString(), u"Driver=SQLite3;Database=/opt/tessaly/database/Tessaly.db"_s);
}

// Prints the fixture, feeds that output to write, prints the new file and requires identical text.
// This holds print's output and write's input to exactly the same format.
void TestTessalyConfig::writesWhatItPrints()
{
    const QString first = m_dir.path() + u"/first.xml"_s;
    QVERIFY(ConfigFixture::writeFile(
        first, ConfigFixture::configXml(u"Driver=PostgreSQL Unicode;Server=127.0.0.1"_s)));
    QString names;
    QCOMPARE(run({ u"print"_s, first }, &names), 0);
    const QString namesPath = m_dir.path() + u"/names.txt"_s;
    QVERIFY(ConfigFixture::writeFile(namesPath, names));

    const QString second = m_dir.path() + u"/second.xml"_s;
    QCOMPARE(run({ u"write"_s, namesPath, second }), 0);
    QString again;
    QCOMPARE(run({ u"print"_s, second }, &again), 0);
    QCOMPARE(again, names);
    QFile written(second);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // The connection string holds PostgreSQL in plain text, so its absence from the written bytes
    // shows that write does not store values as given.
    QVERIFY(!content.contains("PostgreSQL")); // stored enciphered
    // The ciphertext of t_k appears as bytes, so write enciphers under the same built-in pass
    // phrase the fixture used.
    QVERIFY(content.contains(Cool::Encipher(u"t_k"_s, Cool::ConfigPassPhrase).toLatin1()));
}

// The history's element is optional: names without it make a file without it, as always; names
// with it keep it, and print it back.
void TestTessalyConfig::writesHistoryNamesOnlyWhenGiven()
{
    const QString first = m_dir.path() + u"/first.xml"_s;
    QVERIFY(ConfigFixture::writeFile(first, ConfigFixture::configXml(u"Driver=X"_s)));
    QString names;
    QCOMPARE(run({ u"print"_s, first }, &names), 0);
    // The fixture has no history-table element, so print must emit no line for it.
    QVERIFY(!names.contains(u"history-table"_s));
    const QString namesPath = m_dir.path() + u"/names.txt"_s;
    // One extra tab-separated line adds the optional element to the names given to write.
    QVERIFY(ConfigFixture::writeFile(namesPath, names + u"history-table\ttable-name\taudit\n"_s));
    const QString second = m_dir.path() + u"/second.xml"_s;
    QCOMPARE(run({ u"write"_s, namesPath, second }), 0);
    QString again;
    QCOMPARE(run({ u"print"_s, second }, &again), 0);
    QVERIFY2(again.contains(u"history-table\ttable-name\taudit\n"_s), qPrintable(again));
    QFile written(second);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("audit")); // enciphered like every name
}

// Write must refuse a names file that lacks required pairs, and also one with a malformed line.
// Both refusals give exit code 1.
void TestTessalyConfig::refusesIncompleteNames()
{
    const QString namesPath = m_dir.path() + u"/incomplete.txt"_s;
    QVERIFY(ConfigFixture::writeFile(namesPath, u"order-table\ttable-name\torders\n"_s));
    QString err;
    // The message names each missing pair as element/attribute, for example
    // tessaly-desktop-user-table/table-name.
    QCOMPARE(run({ u"write"_s, namesPath, m_dir.path() + u"/never.xml"_s }, nullptr, &err), 1);
    QVERIFY2(err.contains(u"missing names: tessaly-desktop-user-table/table-name"_s), qPrintable(err));
    // A refused write must leave no file at the target path, not even an empty one.
    QVERIFY(!QFile::exists(m_dir.path() + u"/never.xml"_s));
    // A line with no tabs cannot be split into element, attribute and value, and is reported by
    // its number counted from 1.
    QVERIFY(ConfigFixture::writeFile(namesPath, u"no tabs here\n"_s));
    QCOMPARE(run({ u"write"_s, namesPath, m_dir.path() + u"/never.xml"_s }, nullptr, &err), 1);
    // run() overwrites err, so this check sees only the second run's stderr.
    QVERIFY(err.contains(u"line 1"_s));
}

// Each row pairs a stored connection string with how print shows it. The value after Pwd, PWD or
// Password becomes eight asterisks whatever its length, and a braced value is masked whole,
// including the semicolon inside it. A string with no password prints unchanged.
void TestTessalyConfig::printHidesThePassword_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("printed");
    QTest::newRow("Pwd") << u"Driver=PostgreSQL Unicode;Uid=admin;Pwd=s3cret;Port=5432"_s
                         << u"Driver=PostgreSQL Unicode;Uid=admin;Pwd=********;Port=5432"_s;
    QTest::newRow("PWD last") << u"Driver=X;UID=admin;PWD=s3cret"_s << u"Driver=X;UID=admin;PWD=********"_s;
    QTest::newRow("Password in braces")
        << u"Driver=X;Password={s3;cret};Uid=a"_s << u"Driver=X;Password=********;Uid=a"_s;
    QTest::newRow("no password") << u"Driver=SQLite3;Database=/a/b.db"_s
                                 << u"Driver=SQLite3;Database=/a/b.db"_s;
}

void TestTessalyConfig::printHidesThePassword()
{
    QFETCH(QString, connection);
    QFETCH(QString, printed);
    const QString path = m_dir.path() + u"/password.xml"_s;
    QVERIFY(ConfigFixture::writeFile(path, ConfigFixture::configXml(connection)));

    QString out;
    QCOMPARE(run({ u"print"_s, path }, &out), 0);
    QVERIFY2(out.contains(u"database-connection\tconnection-string\t"_s + printed + u'\n'), qPrintable(out));
    // Neither form of the secret may appear anywhere in the output, not only on the connection
    // line.
    QVERIFY(!out.contains(u"s3cret"_s) && !out.contains(u"s3;cret"_s));
    // With --show-password before the file name, the stored string is printed exactly as given.
    QCOMPARE(run({ u"print"_s, u"--show-password"_s, path }, &out), 0);
    QVERIFY2(
        out.contains(u"database-connection\tconnection-string\t"_s + connection + u'\n'), qPrintable(out));
}

// Each row is a home-url value that XML 1.0 cannot hold: the C0 control characters ESC, NUL and
// vertical tab, and the noncharacter U+FFFF.
void TestTessalyConfig::writeRefusesWhatXmlCannotHold_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("escape") << u"http://127.0.0.1/\x1b[31m"_s;
    QTest::newRow("NUL") << u"a"_s + QChar(0) + u"b"_s;
    QTest::newRow("vertical tab") << u"a\vb"_s;
    QTest::newRow("U+FFFF") << u"a"_s + QChar(0xFFFF);
}

void TestTessalyConfig::writeRefusesWhatXmlCannotHold()
{
    QFETCH(QString, value);
    QFile names(QStringLiteral(TESSALY_FIXTURES_DIR "/schema-names.txt"));
    QVERIFY(names.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(names.readAll());
    // Counting newlines and adding one gives the number of the line appended next, provided the
    // fixture ends with a newline. For example, 40 newline-terminated lines put the new line at
    // 41.
    const int lineNumber = int(text.count(u'\n')) + 1;
    text += u"company\thome-url\t"_s + value + u'\n';
    const QString namesPath = m_dir.path() + u"/control.txt"_s;
    QFile file(namesPath);
    // The text is encoded as UTF-8, so NUL reaches the tool as a zero byte and U+FFFF as its
    // three-byte UTF-8 form.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    const QString target = m_dir.path() + u"/never.xml"_s;
    QString err;
    QCOMPARE(run({ u"write"_s, namesPath, target }, nullptr, &err), 1);
    // The refusal must point at the appended line in the form "line N:".
    QVERIFY2(err.contains(u"line %1:"_s.arg(lineNumber)), qPrintable(err));
    QVERIFY(!QFile::exists(target));
}

// Write must produce byte-identical output on every run and create the file without group or other
// access. It must also keep attribute order as the names file gives it.
void TestTessalyConfig::writesTheSameBytesPrivately()
{
    // The names in an order of their own: the file keeps it, the same on every run.
    QFile fixture(QStringLiteral(TESSALY_FIXTURES_DIR "/schema-names.txt"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(fixture.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Reversing the lines gives an order unlike the fixture's. SkipEmptyParts drops the empty
    // piece after the final newline, so the joined text ends with exactly one newline.
    std::reverse(lines.begin(), lines.end());
    const QString namesPath = m_dir.path() + u"/reversed.txt"_s;
    QVERIFY(ConfigFixture::writeFile(namesPath, lines.join(u'\n') + u'\n'));
    QByteArray first;
    // Three writes of the same names into three different files must give identical bytes, so
    // nothing in the output may vary per run.
    for (int run_ = 0; run_ < 3; ++run_) {
        const QString target = m_dir.path() + u"/same%1.xml"_s.arg(run_);
        QCOMPARE(run({ u"write"_s, namesPath, target }), 0);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        if (run_ == 0)
            first = bytes;
        // On the first pass this compares first with itself; the second and third passes do the
        // real check.
        QCOMPARE(bytes, first);
        // A new file that may hold the database password is its owner's alone.
        QCOMPARE(written.permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }
    // Within an element, the attributes come as the names gave them.
    const qsizetype key = first.indexOf("primary-key-column-name", first.indexOf("<license-key-table"));
    // Both searches start at the license-key-table tag, so they find that element's attributes.
    // The key > 0 and table > 0 checks reject a not-found result of -1.
    const qsizetype table = first.indexOf("table-name", first.indexOf("<license-key-table"));
    QVERIFY(key > 0 && table > 0 && key < table);
}

// A Cyrillic table name must be refused with exit 1, the offending characters listed, and no file
// written.
void TestTessalyConfig::refusesWhatTheCipherCannotKeep()
{
    QFile names(QStringLiteral(TESSALY_FIXTURES_DIR "/schema-names.txt"));
    QVERIFY(names.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(names.readAll());
    text.replace(u"order-table\ttable-name\torders"_s, u"order-table\ttable-name\tЗаказы"_s);
    const QString namesPath = m_dir.path() + u"/cyrillic.txt"_s;
    QVERIFY(ConfigFixture::writeFile(namesPath, text));
    QString err;
    const QString target = m_dir.path() + u"/never.xml"_s;
    QCOMPARE(run({ u"write"_s, namesPath, target }, nullptr, &err), 1);
    // Characters are listed once each, in order of first appearance. Заказы has six letters but а
    // occurs twice, so five are listed.
    QVERIFY2(err.contains(u"order-table/table-name (З, а, к, з, ы)"_s), qPrintable(err));
    QVERIFY(!QFile::exists(target));
}

// Each row gives the arguments, the expected exit code and a text that must appear in stdout on
// success or stderr otherwise.
void TestTessalyConfig::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // in the output of that exit code
    QTest::newRow("help") << QStringList { u"--help"_s } << 0 << u"write NAMES-FILE CONFIG-XML"_s;
    QTest::newRow("version") << QStringList { u"--version"_s } << 0 << u"tessaly-config "_s;
    // No arguments, an unknown command and write with only one file all give exit 2 and the usage
    // text.
    QTest::newRow("nothing") << QStringList {} << 2 << u"Usage:"_s;
    QTest::newRow("unknown command") << QStringList { u"erase"_s, u"x"_s } << 2 << u"Usage:"_s;
    // The unknown option is reported even though a valid command follows it, and the message names
    // the option without its dashes.
    QTest::newRow("unknown option") << QStringList { u"--force"_s, u"print"_s, u"x"_s } << 2
                                    << u"Unknown option 'force'"_s;
    QTest::newRow("write with too few files") << QStringList { u"write"_s, u"x"_s } << 2 << u"Usage:"_s;
}

void TestTessalyConfig::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QString out, err;
    QCOMPARE(run(arguments, &out, &err), exitCode);
    // Success text is looked for in stdout and failure text in stderr; both streams are printed if
    // the check fails.
    QVERIFY2((exitCode == 0 ? out : err).contains(said), qPrintable(out + err));
}

QTEST_GUILESS_MAIN(TestTessalyConfig)
#include "tst_tessalyconfig.moc"
