// Writing configuration files back in place: the text stays as it was, apart from changed values.
#include "ConfigFixture.h"
#include "config/ConfigDocument.h"
#include "config/SettingsFiles.h"
#include "config/XmlText.h"
#include "data/SqlNames.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Covers XmlText parsing and in-place editing, ConfigDocument saves with backups, the
// SettingsFiles readers and writers, and SqlNames checks. init gives each test a new temporary
// directory, so files and .bak copies never carry over between tests.
class TestXmlText : public QObject {
    Q_OBJECT

private slots:
    void init();
    void unchangedTextIsKeptByteForByte_data();
    void unchangedTextIsKeptByteForByte();
    void changedValueReplacesOnlyItsText();
    void valuesAreResolvedAndEscaped();
    void newAttributeGoesAfterTheLast();
    void malformedTextIsRefused_data();
    void malformedTextIsRefused();
    void savedDocumentKeepsOrderAndBackup();
    void dataConfigurationSavesOnlyEditedValues();
    void dataConfigurationShowsFileOrder();
    void optionsWriterLeavesUnchangedFileAlone();
    void tableAndColumnNames_data();
    void tableAndColumnNames();

private:
    // Every file-based test writes its main file under this one name; the .bak copy and
    // config-local.xml sit beside it.
    QString path() const { return m_dir->path() + u"/config.xml"_s; }
    // Returns "<missing>" when the file cannot be opened, so a comparison against expected bytes
    // fails with a readable value.
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Held by pointer so that init can replace it before each test, deleting the previous
    // directory and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Attributes out of the usual order, a comment, single quotes, CR LF line ends and entities.
static const QByteArray Sample
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!-- kept as written -->\r\n"
      "<configuration>\r\n"
      "  <company app-url='http://a/?x=1&amp;y=2'  home-url=\"h\"\tapp-support-url=\"s\" />\r\n"
      "  <options><license-password   display=\"0\"/><!-- here too --></options>\r\n"
      "  <other note=\"&lt;&#233;&gt;\">text</other>\r\n"
      "</configuration>\r\n";

void TestXmlText::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestXmlText::unchangedTextIsKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("sample") << Sample;
    // A UTF-8 byte order mark before the declaration must also come back unchanged.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + Sample;
    QTest::newRow("fixture") << ConfigFixture::configXml(u"Driver=X"_s).toUtf8();
    // Single Latin-1 bytes under an ISO-8859-1 declaration must come back as the same single
    // bytes.
    QTest::newRow("latin-1") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9t\xE9\"/>");
}

// Parses each row and sets every attribute to its own value. setAttribute must report no change
// each time, and toBytes must return the input exactly, including comments, quotes, spacing and
// line ends.
void TestXmlText::unchangedTextIsKeptByteForByte()
{
    QFETCH(QByteArray, bytes);
    XmlText text;
    QString error;
    QVERIFY2(text.parse(bytes, &error), qPrintable(error));
    // Setting every value to what it is changes nothing.
    for (int e = 0; e < text.elements().size(); ++e) {
        // setAttribute returns true only when the stored value actually changes.
        for (const XmlText::Attribute& a : text.elements().at(e).attributes)
            QVERIFY(!text.setAttribute(e, a.name, a.value));
    }
    QVERIFY(!text.changed());
    QCOMPARE(text.toBytes(), bytes);
}

void TestXmlText::changedValueReplacesOnlyItsText()
{
    XmlText text;
    QVERIFY(text.parse(Sample));
    // elementAt takes the path of element names below the root; a result above zero means the
    // element was found.
    const int company = text.elementAt({ u"company"_s });
    QVERIFY(company > 0);
    // The attributes in file order, as the file has them.
    QStringList names;
    for (const XmlText::Attribute& a : text.elements().at(company).attributes)
        names << a.name;
    QCOMPARE(names, (QStringList { u"app-url"_s, u"home-url"_s, u"app-support-url"_s }));

    // Two changes in different elements. The expected bytes are Sample with only those two quoted
    // values replaced, so the tab, single quotes, spacing and CR LF all stay.
    QVERIFY(text.setAttribute(company, u"home-url"_s, u"http://new/"_s));
    QVERIFY(text.setAttribute(text.elementAt({ u"options"_s, u"license-password"_s }), u"display"_s, u"1"_s));
    QVERIFY(text.changed());
    QByteArray expected = Sample;
    expected.replace("home-url=\"h\"", "home-url=\"http://new/\"");
    expected.replace("display=\"0\"", "display=\"1\"");
    QCOMPARE(text.toBytes(), expected);

    // Setting a value to what it already is changes nothing.
    XmlText same;
    // A fresh parse is needed because text already holds changes. The company index from text
    // still applies because both parsed the same bytes.
    QVERIFY(same.parse(Sample));
    QVERIFY(!same.setAttribute(company, u"home-url"_s, u"h"_s));
    QVERIFY(!same.changed());
}

