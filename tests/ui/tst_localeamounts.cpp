// The Orders and License Keys lists in the locale a started program has (its environment, which
// QApplication hands to the C library, not only Qt's default locale): amounts and numbers are shown,
// totalled, copied, printed and exported exactly as the database holds them, whether the money
// columns are floating (DOUBLE PRECISION, REAL) or exact (NUMERIC). CTest runs this once per locale
// and database (TESSALY_TEST_LOCALE names the locale the environment sets, with its decimal point).
#include "ProcessLocale.h"
#include "TestApp.h"
#include "WindowTest.h"
#include "core/AppInfo.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListRows.h"
#include "ui/common/FlatListView.h"
#include "ui/common/ListExport.h"
#include "ui/common/ListPrint.h"
#include "ui/main/MainWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An amount in cents, from the database's own text ("7.5", "7.50", "1.2345675e+06"); the fixtures'
// amounts have at most two decimals, which a double rounds to exactly.
qint64 cents(const QString& stored)
{
    return stored.isEmpty() ? 0 : qint64(std::llround(stored.toDouble() * 100));
}

QString centsText(qint64 value)
{
    const QString sign = value < 0 ? u"-"_s : QString();
    value = std::abs(value);
    return sign + u"%1.%2"_s.arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
}

// The cells of a workbook's first sheet by their header: header -> one value per data row.
QHash<QString, QStringList> sheetColumns(const QString& path)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s });
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QHash<QString, QString> headerOf; // column letters -> header
    QHash<QString, QStringList> columns;
    QString ref;
    QString value;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"c") {
            ref = xml.attributes().value(u"r"_s).toString();
            // Numbers carry no type; a text cell is marked so, and stays apart.
            const QString type = xml.attributes().value(u"t"_s).toString();
            value = type.isEmpty() || type == u"n" ? QString() : u"text:"_s;
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            value += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"c") {
            static const QRegularExpression parts(u"^([A-Z]+)(\\d+)$"_s);
            const QRegularExpressionMatch match = parts.match(ref);
            const int row = match.captured(2).toInt();
            if (row == 1) {
                headerOf.insert(match.captured(1), value.mid(5));
            } else {
                QStringList& cells = columns[headerOf.value(match.captured(1))];
                while (cells.size() < row - 2)
                    cells << QString();
                cells << value;
            }
        }
    }
    return columns;
}

} // namespace

class TestLocaleAmounts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ordersHoldTheStoredAmounts_data();
    void ordersHoldTheStoredAmounts();
    void licenseKeysHoldTheStoredNumbers();

private:
    template <typename T> T* child(const QString& name) { return findControl<T>(m_window.get(), name); }
    // Lists every record of the view: All, no other filter.
    void listAll(const QString& navigation, const QString& all, const QString& search);
    // The clipboard's rows after Ctrl+C on every row of the list, by header.
    QList<QHash<QString, QString>> copiedRows(FlatListView* list);
    QString printedText(FlatListView* list);
    QHash<QString, QStringList> exported(FlatListView* list);

    TestApp m_app;
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_dir;
};

void TestLocaleAmounts::initTestCase()
{
    const QByteArray name = qgetenv("TESSALY_TEST_LOCALE");
    const QByteArray point = qgetenv("TESSALY_TEST_DECIMAL_POINT");
    QVERIFY2(!name.isEmpty() && point.size() == 1,
        "TESSALY_TEST_LOCALE and TESSALY_TEST_DECIMAL_POINT name the locale this run is for");
    const QString problem = localeProblem(name, point.at(0));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // As a started program has it: the C library's numbers in the environment's locale until the
    // program opens its first connection, and Qt's in the same one.
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), name);
    QCOMPARE(QLocale().decimalPoint(), QString(QLatin1Char(point.at(0))));
}

void TestLocaleAmounts::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    m_app.context->restricted = false;
    m_app.context->currentUserName = AppInfo::AdministratorName;
    // The drivers read numbers in the "C" form from here on, whatever the environment says.
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
}

