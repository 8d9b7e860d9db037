/*
 * Tests ConfigLoader's reading of a local configuration file and of the main configuration file it
 * names, each test working in a fresh temporary folder. init writes both files from ConfigFixture
 * and opens a LogFile driven by a FixedClock; cleanup runs VERIFY_MESSENGER on the
 * ScriptedMessenger after each test. Most tests edit one of the files, call loadBoth, and then
 * inspect the filled structs m_local, m_schema, m_company and m_options, the messages the
 * messenger recorded, and the last log line. The remaining tests drive ConfigDocument and
 * SettingsFiles directly to check when a save writes the file, its .bak and .org copies, and when
 * it leaves the bytes untouched.
 */
#include "ConfigFixture.h"
#include "ScriptedMessenger.h"
#include "config/ConfigDocument.h"
#include "config/ConfigLoader.h"
#include "config/SettingsFiles.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/LogFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestConfigLoader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsEveryValueDeciphered();
    void malformedFiles_data();
    void malformedFiles();
    void defaultConnectionStringIsWrittenBack_data();
    void defaultConnectionStringIsWrittenBack();
    void secondOrderTableIsIgnored();
    void reloadConfirmsSuccess();
    void unchangedDocumentWritesNothing();
    void changedDocumentKeepsBackup();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
    void historyNames_data();
    void historyNames();

private:
    // Valid only after init has created m_dir; every file a test touches lies under this folder.
    QString root() const { return m_dir->path(); }
    // The main file sits directly in root(), and init's local file names this path, so a clean
    // load must report exactly this value as m_local.configPath.
    QString configPath() const { return root() + u"/config.xml"_s; }
    // Gives LoadLocalConfig only the application root and the local file path; every other field
    // is filled by the load itself.
    LocalConfig localConfig() const;
    // Reads the whole log and returns its last complete line minus the final character, or an
    // empty string when the log can't be opened or holds no newline.
    QString lastLogLine() const;
    // Returns true only when both the local and the main configuration load.
    bool loadBoth();

    // Recreated in each init, so no test sees files left by another.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Fixed time for the log, so log lines don't vary between runs.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)) };
    // Records each message the loader would show; cleared in init and checked in cleanup.
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
    // Outputs of loadBoth; reloadConfirmsSuccess reuses the values its first load left here.
    LocalConfig m_local;
    SchemaMap m_schema;
    CompanyInfo m_company;
    AppOptions m_options;
};

void TestConfigLoader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Creates the folder that holds the log path used on the next line.
    QDir(root()).mkpath(u"logs"_s);
    m_log = std::make_unique<LogFile>(root() + u"/logs/test.log"_s, m_clock);
    m_messenger.clear();
    // Reset so that values loaded in an earlier test can't satisfy this test's schema checks.
    m_schema = SchemaMap();
    // The startup values 1 and 2 written here come back as startLastWindow and startWindowId in
    // loadsEveryValueDeciphered.
    QVERIFY(ConfigFixture::writeFile(
        root() + u"/config-local.xml"_s, ConfigFixture::localConfigXml(configPath(), 1, 2)));
    // A non-empty connection string, so a normal load keeps it and writes no default back (compare
    // defaultConnectionStringIsWrittenBack).
    QVERIFY(ConfigFixture::writeFile(configPath(), ConfigFixture::configXml(u"Driver=X;Database=y"_s)));
}

void TestConfigLoader::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

LocalConfig TestConfigLoader::localConfig() const
{
    LocalConfig local;
    local.appRoot = root();
    local.localConfigPath = root() + u"/config-local.xml"_s;
    return local;
}