void TestXmlText::valuesAreResolvedAndEscaped()
{
    XmlText text;
    QVERIFY(text.parse(Sample));
    const int company = text.elementAt({ u"company"_s });
    // Values are read with references resolved: &amp; becomes &, and in note &lt;, &#233; and &gt;
    // become <, é and >.
    QCOMPARE(text.elements().at(company).attribute(u"app-url"_s)->value, u"http://a/?x=1&y=2"_s);
    const int other = text.elementAt({ u"other"_s });
    QCOMPARE(text.elements().at(other).attribute(u"note"_s)->value, u"<\u00e9>"_s);

    // A quote of the attribute's own kind, '&' and '<' are written as references.
    QVERIFY(text.setAttribute(company, u"app-url"_s, u"it's <a&b> \"q\""_s));
    // app-url is single-quoted in Sample, so its apostrophe becomes &apos; while the double quotes
    // stay literal. > is written as &gt; as well.
    const QByteArray written = text.toBytes();
    QVERIFY2(written.contains("app-url='it&apos;s &lt;a&amp;b&gt; \"q\"'"), written.constData());
    // Reading the output again, with XmlText and with QDomDocument, must both give back the
    // original string.
    XmlText again;
    QVERIFY(again.parse(written));
    QCOMPARE(again.elements().at(company).attribute(u"app-url"_s)->value, u"it's <a&b> \"q\""_s);
    QDomDocument dom;
    QVERIFY(dom.setContent(written));
    QCOMPARE(
        dom.documentElement().firstChildElement(u"company"_s).attribute(u"app-url"_s), u"it's <a&b> \"q\""_s);
}

void TestXmlText::newAttributeGoesAfterTheLast()
{
    XmlText text;
    QVERIFY(text.parse(Sample));
    const int password = text.elementAt({ u"options"_s, u"license-password"_s });
    // The first call adds extra after display, the last attribute. The second call only changes
    // its value, so a single extra="2" appears, separated by one space, right before />.
    QVERIFY(text.setAttribute(password, u"extra"_s, u"1"_s));
    QVERIFY(text.setAttribute(password, u"extra"_s, u"2"_s));
    QByteArray expected = Sample;
    expected.replace("display=\"0\"/>", "display=\"0\" extra=\"2\"/>");
    QCOMPARE(text.toBytes(), expected);
}

// Rows: an end tag that does not match its start, an unquoted value, no bytes at all, and a second
// root element.
void TestXmlText::malformedTextIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unclosed") << QByteArray("<a><b x=\"1\"></a>");
    QTest::newRow("unquoted") << QByteArray("<a x=1/>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
}

void TestXmlText::malformedTextIsRefused()
{
    QFETCH(QByteArray, bytes);
    XmlText text;
    QString error;
    // A refusal must always come with a non-empty message.
    QVERIFY(!text.parse(bytes, &error));
    QVERIFY(!error.isEmpty());
}

void TestXmlText::savedDocumentKeepsOrderAndBackup()
{
    QVERIFY(ConfigFixture::writeFile(path(), QString::fromUtf8(Sample)));
    // Two loads and saves in a row. The file ends with y, and .bak holds the file as it stood
    // before the last save, with x rather than the original h.
    for (int run = 0; run < 2; ++run) {
        ConfigDocument document;
        QVERIFY(document.load(path()));
        QVERIFY(document.setAttribute({ u"company"_s }, u"home-url"_s, run == 0 ? u"x"_s : u"y"_s));
        QVERIFY(document.saveIfChanged());
    }
    QByteArray expected = Sample;
    expected.replace("home-url=\"h\"", "home-url=\"y\"");
    QCOMPARE(read(path()), expected);
    QByteArray previous = Sample;
    previous.replace("home-url=\"h\"", "home-url=\"x\"");
    QCOMPARE(read(path() + u".bak"_s), previous);
}