void TestLocaleAmounts::cleanup()
{
    m_window.reset();
    m_app.database.sql(u"DROP TABLE IF EXISTS order_amounts"_s);

    VERIFY_TEST_END(m_app.messenger);
}

void TestLocaleAmounts::listAll(const QString& navigation, const QString& all, const QString& search)
{
    if (!m_window)
        m_window = showMainWindow(*m_app.context);
    clickControl(m_window.get(), navigation);
    child<QRadioButton>(all)->setChecked(true);
    if (auto* software = m_window->findChild<QCheckBox*>(u"chkOrderSoftwareOnly"_s))
        software->setChecked(false);
    clickControl(m_window.get(), search);
}

QList<QHash<QString, QString>> TestLocaleAmounts::copiedRows(FlatListView* list)
{
    auto* rows = static_cast<CheckableRowModel*>(list->model());
    list->setFocus();
    list->selectionModel()->select(QItemSelection(rows->index(0, 0), rows->index(rows->rowCount() - 1, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QList<QHash<QString, QString>> copied;
    if (lines.isEmpty())
        return copied;
    const QStringList headers = lines.first().split(u'\t');
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QStringList cells = lines.at(line).trimmed().split(u'\t');
        QHash<QString, QString> row;
        for (qsizetype i = 0; i < headers.size(); ++i)
            row.insert(headers.at(i).trimmed(), cells.value(i).trimmed());
        copied << row;
    }
    return copied;
}

QString TestLocaleAmounts::printedText(FlatListView* list)
{
    auto* rows = static_cast<CheckableRowModel*>(list->model());
    std::vector<int> all;
    for (int row = 0; row < rows->rowCount(); ++row)
        all.push_back(row);
    const auto document = ListPrint::document(*rows, all, ListExport::shownColumns(list), u"List"_s,
        QString(), QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    return document->toPlainText();
}

QHash<QString, QStringList> TestLocaleAmounts::exported(FlatListView* list)
{
    const QString path = m_dir.filePath(u"list.xlsx"_s);
    QFile::remove(path);
    ListExport::FileFormat format;
    format.kind = ListExport::FileFormat::Xlsx;
    format.csv.locale = QLocale();
    const ListExport::Result result = ListExport::write(list, path, false, {}, false, format);
    if (result.outcome != ListExport::Outcome::Written)
        return {};
    return sheetColumns(path);
}

void TestLocaleAmounts::ordersHoldTheStoredAmounts_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("double precision") << u"DOUBLE PRECISION"_s;
    QTest::newRow("real") << u"REAL"_s;
    QTest::newRow("numeric") << u"NUMERIC(12,2)"_s;
}

void TestLocaleAmounts::ordersHoldTheStoredAmounts()
{
    QFETCH(QString, type);
    // The sample orders in a table of their own whose amounts have the type of the row, under a
    // name in mixed case as a site's config.xml may give it; one amount beyond a million.
    TestDatabase& db = m_app.database;
    db.sql(u"DROP TABLE IF EXISTS order_amounts"_s);
    const QString create = u"CREATE TABLE order_amounts (order_id INTEGER NOT NULL PRIMARY KEY, "
                           "customer_id INTEGER, order_date TIMESTAMP, sub_total %1, tax %1, shipping %1, "
                           "handling %1, grand_total %1, software_flag SMALLINT, order_status_id SMALLINT, "
                           "payment_status_id SMALLINT, payment_comments VARCHAR(255))"_s.arg(type);
    db.sql(create);
    db.sql(u"INSERT INTO order_amounts SELECT * FROM orders"_s);
    db.sql(u"UPDATE order_amounts SET sub_total = 1234567.5, grand_total = 1234577.25 WHERE order_id = 3"_s);
    QCOMPARE(db.sql(u"SELECT COUNT(*) FROM order_amounts"_s), db.sql(u"SELECT COUNT(*) FROM orders"_s));
    m_app.context->schema.setValue(u"order-table"_s, u"table-name"_s, u"Order_Amounts"_s);
    if (!TestDatabase::isPostgres()) // SQLite keeps a name's case; PostgreSQL folds it
        m_app.context->schema.setValue(u"order-table"_s, u"table-name"_s, u"order_amounts"_s);

    // The database's own texts of the amounts, by order.
    struct Stored {
        qint64 subTotal, tax, shippingAndHandling, grandTotal;
    };
    QHash<QString, Stored> stored;
    const QStringList lines = db.sql(u"SELECT order_id, sub_total, tax, shipping, handling, grand_total "
                                     "FROM order_amounts"_s)
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList f = line.split(u'|');
        QCOMPARE(f.size(), 6);
        stored.insert(
            f.at(0), { cents(f.at(1)), cents(f.at(2)), cents(f.at(3)) + cents(f.at(4)), cents(f.at(5)) });
    }

    listAll(u"cmdMOrder"_s, u"optOrderAll"_s, u"cmdOrderReload"_s);
    auto* list = child<FlatListView>(u"lvOrder"_s);
    CheckableRowModel* rows = listRows(m_window.get(), u"lvOrder"_s);
    QCOMPARE(rows->rowCount(), int(stored.size()));

    // Shown: each amount equals the stored one, with "." and two decimals until amounts are shown
    // in the locale's form.
    static const QRegularExpression amountForm(u"^-?\\d+\\.\\d\\d$"_s);
    const QStringList amountHeaders { u"Sub Total"_s, u"Tax"_s, u"Shipping & Handling"_s, u"Grand Total"_s };
    const auto expected = [&](const QString& order) {
        const Stored s = stored.value(order);
        return QStringList { centsText(s.subTotal), centsText(s.tax), centsText(s.shippingAndHandling),
            centsText(s.grandTotal) };
    };
    qint64 sums[3] = {};
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString order = rows->row(row).text(0);
        QVERIFY2(stored.contains(order), qPrintable(order));
        const QStringList shown { rows->row(row).text(10), rows->row(row).text(11), rows->row(row).text(12),
            rows->row(row).text(13) };
        for (const QString& amount : shown)
            QVERIFY2(amountForm.match(amount).hasMatch(), qPrintable(order + u": "_s + amount));
        QCOMPARE(shown, expected(order));
        sums[0] += stored.value(order).subTotal;
        sums[1] += stored.value(order).tax;
        sums[2] += stored.value(order).grandTotal;
    }

    // The status line's totals, then those of two ticked orders.
    const QString all = u"Sub Total %1, Tax %2, Grand Total %3"_s.arg(
        centsText(sums[0]), centsText(sums[1]), centsText(sums[2]));
    QTRY_COMPARE(m_window->totalsText(), all);
    qint64 ticked[3] = {};
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString order = rows->row(row).text(0);
        const bool tick = order == u"1"_s || order == u"3"_s;
        rows->setChecked(row, tick);
        if (tick) {
            ticked[0] += stored.value(order).subTotal;
            ticked[1] += stored.value(order).tax;
            ticked[2] += stored.value(order).grandTotal;
        }
    }
    QTRY_COMPARE(m_window->totalsText(),
        all
            + u"; ticked: Sub Total %1, Tax %2, Grand Total %3"_s.arg(
                centsText(ticked[0]), centsText(ticked[1]), centsText(ticked[2])));

    // Copied and printed as shown.
    const QList<QHash<QString, QString>> copied = copiedRows(list);
    QCOMPARE(copied.size(), rows->rowCount());
    const QString printed = printedText(list);
    for (const QHash<QString, QString>& row : copied) {
        const QString order = row.value(u"Order Number"_s);
        QStringList amounts;
        for (const QString& header : amountHeaders)
            amounts << row.value(header);
        QCOMPARE(amounts, expected(order));
        for (const QString& amount : amounts)
            QVERIFY2(printed.contains(amount), qPrintable(amount));
    }

    // Exported as numbers equal to the stored ones.
    const QHash<QString, QStringList> sheet = exported(list);
    QVERIFY2(!sheet.isEmpty(), "the workbook could not be written or read");
    const QStringList orders = sheet.value(u"Order Number"_s);
    QCOMPARE(orders.size(), rows->rowCount());
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const QStringList want = expected(orders.at(i));
        for (qsizetype a = 0; a < amountHeaders.size(); ++a) {
            const QString cell = sheet.value(amountHeaders.at(a)).value(i);
            QVERIFY2(!cell.startsWith(u"text:"_s), qPrintable(amountHeaders.at(a) + u": "_s + cell));
            QCOMPARE(centsText(cents(cell)), want.at(a));
        }
    }
}