QString TestConfigLoader::lastLogLine() const
{
    QFile file(m_log->path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    // When the file ends with a newline, split leaves an empty last part, so index size-2 is the
    // last real line; for "a1\nb2\n" the parts are "a1", "b2" and "", and the result is "b".
    return lines.size() >= 2 ? QString::fromUtf8(lines.at(lines.size() - 2)).chopped(1) : QString();
}

bool TestConfigLoader::loadBoth()
{
    // A new loader on the shared messenger and log, so every call shows and logs through the same
    // objects the tests inspect.
    ConfigLoader loader(m_messenger, *m_log);
    m_local = localConfig();
    // The && skips LoadConfig when the local file fails, so a spoiled local file yields exactly
    // one message.
    return loader.LoadLocalConfig(m_local) && loader.LoadConfig(m_local, m_schema, m_company, m_options);
}

void TestConfigLoader::loadsEveryValueDeciphered()
{
    QVERIFY(loadBoth());
    QVERIFY(m_messenger.shown.isEmpty());
    QCOMPARE(m_local.configPath, configPath());
    QCOMPARE(m_local.startLastWindow, qint16(1));
    QCOMPARE(m_local.startWindowId, qint16(2));
    QCOMPARE(m_schema.connectionString(), u"Driver=X;Database=y"_s);
    // Walks every element and attribute that SchemaMap::tableElements lists and compares each
    // loaded value with the name ConfigFixture::plainName gives for it.
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements()) {
        for (const QString& attribute : table.attributes)
            QCOMPARE(m_schema.value(table.element, attribute), ConfigFixture::plainName(table, attribute));
    }
    // Spot checks of the lookups by table letter: letter 'e' with "payment-comments" yields
    // "e_payment_comments".
    QCOMPARE(m_schema.table(u'a'), u"t_a"_s);
    QCOMPARE(m_schema.column(u'e', u"payment-comments"_s), u"e_payment_comments"_s);
    QCOMPARE(m_schema.column(u'b', u"use-end-date"_s), u"b_use_end_date"_s);
    QCOMPARE(m_company.appSupportUrl, u"http://127.0.0.1/support"_s);
    // No backup exists, which shows the load saved nothing.
    QVERIFY(!QFile::exists(configPath() + u".bak"_s));
}