// Returns an empty list if reading fails, after logging the error, so the callers' size checks
// then fail.
static QList<DataConfigNode> readNodes(const QString& path)
{
    QList<DataConfigNode> nodes;
    QString error;
    if (!SettingsFiles::readDataConfig(path, &nodes, &error))
        qWarning("%s", qPrintable(error));
    return nodes;
}

void TestXmlText::dataConfigurationSavesOnlyEditedValues()
{
    const QByteArray original = ConfigFixture::configXml(u"Driver=X"_s).toUtf8();
    QVERIFY(ConfigFixture::writeFile(path(), QString::fromUtf8(original)));

    // Saving the values as read writes nothing.
    QList<DataConfigNode> nodes = readNodes(path());
    // The fixture's elements and attributes are flattened into one list of over a hundred nodes.
    QVERIFY(nodes.size() > 100);
    // Saving values that were not edited reports Unchanged, writes nothing and creates no .bak, so
    // the file keeps its exact bytes.
    QCOMPARE(SettingsFiles::saveDataConfig(path(), nodes).status, ConfigWrite::Unchanged);
    QVERIFY(!QFile::exists(path() + u".bak"_s));
    QCOMPARE(read(path()), original);

    // One edited value: the file differs from the one read only in that value's text.
    for (DataConfigNode& node : nodes) {
        // Only this one attribute is edited; in the file it is stored enciphered.
        if (node.isAttribute && node.name == u"disk-serial-number-column-name")
            node.value = u"dsn_new"_s;
    }
    QCOMPARE(SettingsFiles::saveDataConfig(path(), nodes).status, ConfigWrite::Saved);
    QByteArray expected = original;
    const QByteArray before = Cool::Encipher(u"a_disk_serial_number"_s, Cool::ConfigPassPhrase).toLatin1();
    // The old ciphertext must occur exactly once so that replacing it changes only this value in
    // the expected bytes.
    QVERIFY(expected.count(before) == 1);
    expected.replace(before, Cool::Encipher(u"dsn_new"_s, Cool::ConfigPassPhrase).toLatin1());
    QCOMPARE(read(path()), expected);
    // The backup holds the file as it was before this save.
    QCOMPARE(read(path() + u".bak"_s), original);

    // An emptied value is written as an empty attribute.
    for (DataConfigNode& node : nodes) {
        if (node.isAttribute && node.name == u"disk-serial-number-column-name")
            node.value.clear();
    }
    QCOMPARE(SettingsFiles::saveDataConfig(path(), nodes).status, ConfigWrite::Saved);
    // An emptied value is kept as an attribute with empty quotes rather than being removed.
    QVERIFY(read(path()).contains("disk-serial-number-column-name=\"\""));
}

void TestXmlText::dataConfigurationShowsFileOrder()
{
    QString xml = ConfigFixture::configXml(u"Driver=X"_s);
    // table-name last in one element, a comment before it, and the tree's own tag attribute elsewhere.
    const QString enc = Cool::Encipher(u"t_j"_s, Cool::ConfigPassPhrase);
    // The whole payment-status-table element, up to and including its "/>", is swapped for a
    // comment followed by the element with table-name moved last. All three values are the same
    // ciphertext.
    const qsizetype start = xml.indexOf(u"<payment-status-table"_s);
    const qsizetype end = xml.indexOf(u"/>"_s, start) + 2;
    xml.replace(start, end - start,
        u"<!-- moved --><payment-status-table primary-key-column-name=\"%1\" payment-status-column-name=\"%1\" table-name=\"%1\"/>"_s
            .arg(enc));
    // This attribute must not show up in the order-status-table list checked below.
    xml.replace(u"<order-status-table"_s, u"<order-status-table UnID_trv_node_val_22134=\"Key9\""_s);
    QVERIFY(ConfigFixture::writeFile(path(), xml));
    const QList<DataConfigNode> nodes = readNodes(path());
    QVERIFY(nodes.size() > 2);
    // The root comes first at depth 0. The connection-string attribute follows its element at
    // depth 2, with its value shown deciphered.
    QCOMPARE(nodes.first().name, u"database-configuration"_s);
    QCOMPARE(nodes.first().depth, 0);
    QCOMPARE(nodes.at(1).name, u"database-connection"_s);
    QCOMPARE(nodes.at(2).name, u"connection-string"_s);
    QCOMPARE(nodes.at(2).value, u"Driver=X"_s);
    QCOMPARE(nodes.at(2).depth, 2);
    QStringList payment;
    QStringList orderStatus;
    // Attributes follow their element in the list, so stepping back past attribute nodes finds the
    // element that owns attribute i.
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes.at(i).isAttribute)
            continue;
        int e = i;
        while (nodes.at(e).isAttribute)
            --e;
        if (nodes.at(e).name == u"payment-status-table")
            payment << nodes.at(i).name;
        if (nodes.at(e).name == u"order-status-table")
            orderStatus << nodes.at(i).name;
    }
    // The attributes appear in the order the edited file gives them, with table-name last.
    QCOMPARE(payment,
        (QStringList { u"primary-key-column-name"_s, u"payment-status-column-name"_s, u"table-name"_s }));
    // The fixture's own order is kept, and the added attribute is absent.
    QCOMPARE(orderStatus,
        (QStringList { u"table-name"_s, u"primary-key-column-name"_s, u"order-status-column-name"_s }));
}