void TestLocaleAmounts::licenseKeysHoldTheStoredNumbers()
{
    listAll(u"cmdMLicense"_s, u"optLicenseAll"_s, u"cmdLicenseReload"_s);
    auto* list = child<FlatListView>(u"lvLicense"_s);
    CheckableRowModel* rows = listRows(m_window.get(), u"lvLicense"_s);
    QVERIFY(rows->rowCount() > 3);
    const QStringList headers = [&] {
        QStringList texts;
        for (int column = 0; column < rows->columnCount(); ++column)
            texts << rows->headerData(column, Qt::Horizontal).toString();
        return texts;
    }();
    const int purchased = int(headers.indexOf(u"Quantity Purchased"_s));
    const int start = int(headers.indexOf(u"Start Date"_s));
    QVERIFY(purchased > 0 && start > 0);

    // The database's key quantities and start dates, by key.
    QHash<QString, QPair<QString, QString>> stored;
    const QStringList lines
        = m_app.database
              .sql(u"SELECT a.license_key_id, d.license_key_quantity, a.start_date FROM license_keys a "
                   "JOIN order_line_items d ON d.order_id = a.order_id AND d.product_id = a.product_id"_s)
              .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList f = line.split(u'|');
        stored.insert(f.value(0), { f.value(1), f.value(2) });
    }
    ListRows::DateTexts dates { QLocale() };
    int compared = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString key = rows->row(row).text(0);
        if (!stored.contains(key))
            continue;
        ++compared;
        QCOMPARE(rows->row(row).text(purchased), stored.value(key).first);
        // A date shows in the locale's own form.
        const QDateTime at
            = QDateTime::fromString(stored.value(key).second.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
        if (at.isValid())
            QCOMPARE(rows->row(row).text(start), dates.text(at));
    }
    QVERIFY(compared > 3);

    // The counts per License Status add up to the keys listed.
    QTRY_VERIFY(!m_window->totalsText().isEmpty());
    qsizetype counted = 0;
    for (const QString& part : m_window->totalsText().split(u", "_s))
        counted += QLocale().toLongLong(part.section(u' ', -1));
    QCOMPARE(counted, rows->rowCount());

    // Exported: the quantities as numbers, the start dates as dates (numbers with a date format).
    const QHash<QString, QStringList> sheet = exported(list);
    const QStringList ids = sheet.value(u"License Key Id"_s);
    QCOMPARE(ids.size(), rows->rowCount());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!stored.contains(ids.at(i)))
            continue;
        const QString quantity = sheet.value(u"Quantity Purchased"_s).value(i);
        QCOMPARE(quantity, stored.value(ids.at(i)).first);
        const QString date = sheet.value(u"Start Date"_s).value(i);
        const QDateTime at
            = QDateTime::fromString(stored.value(ids.at(i)).second.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
        if (at.isValid()) {
            const double serial
                = QDate(1899, 12, 30).daysTo(at.date()) + at.time().msecsSinceStartOfDay() / 86400000.0;
            QVERIFY2(!date.startsWith(u"text:"_s), qPrintable(date));
            QVERIFY2(std::abs(date.toDouble() - serial) < 1e-6, qPrintable(date));
        }
    }
}

QTEST_MAIN(TestLocaleAmounts)
#include "tst_localeamounts.moc"