void TestConfigLoader::malformedFiles_data()
{
    QTest::addColumn<bool>("local"); // which file is spoiled
    QTest::addColumn<QString>("from"); // replaced text; empty: the file is removed
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // %PATH% and %ROOT% stand for the file and the folder
    QTest::addColumn<QString>("logLine"); // empty: nothing is logged

    // The two "missing" rows expect this fixed title; every other row expects the application
    // title.
    const QString fatal = u"Fatal Error: cannot continue"_s;
    const QString title = AppInfo::AppTitle;

    // Removing the local file fails before any parsing, and both the message and the log line name
    // the file and the root folder.
    QTest::newRow("local missing")
        << true << QString() << QString() << fatal
        << u"%PATH% file can not be found.\nPlease make sure that the local configuration file exists in the root path(%ROOT%) of the application."_s
        << u"Fatal Error: %PATH% file can not be found. Please make sure that the local configuration file exists in the root path(%ROOT%) of the application."_s;
    // Swapping the closing tag for "<oops>" leaves XML that can't be parsed; the trailing '*'
    // leaves the parser's own text unchecked, and the empty log column means nothing new may be
    // logged.
    QTest::newRow("local unparsable")
        << true << u"</local-configuration>"_s << u"<oops>"_s << title
        << u"There was a problem in loading local configuration file %PATH%: \n1: *"_s << QString();
    // Renaming the element makes it unfindable; the log line keeps only the first sentence of the
    // shown text, with the line break turned into a blank.
    QTest::newRow("local element missing")
        << true << u"<configuration-file"_s << u"<other-file"_s << title
        << u"Fatal Error: 91: The element configuration-file could not be found.\nOne or more elements could not be found in local-config.xml. Please check your local configuration file before continuing."_s
        << u"Fatal Error: 91: The element configuration-file could not be found. One or more elements could not be found in local-config.xml."_s;
    QTest::newRow("local attribute missing")
        << true << u"window-id="_s << u"window-idx="_s << title
        << u"Fatal Error: 94: The attribute window-id of the element startup-window could not be found.\nOne or more attribute values could not be found in local-config.xml. Please check your local configuration file before continuing."_s
        << u"Fatal Error: 94: The attribute window-id of the element startup-window could not be found. One or more attribute values could not be found in local-config.xml."_s;
    QTest::newRow("local number unreadable")
        << true << u"window-id=\"2\""_s << u"window-id=\"two\""_s << title
        << u"Fatal Error: 13: Type mismatch: the attribute window-id of the element startup-window holds \"two\", not a number."_s
        << u"Fatal Error: 13: Type mismatch: the attribute window-id of the element startup-window holds \"two\", not a number."_s;
    // %CONFIG% in the "from" text is replaced with configPath() before the search, since the local
    // file stores that full path.
    QTest::newRow("local file-path empty")
        << true << u"file-path=\"%CONFIG%\""_s << u"file-path=\"\""_s << title
        << u"Fatal Error: No configuration file has been chosen in %PATH%. *"_s
        << u"Fatal Error: No configuration file has been chosen in %PATH%. *"_s;

    QTest::newRow("config missing")
        << false << QString() << QString() << fatal
        << u"%PATH% file can not be found.\nPlease make sure that the configuration file exists in the root path(%ROOT%) of the application."_s
        << u"Fatal Error: %PATH% file can not be found. Please make sure that the configuration file exists in the root path(%ROOT%) of the application."_s;
    // The "to" text is empty while "from" is not, so the closing tag is deleted and the file kept,
    // rather than the file being removed.
    QTest::newRow("config unparsable")
        << false << u"</configuration>"_s << QString() << title
        << u"There was a problem in loading configuration file %PATH%: \n1: *"_s << QString();
    QTest::newRow("config element missing")
        << false << u"<order-status-table"_s << u"<order-state-table"_s << title
        << u"Fatal Error: 91: The element order-status-table could not be found.\nOne or more elements could not be found in config.xml. Please check your configuration file before continuing."_s
        << u"Fatal Error: 91: The element order-status-table could not be found. One or more elements could not be found in config.xml."_s;
    QTest::newRow("config attribute missing")
        << false << u"password-hint-column-name="_s << u"password-hints="_s << title
        << u"Fatal Error: 94: The attribute password-hint-column-name of the element password-table could not be found.\nOne or more attribute values could not be found in config.xml. Please check your configuration file before continuing."_s
        << u"Fatal Error: 94: The attribute password-hint-column-name of the element password-table could not be found. One or more attribute values could not be found in config.xml."_s;
    // An element of the options part that can't be found gives the same 91 message as a missing
    // table element.
    QTest::newRow("config options missing")
        << false << u"<license-password"_s << u"<license-pass"_s << title
        << u"Fatal Error: 91: The element license-password could not be found.\nOne or more elements could not be found in config.xml. Please check your configuration file before continuing."_s
        << u"Fatal Error: 91: The element license-password could not be found. One or more elements could not be found in config.xml."_s;
}

void TestConfigLoader::malformedFiles()
{
    QFETCH(bool, local);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, logLine);

    // The local column picks which of the two files the row spoils.
    const QString path = local ? root() + u"/config-local.xml"_s : configPath();
    // An empty "from" means the row tests a missing file, so the file is deleted.
    if (from.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString content = QString::fromUtf8(file.readAll());
        file.close();
        // Only "from" may hold %CONFIG%; "to" is written as given.
        from.replace(u"%CONFIG%"_s, configPath());
        // Checks the text is present, so the replacement below really changes the file.
        QVERIFY(content.contains(from));
        QVERIFY(ConfigFixture::writeFile(path, content.replace(from, to)));
    }
    // Puts the spoiled file's path and the root folder into the expected texts; for "config
    // missing", %PATH% becomes root() + "/config.xml".
    const auto expand = [&](QString s) { return s.replace(u"%PATH%"_s, path).replace(u"%ROOT%"_s, root()); };
    // Taken before the load so that rows expecting no log entry can show the last line did not
    // change.
    const QString logBefore = lastLogLine();

    QVERIFY(!loadBoth());

    // Exactly one message: a failure in either file stops the load at that point.
    QCOMPARE(m_messenger.shown.size(), 1);
    const Messenger::Message& message = m_messenger.last();
    QCOMPARE(message.title, title);
    QCOMPARE(message.icon, Messenger::Icon::Critical);
    const QString expected = expand(text); // a trailing '*' stands for the parser's own words
    if (expected.endsWith(u'*'))
        QVERIFY2(message.text.startsWith(expected.chopped(1)), qPrintable(message.text));
    else
        QCOMPARE(message.text, expected);
    // An empty logLine means the failure shows a message without logging it.
    if (logLine.isEmpty()) {
        QCOMPARE(lastLogLine(), logBefore);
    } else {
        const QString expectedLine = expand(logLine);
        const QString line = lastLogLine();
        // Expected log text is matched after a blank because the logger puts its own prefix in
        // front; a row ending in '*' needs only to contain the text, and the others must end with
        // it.
        if (expectedLine.endsWith(u'*'))
            QVERIFY2(line.contains(u" "_s + expectedLine.chopped(1)), qPrintable(line));
        else
            QVERIFY2(line.endsWith(u" "_s + expectedLine), qPrintable(line));
    }
}