void TestXmlText::optionsWriterLeavesUnchangedFileAlone()
{
    const QString local = m_dir->path() + u"/config-local.xml"_s;
    // The local file holds the same two values that the first saveStartupWindow call asks for, so
    // that call reports Unchanged and makes no backup.
    QVERIFY(ConfigFixture::writeFile(local, ConfigFixture::localConfigXml(path(), 0, 1)));
    const QByteArray original = read(local);
    QCOMPARE(SettingsFiles::saveStartupWindow(local, 0, 1).status, ConfigWrite::Unchanged);
    QVERIFY(!QFile::exists(local + u".bak"_s));
    // Changing only the first value rewrites just start-last-window, and .bak receives the file as
    // it was before.
    QCOMPARE(SettingsFiles::saveStartupWindow(local, 1, 1).status, ConfigWrite::Saved);
    QByteArray expected = original;
    expected.replace("start-last-window=\"0\"", "start-last-window=\"1\"");
    QCOMPARE(read(local), expected);
    QCOMPARE(read(local + u".bak"_s), original);

    // The local file has no element for this value, so the save fails and returns this fixed
    // message naming the file.
    const ConfigWrite missing = SettingsFiles::saveLicensePasswordDisplay(local, 1);
    QCOMPARE(missing.status, ConfigWrite::Failed);
    QCOMPARE(missing.error,
        u"One or more elements could not be found in config-local.xml. Please check your configuration file before continuing."_s);
}

void TestXmlText::tableAndColumnNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // empty: accepted

    QTest::newRow("plain") << u"IssuedKey"_s << QString();
    QTest::newRow("schema.table") << u"dbo.Orders"_s << QString();
    QTest::newRow("brackets") << u"[Order Details]"_s << QString();
    QTest::newRow("double quotes") << u"\"Order Details\""_s << QString();
    QTest::newRow("quoted schema") << u"\"sales\".[Order Details]"_s << QString();
    // Doubled double quotes inside a quoted name are accepted and do not unbalance it.
    QTest::newRow("doubled quote inside") << u"\"say \"\"hi\"\"\""_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("semicolon") << u"t; DROP TABLE users"_s << u"contains ';'"_s;
    QTest::newRow("quoted semicolon") << u"\"a;b\""_s << u"contains ';'"_s;
    QTest::newRow("line comment") << u"col -- rest"_s << u"contains a comment or escape marker"_s;
    QTest::newRow("block comment") << u"col/*x*/"_s << u"contains a comment or escape marker"_s;
    QTest::newRow("open quote") << u"\"Order Details"_s << u"has an unbalanced quote or bracket"_s;
    QTest::newRow("open bracket") << u"[Order Details"_s << u"has an unbalanced quote or bracket"_s;
    QTest::newRow("lone apostrophe") << u"O'Brien"_s << u"has an unbalanced quote or bracket"_s;
    QTest::newRow("extra column") << u"a, b FROM x"_s << u"is not a plain or quoted name"_s;
    QTest::newRow("unquoted blank") << u"Order Details"_s << u"is not a plain or quoted name"_s;
}

void TestXmlText::tableAndColumnNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The reason text is compared exactly, so any change to a message must change these rows too.
    QCOMPARE(SqlNames::unsafeReason(name), reason);
}

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"