void TestConfigLoader::defaultConnectionStringIsWrittenBack_data()
{
    // Each stored value is one the loader replaces with its default connection string.
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << u"    "_s;
    QTest::newRow("eth") << QString(QChar(0xD0));
}

void TestConfigLoader::defaultConnectionStringIsWrittenBack()
{
    QFETCH(QString, stored);
    // The fixture's main file with the row's value as its connection string.
    const QString original = ConfigFixture::configXml(stored);
    QVERIFY(ConfigFixture::writeFile(configPath(), original));

    QVERIFY(loadBoth());

    // The default is built from root(): an SQLite file in the database folder under root, with
    // NoCreat=1 appended.
    const QString expected = u"Driver=SQLite3;Database="_s + root() + u"/database/Tessaly.db;NoCreat=1"_s;
    QCOMPARE(m_schema.connectionString(), expected);

    ConfigDocument written;
    QVERIFY(written.load(configPath()));
    const QDomElement connection
        = firstElement(written.document().documentElement(), u"database-connection"_s);
    // The written value is compared with Encipher's output directly, which relies on enciphering
    // giving the same text for the same input every time.
    QCOMPARE(connection.attribute(u"connection-string"_s), Cool::Encipher(expected, Cool::ConfigPassPhrase));

    // Writing the default back leaves three files: the new config, a .org copy with the same
    // bytes, and a .bak holding the original text.
    QFile config(configPath()), org(configPath() + u".org"_s), bak(configPath() + u".bak"_s);
    QVERIFY(
        config.open(QIODevice::ReadOnly) && org.open(QIODevice::ReadOnly) && bak.open(QIODevice::ReadOnly));
    QCOMPARE(org.readAll(), config.readAll());
    QCOMPARE(QString::fromUtf8(bak.readAll()), original);

    // The next start reads the written default as an ordinary value and writes nothing more.
    QVERIFY(QFile::remove(configPath() + u".org"_s));
    // Removing .org first lets the check below show that this second load made no new copy.
    QVERIFY(loadBoth());
    QCOMPARE(m_schema.connectionString(), expected);
    QVERIFY(!QFile::exists(configPath() + u".org"_s));
}

void TestConfigLoader::secondOrderTableIsIgnored()
{
    // Like the fixture's other files, but with a short connection string, which is enough for this
    // test.
    QString xml = ConfigFixture::configXml(u"Driver=X"_s);
    // A second order-table element is put after the fixture's own, with its name enciphered like
    // every stored name.
    const QString second = u"<order-table table-name=\"%1\"/></database-configuration>"_s.arg(
        Cool::Encipher(u"later_orders"_s, Cool::ConfigPassPhrase));
    xml.replace(u"</database-configuration>"_s, second);
    QVERIFY(ConfigFixture::writeFile(configPath(), xml));

    QVERIFY(loadBoth());
    // Table 'e' still has the name from the first element, so the later duplicate has no effect.
    QCOMPARE(m_schema.table(u'e'), u"t_e"_s);
}

void TestConfigLoader::reloadConfirmsSuccess()
{
    // The first load shows no message, so the list below holds only the reload's confirmation.
    QVERIFY(loadBoth());
    ConfigLoader loader(m_messenger, *m_log);
    // The extra true argument makes a successful LoadConfig show a confirmation with the
    // application title.
    QVERIFY(loader.LoadConfig(m_local, m_schema, m_company, m_options, true));
    QCOMPARE(m_messenger.texts(), QStringList { u"Database configuration was reloaded successfully..."_s });
    QCOMPARE(m_messenger.last().title, AppInfo::AppTitle);
}

// Setting an attribute to the value it already holds leaves the document unchanged, and
// saveIfChanged then reports success without touching the file.
void TestConfigLoader::unchangedDocumentWritesNothing()
{
    const QString path = root() + u"/config-local.xml"_s;
    const QDateTime before = QFileInfo(path).lastModified();
    ConfigDocument document;
    QVERIFY(document.load(path));
    // init wrote window-id as 2, so setting "2" changes nothing.
    QVERIFY(document.setAttribute({ u"local-options"_s, u"startup-window"_s }, u"window-id"_s, u"2"_s));
    QVERIFY(!document.changed());
    QVERIFY(document.saveIfChanged());
    QVERIFY(!QFile::exists(path + u".bak"_s));
    // The same modification time shows the file was not rewritten.
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

// A real change is saved after the old bytes are copied to .bak, and the loader then reads the new
// value back.
void TestConfigLoader::changedDocumentKeepsBackup()
{
    const QString path = root() + u"/config-local.xml"_s;
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    ConfigDocument document;
    QVERIFY(document.load(path));
    QVERIFY(document.setAttribute({ u"local-options"_s, u"startup-window"_s }, u"window-id"_s, u"3"_s));
    // A path to an element that doesn't exist makes setAttribute return false, and the save still
    // goes ahead with the earlier change.
    QVERIFY(!document.setAttribute({ u"no-such-element"_s }, u"x"_s, u"1"_s));
    QVERIFY(document.saveIfChanged());

    QFile bak(path + u".bak"_s);
    QVERIFY(bak.open(QIODevice::ReadOnly));
    QCOMPARE(bak.readAll(), before);
    ConfigLoader loader(m_messenger, *m_log);
    LocalConfig local = localConfig();
    // Reloading through ConfigLoader shows the saved window-id of 3, while the untouched
    // startLastWindow keeps its 1.
    QVERIFY(loader.LoadLocalConfig(local));
    QCOMPARE(local.startWindowId, qint16(3));
    QCOMPARE(local.startLastWindow, qint16(1));
}

void TestConfigLoader::deepNestingIsRefused_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("levels"); // nested inside the document element and the options element
    QTest::addColumn<bool>("loads");
    // With the two enclosing elements from the levels comment, 62 levels make a depth of 64, the
    // most the loader accepts; 63 make 65 and are refused.
    QTest::newRow("config, deepest allowed") << false << 62 << true;
    QTest::newRow("config, one level too deep") << false << 63 << false;
    // Far deeper input, in either file, must end in the same refusal.
    QTest::newRow("config, 40000 levels") << false << 40000 << false;
    QTest::newRow("local, 40000 levels") << true << 40000 << false;
}

void TestConfigLoader::deepNestingIsRefused()
{
    QFETCH(bool, local);
    QFETCH(int, levels);
    QFETCH(bool, loads);
    // A given number of opening tags followed by as many closing ones; 2 levels give
    // "<n><n></n></n>".
    const QString deep = u"<n>"_s.repeated(levels) + u"</n>"_s.repeated(levels);
    const QString path = local ? root() + u"/config-local.xml"_s : configPath();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString content = QString::fromUtf8(file.readAll());
    file.close();
    // The nesting is placed just before the options element closes, so it sits inside that
    // element.
    const QString anchor = local ? u"</local-options>"_s : u"</options>"_s;
    QVERIFY(content.contains(anchor));
    QVERIFY(ConfigFixture::writeFile(path, content.replace(anchor, deep + anchor)));

    QCOMPARE(loadBoth(), loads);
    // A row that loads shows no message, so there is nothing more to check.
    if (loads)
        return;
    QCOMPARE(m_messenger.shown.size(), 1);
    const QString expected = local ? u"There was a problem in loading local configuration file "_s
                                   : u"There was a problem in loading configuration file "_s;
    // The refusal arrives as a parse problem in the file that holds the nesting, in the same form
    // as an unparsable file.
    QVERIFY2(m_messenger.last().text.startsWith(expected + path + u": \n1: "_s),
        qPrintable(m_messenger.last().text));
    QVERIFY2(m_messenger.last().text.contains(u"nested deeper than 64 levels"_s),
        qPrintable(m_messenger.last().text));
}

// The history's element is optional: a file without it gets the default names and is written back
// byte for byte as it was, after a save of other values too; a file with it gets its names, and
// one it leaves out keeps its default.
void TestConfigLoader::historyNames_data()
{
    QTest::addColumn<QString>("element"); // written before </database-configuration>, plain names
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("kindColumn");

    // With no element, the table and the kind column keep their default names.
    QTest::newRow("absent") << QString() << u"change_history"_s << u"change_kind"_s;
    QTest::newRow("given") << u"<history-table table-name=\"audit\" change-kind-column-name=\"what\"/>"_s
                           << u"audit"_s << u"what"_s;
    // Only the table is named, so the kind column keeps its default.
    QTest::newRow("table only") << u"<history-table table-name=\"audit\"/>"_s << u"audit"_s
                                << u"change_kind"_s;
}

void TestConfigLoader::historyNames()
{
    QFETCH(QString, element);
    QFETCH(QString, table);
    QFETCH(QString, kindColumn);
    QString xml = ConfigFixture::configXml(u"Driver=X;Database=y"_s);
    if (!element.isEmpty()) {
        // Enciphered, as every name of the element is.
        QDomDocument parsed;
        QVERIFY(parsed.setContent(element));
        // Each attribute of the plain element is rewritten with its value enciphered and its name
        // kept.
        QDomNamedNodeMap attributes = parsed.documentElement().attributes();
        QString enciphered = u"<history-table"_s;
        for (int i = 0; i < attributes.count(); ++i)
            enciphered += u" %1=\"%2\""_s.arg(attributes.item(i).nodeName(),
                Cool::Encipher(attributes.item(i).nodeValue(), Cool::ConfigPassPhrase));
        // The search includes the four blanks the fixture writes before the closing tag; with any
        // other indentation nothing would be replaced and the rows that give names would fail.
        xml.replace(u"    </database-configuration>"_s,
            u"        "_s + enciphered + u"/>\n    </database-configuration>"_s);
    }
    QVERIFY(ConfigFixture::writeFile(configPath(), xml));
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes as written, for the byte-for-byte checks after the saves below.
    const QByteArray before = file.readAll();
    file.close();

    QVERIFY(loadBoth());
    QVERIFY(m_messenger.shown.isEmpty());
    // Letter 'z' is the history table; record-key is never given in any row, so it always keeps
    // its default.
    QCOMPARE(m_schema.table(u'z'), table);
    QCOMPARE(m_schema.column(u'z', u"change-kind"_s), kindColumn);
    QCOMPARE(m_schema.column(u'z', u"record-key"_s), u"record_key"_s);

    // Saved unedited from the Database Configuration view, and after a value set and set back.
    QList<DataConfigNode> nodes;
    QString error;
    QVERIFY2(SettingsFiles::readDataConfig(configPath(), &nodes, &error), qPrintable(error));
    // Finds the kind column's attribute among the nodes the view shows; its value must be the
    // plain name, already deciphered.
    const auto shown = std::find_if(nodes.cbegin(), nodes.cend(), [](const DataConfigNode& node) {
        return node.isAttribute && node.name == u"change-kind-column-name";
    });
    QVERIFY(shown != nodes.cend());
    QCOMPARE(shown->value, kindColumn);
    // Saving the nodes unedited reports Unchanged and leaves the file as it was.
    QCOMPARE(SettingsFiles::saveDataConfig(configPath(), nodes).status, ConfigWrite::Unchanged);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // Setting the display to 1 and back to 0 saves twice, yet the final bytes match the original,
    // so no absent history element is added on save.
    QCOMPARE(SettingsFiles::saveLicensePasswordDisplay(configPath(), 1).status, ConfigWrite::Saved);
    QCOMPARE(SettingsFiles::saveLicensePasswordDisplay(configPath(), 0).status, ConfigWrite::Saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(TestConfigLoader)
#include "tst_configloader.moc"
