// Long lists: filling in batches with stop, header sort in place, and CSV export, through the real
// main window on the sample data (and a few thousand generated License Keys where a fill must take
// a while).
#include "FailingDisk.h"
#include "TestApp.h"
#include "WindowTest.h"
#include "config/Preferences.h"
#include "core/AppInfo.h"
#include "core/SafeFileWriter.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListSort.h"
#include "lists/PackedRow.h"
#include "ui/common/FlatListView.h"
#include "ui/common/ListExport.h"
#include "ui/common/RecordListPanel.h"
#include "ui/licenseframes/LicenseFramesView.h"
#include "ui/licensekeys/LicenseKeysView.h"
#include "ui/main/MainWindow.h"
#include "ui/orders/OrdersView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;

// Drives the real main window on the sample data through its lists, reading results back from the
// list models, the status line, the messenger and files written into a temporary folder.
class TestLists : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function; the window is not shown here, because several tests change
    // the data first and the window must list what is stored when it opens.
    void init();
    void cleanup();
    void exportMatchesTheListAsShown();
    void exportOfCheckedRowsThroughTheDialogs();
    void exportFormatsAreChosenAndRemembered();
    void cancelledExportLeavesNoFile();
    void failedExportKeepsTheEarlierFile_data();
    void failedExportKeepsTheEarlierFile();
    void headerClickSortsInPlace();
    void textSortsInLocaleOrder();
    void stoppedFillIsConsistentAndSearchAgainListsAll();
    void commandDuringFillWaitsForTheWholeList();
    void viewSwitchWaitsForTheWholeList();
    void valuesWrittenInMatchAsBound();
    void searchUnticksAllAndStartsAtTheTop();
    void exportWithPasswordsIsPrivate_data();
    void exportWithPasswordsIsPrivate();

private:
    // Looks a control up by its object name anywhere under the current main window.
    template <typename T> T* child(const QString& name) { return findControl<T>(m_window.get(), name); }
    CheckableRowModel* model(const QString& listName) { return listRows(m_window.get(), listName); }
    // Reads one column's texts in the model's current row order, so after a header sort it returns
    // the sorted order.
    QStringList column(const QString& listName, int column)
    {
        QStringList values;
        CheckableRowModel* m = model(listName);
        for (int row = 0; row < m->rowCount(); ++row)
            values << m->row(row).text(column);
        return values;
    }
    // Runs a statement through the application's DataAccess and fails the test with the database's
    // error description when it does not succeed.
    void execute(const QString& text, const QList<Param>& params = {})
    {
        Command command(text);
        command.params = params;
        DbError error;
        QVERIFY2(m_app.context->data->execute(command, &error), qPrintable(error.description));
    }
    // Adds License Keys 1000.. so that the list holds many more rows than a screenful.
    void addLicenseKeys(int count)
    {
        DataAccess& x = *m_app.context->data;
        // The recursive query counts from 1000 up to 999 + count, so addLicenseKeys(20000) inserts
        // keys 1000 to 20999; the table and column names come from DataAccess rather than being
        // written out.
        execute(u"INSERT INTO %2 (%3, %4, %5, %6, %7, %8) WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL "
                u"SELECT i + 1 FROM n WHERE i < %1) SELECT i, 1, 1, 'DSN', 1, 1 FROM n"_s.arg(999 + count)
                    .arg(x.table(u'a'), x.bare(u'a', u"primary-key"_s), x.bare(u'a', u"order-foreign-key"_s),
                        x.bare(u'a', u"product-foreign-key"_s), x.bare(u'a', u"disk-serial-number"_s),
                        x.bare(u'a', u"license-Frame-foreign-key"_s),
                        x.bare(u'a', u"licenseStatus-foreign-key"_s)));
    }
    // Builds the status line shown after a full fill, with the count grouped by the current
    // locale, e.g. total(2011, "License Key") gives "2,011 License Key records" in an English
    // locale.
    QString total(int count, const QString& kind) const
    {
        return u"%1 %2 records"_s.arg(QLocale().toString(count), kind);
    }

    // Started afresh in init() for each test function.
    TestApp m_app;
    std::unique_ptr<MainWindow> m_window;
    // One folder for the whole test object, so each test writes files under its own names.
    QTemporaryDir m_folder;
};

void TestLists::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // The unrestricted session; exportWithPasswordsIsPrivate sets this again for its own rows.
    m_app.context->restricted = false;
    m_app.context->defaultEndDate = QDate::currentDate();
    // The default date range covers the last 30 days.
    m_app.context->defaultStartDate = QDate::currentDate().addDays(-30);
    QVERIFY(m_folder.isValid());
}

void TestLists::cleanup()
{
    // The window goes first, so any message it sends while closing is still seen by the
    // end-of-test check.
    m_window.reset();

    VERIFY_TEST_END(m_app.messenger);
}

// Frame names and descriptions with quotes, commas, a line break, non-Latin-1 letters and values a
// spreadsheet would take for formulas; the list shows four of its columns, one of them moved.
void TestLists::exportMatchesTheListAsShown()
{
    DataAccess& x = *m_app.context->data;
    // The column name goes in through %1, while the new value and the primary key are bound to the
    // two question marks.
    const QString update
        = u"UPDATE "_s + x.table(u'c') + u" SET %1 = ? WHERE "_s + x.bare(u'c', u"primary-key"_s) + u" = ?"_s;
    // Frame 1's description holds quotes, commas and a line break, all of which force quoting in
    // the CSV.
    execute(update.arg(x.bare(u'c', u"description"_s)),
        { Param::Text(u"Says \"hi\", then\nmore, later"_s), Param::Int(1) });
    // A value beginning with "=" that a spreadsheet would run as a formula.
    execute(update.arg(x.bare(u'c', u"license-frame-name"_s)),
        { Param::Text(u"=HYPERLINK(\"x\")"_s), Param::Int(2) });
    execute(
        update.arg(x.bare(u'c', u"license-frame-name"_s)), { Param::Text(u"Zürich 東京"_s), Param::Int(4) });
    // "-2.5" also begins with a sign, yet the expected file leaves it unguarded, as the number it
    // is.
    execute(update.arg(x.bare(u'c', u"version"_s)), { Param::Text(u"-2.5"_s), Param::Int(4) });
    execute(update.arg(x.bare(u'c', u"description"_s)), { Param::Text(u"@risk + more"_s), Param::Int(4) });

    m_window = showMainWindow(*m_app.context);
    m_window->ShowView(MainWindow::LicenseFramesCode);
    m_window->licenseFramesView()->Search();
    waitForLists(m_window.get());
    FlatListView* list = child<FlatListView>(u"lvLicFrame"_s);
    QCOMPARE(list->model()->rowCount(), 4); // frame 3 too, although its parameter set is missing
    QHeaderView* header = list->header();
    for (int section = 0; section < header->count(); ++section)
        header->setSectionHidden(section, !QList<int> { 0, 1, 6, 8, 9 }.contains(section));
    header->moveSection(header->visualIndex(9), 1); // Description second

    const QString path = m_folder.filePath(u"frames.csv"_s);
    // Written straight through ListExport, without the dialogs, to a CSV file.
    const ListExport::Result result = ListExport::write(list, path, false);
    QCOMPARE(int(result.outcome), int(ListExport::Outcome::Written));
    QCOMPARE(result.rows, 4);
    // Two cells gained a leading apostrophe: "=HYPERLINK..." in row 2 and "@risk + more" in row 4,
    // while "-2.5" was not counted.
    QCOMPARE(result.guarded, 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Fields with quotes, commas or a line break are wrapped in double quotes with inner quotes
    // doubled; records end in CRLF while the break inside a field stays a bare LF; the non-Latin-1
    // name appears as its UTF-8 bytes.
    const QByteArray expected
        = "License Frame Id,Description,License Frame Name,Version,Password Hint\r\n"
          "1,\"Says \"\"hi\"\", then\nmore, later\",Atlas Pro 5,5.0,the horse\r\n"
          "2,,\"'=HYPERLINK(\"\"x\"\")\",5.0,\r\n"
          "3,Refers to a missing parameter set,Borealis Suite,2.1,semicolon and quote\r\n"
          "4,'@risk + more,Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac,-2.5,the horse\r\n";
    // The comparison is byte for byte, so column order, quoting, guards, line ends and encoding
    // are all checked together.
    QCOMPARE(file.readAll(), expected);
}

void TestLists::exportOfCheckedRowsThroughTheDialogs()
{
    m_window = showMainWindow(*m_app.context);
    m_window->ShowView(MainWindow::OrdersCode);
    m_window->ordersView()->Search();
    waitForLists(m_window.get());
    CheckableRowModel* orders = model(u"lvOrder"_s);
    QVERIFY(orders->rowCount() > 3);
    // Rows 1 and 3 are checked, so the export of checked rows must hold exactly these two, in list
    // order.
    orders->setChecked(1, true);
    orders->setChecked(3, true);
    const QString path = m_folder.filePath(u"orders.csv"_s);

    bool sawNote = false;
    // Answers the export options dialog when it opens: it records whether the formula note
    // mentions the leading apostrophe, then chooses checked rows only.
    whenModal([&](QWidget* options) {
        QCOMPARE(options->objectName(), u"dlgExportList"_s);
        sawNote = options->findChild<QLabel*>(u"lblExportFormulas"_s)->text().contains(u"leading '"_s);
        options->findChild<QRadioButton*>(u"optExportChecked"_s)->setChecked(true);
        static_cast<QDialog*>(options)->accept();
    });
    // Replaces the file picker for this window with one that always returns the chosen path, so no
    // native dialog opens.
    ListExport::provideSavePicker(
        m_window.get(), [path](QWidget*, const QString&, const QString&) { return path; });
    // The File menu entry exports the list of the view shown.
    QAction* entry = m_window->findChild<QAction*>(u"mnuExportList"_s);
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(sawNote);
    // The message counts the rows written, so "2 rows" also shows that only the checked rows went
    // out.
    QVERIFY2(m_app.messenger.last().text.startsWith(u"2 rows were exported to "_s + path),
        qPrintable(m_app.messenger.last().text));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, and the empty piece after the last line end
    QVERIFY(lines[0].startsWith("Order Number,Order Date,Customer Id,Customer Email,"));
    // Each line is matched on its first field, the order number read from the model row it must
    // come from.
    QVERIFY(lines[1].startsWith(orders->row(1).text(0).toUtf8() + ','));
    QVERIFY(lines[2].startsWith(orders->row(3).text(0).toUtf8() + ','));

    // The context menu of every list offers the same command.
    for (const QString& name : { u"lvLicense"_s, u"lvOrder"_s, u"lvLicFrame"_s }) {
        FlatListView* list = child<FlatListView>(name);
        QCOMPARE(list->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Export is the first action of each list's context menu, whichever view is current.
        QCOMPARE(list->actions().value(0)->text(), u"Export List..."_s);
    }
}

void TestLists::exportFormatsAreChosenAndRemembered()
{
    m_window = showMainWindow(*m_app.context);
    m_window->ShowView(MainWindow::LicenseKeysCode);
    m_window->licenseKeysView()->Search();
    waitForLists(m_window.get());
    // The row count is taken now and checked later against the number of CSV lines.
    const int listed = model(u"lvLicense"_s)->rowCount();
    QVERIFY(listed > 3);
    QAction* entry = m_window->findChild<QAction*>(u"mnuExportList"_s);
    QVERIFY(entry);

    // Answers the options dialog with set(), then the file picker with name (nothing: Cancel).
    QString folderShown;
    // Each call arms the handler for the next modal dialog and the file picker, then triggers the
    // menu entry; folderShown records the folder of the path the picker was offered.
    const auto exportWith = [&](const std::function<void(QDialog*)>& set, const QString& name) {
        whenModal([&](QWidget* options) {
            QCOMPARE(options->objectName(), u"dlgExportList"_s);
            set(static_cast<QDialog*>(options));
            static_cast<QDialog*>(options)->accept();
        });
        ListExport::provideSavePicker(
            m_window.get(), [&, name](QWidget*, const QString& offered, const QString&) {
                folderShown = QFileInfo(offered).absolutePath();
                // An empty answer stands for Cancel, so that call writes no file but still
                // captures the offered folder.
                return name.isEmpty() ? QString() : m_folder.filePath(name); // nothing: Cancel
            });
        entry->trigger();
    };

    // A workbook, named without its ending.
    exportWith(
        [](QDialog* options) { options->findChild<QComboBox*>(u"cmbExportFormat"_s)->setCurrentIndex(1); },
        u"keys"_s);
    // Index 1 of the format box is the workbook; the name was given without an ending and the file
    // appears as keys.xlsx.
    QVERIFY2(m_app.messenger.last().text.contains(m_folder.filePath(u"keys.xlsx"_s)),
        qPrintable(m_app.messenger.last().text));
    QFile workbook(m_folder.filePath(u"keys.xlsx"_s));
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    // An xlsx workbook is a ZIP archive, and a ZIP file begins with the bytes "PK".
    QVERIFY(workbook.read(2) == "PK");

    // The workbook is offered again; then a semicolon CSV with its mark and ISO dates.
    exportWith(
        [](QDialog* options) {
            auto* kind = options->findChild<QComboBox*>(u"cmbExportFormat"_s);
            // The format picked last time, the workbook, is preselected.
            QCOMPARE(kind->currentIndex(), 1);
            // The separator box is disabled while the workbook format is chosen.
            QVERIFY(!options->findChild<QComboBox*>(u"cmbExportSeparator"_s)->isEnabled());
            kind->setCurrentIndex(0);
            // Separator index 1 is the semicolon, as the later split on ';' relies on.
            options->findChild<QComboBox*>(u"cmbExportSeparator"_s)->setCurrentIndex(1);
            options->findChild<QCheckBox*>(u"chkExportBom"_s)->setChecked(true);
            options->findChild<QCheckBox*>(u"chkExportIsoDates"_s)->setChecked(true);
        },
        u"keys.csv"_s);
    QFile csv(m_folder.filePath(u"keys.csv"_s));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Header, one line per listed row, and the empty piece after the last line end; each piece
    // keeps its trailing carriage return, hence the startsWith checks.
    QCOMPARE(lines.size(), listed + 2);
    // The three bytes are the UTF-8 byte order mark, written because the BOM box was ticked.
    QVERIFY(lines[0].startsWith("\xEF\xBB\xBFLicense Key Id;Item Id;"));
    // Order Date, the seventh column, as YYYY-MM-DD.
    QVERIFY2(QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"_s)
                 .match(QString::fromUtf8(lines[1].split(';').value(6)))
                 .hasMatch(),
        lines[1].constData());

    // The choices and the folder are kept, in the preferences too.
    exportWith(
        [](QDialog* options) {
            // Every choice from the second export comes back preselected in the third dialog.
            QCOMPARE(options->findChild<QComboBox*>(u"cmbExportFormat"_s)->currentIndex(), 0);
            QCOMPARE(options->findChild<QComboBox*>(u"cmbExportSeparator"_s)->currentIndex(), 1);
            QVERIFY(options->findChild<QCheckBox*>(u"chkExportBom"_s)->isChecked());
            QVERIFY(options->findChild<QCheckBox*>(u"chkExportIsoDates"_s)->isChecked());
        },
        QString());
    // The picker's offered path lies in the folder of the last saved file.
    QCOMPARE(folderShown, QDir(m_folder.path()).absolutePath());
    // Read from the preferences file on disk, so the choices are shown to be saved and not only
    // held in memory.
    const Preferences stored(m_app.context->preferences.path());
    // The separator is stored as its index, here 1.
    QCOMPARE(stored.GetValue(AppInfo::MainKey + u"/Export"_s, u"Separator"_s, QString()), u"1"_s);
    QCOMPARE(stored.GetValue(AppInfo::MainKey + u"/Export"_s, u"Folder"_s, QString()),
        QDir(m_folder.path()).absolutePath());
}

void TestLists::cancelledExportLeavesNoFile()
{
    m_window = showMainWindow(*m_app.context);
    m_window->licenseKeysView()->Search();
    waitForLists(m_window.get());
    FlatListView* list = child<FlatListView>(u"lvLicense"_s);
    QVERIFY(list->model()->rowCount() > 0);

    QVERIFY(QDir(m_folder.path()).mkdir(u"cancel"_s));
    const QString folder = m_folder.filePath(u"cancel"_s);
    const QString path = folder + u"/keys.csv"_s;
    // The progress callback answers false, which cancels the write.
    ListExport::Result result = ListExport::write(list, path, false, [](qint64, qint64) { return false; });
    QCOMPARE(int(result.outcome), int(ListExport::Outcome::Cancelled));
    QVERIFY(!QFile::exists(path));
    // Hidden files count too, so a temporary file left beside the target would make this fail.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0); // no temporary file

    // An earlier file of that name stays as it was.
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Cancelling again over an existing file must leave that file's content untouched.
    result = ListExport::write(list, path, false, [](qint64, qint64) { return false; });
    QCOMPARE(int(result.outcome), int(ListExport::Outcome::Cancelled));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // The earlier file is the only file in the folder, with no temporary beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A folder that does not exist fails and creates nothing.
    result = ListExport::write(list, m_folder.filePath(u"missing/keys.csv"_s), false);
    // A missing folder makes the write fail with a message in result.error.
    QCOMPARE(int(result.outcome), int(ListExport::Outcome::Failed));
    QVERIFY(!result.error.isEmpty());
}

void TestLists::failedExportKeepsTheEarlierFile_data()
{
    // The FailingDisk arguments are set per row: (1, 0, error) when a write fails, (0, 1, error)
    // when the sync fails.
    QTest::addColumn<bool>("sync"); // the sync fails rather than a write
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("disk full on the first write") << false << ENOSPC;
    QTest::newRow("sync fails") << true << EIO;
}

void TestLists::failedExportKeepsTheEarlierFile()
{
    QFETCH(bool, sync);
    QFETCH(int, errorNumber);
    m_window = showMainWindow(*m_app.context);
    m_window->licenseKeysView()->Search();
    waitForLists(m_window.get());
    FlatListView* list = child<FlatListView>(u"lvLicense"_s);
    QVERIFY(list->model()->rowCount() > 0);
    const QString path = m_folder.filePath(u"earlier.csv"_s);
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export\r\n");
    }
    // The list is far smaller than any write buffer: a write that is not checked would pass.
    std::optional<FailingDisk> disk;
    disk.emplace(sync ? 0 : 1, sync ? 1 : 0, errorNumber);
    const ListExport::Result result = ListExport::write(list, path, false);
    // The FailingDisk's lifetime ends here, before the earlier file is read back and the folder is
    // listed.
    disk.reset();
    QCOMPARE(int(result.outcome), int(ListExport::Outcome::Failed));
    // A failed export reports no rows written.
    QCOMPARE(result.rows, 0);
    // The reported error is the system's message for that errno value, so the failing step's own
    // errno has to reach the result.
    QCOMPARE(result.error, qt_error_string(errorNumber));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // The earlier file keeps its content whichever step failed.
    QCOMPARE(earlier.readAll(), QByteArray("earlier export\r\n"));
    // The pattern also matches any temporary named after the target, so a count of 1 means none
    // was left.
    QCOMPARE(QDir(m_folder.path()).entryList({ u"earlier.csv*"_s }, QDir::Files | QDir::Hidden).size(), 1);
}

void TestLists::headerClickSortsInPlace()
{
    m_window = showMainWindow(*m_app.context);
    m_window->ShowView(MainWindow::OrdersCode);
    OrdersView* view = m_window->ordersView();
    view->Search();
    waitForLists(m_window.get());
    FlatListView* list = child<FlatListView>(u"lvOrder"_s);
    const QStringList queryOrder = column(u"lvOrder"_s, 0);
    QVERIFY(queryOrder.size() >= 10); // numbers of two digits: text order would differ
    int statements = 0;
    // Counts every statement run from now on; sorting by header must not cause any.
    m_app.context->data->onStatement = [&statements](const Command&) { ++statements; };
    // The view's own sort-by choice must not change when the header sorts.
    const int sortByPosition = child<QComboBox>(u"cmbOrderSortBy"_s)->currentIndex();
    model(u"lvOrder"_s)->setChecked(0, true); // the check goes with its row
    const QString firstOrder = queryOrder.first();

    const auto clickHeader = [list](int section) {
        QHeaderView* header = list->header();
        // Clicks the middle of the section as it currently sits in the header viewport.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    QList<int> numbers;
    // The expected orders are computed from the numbers, so 9 comes before 10, where text order
    // would put "10" first.
    for (const QString& text : queryOrder)
        numbers << text.toInt();
    QList<int> descending = numbers;
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    QStringList descendingTexts;
    for (int n : descending)
        descendingTexts << QString::number(n);
    QStringList ascendingTexts = descendingTexts;
    std::reverse(ascendingTexts.begin(), ascendingTexts.end());

    // Order Number: as numbers; a second click reverses.
    clickHeader(0);
    QCOMPARE(list->header()->sortIndicatorSection(), 0);
    // The first click on a new section sorts ascending.
    QCOMPARE(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QTRY_COMPARE(column(u"lvOrder"_s, 0), ascendingTexts);
    clickHeader(0);
    // A second click on the same section reverses the order.
    QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QTRY_COMPARE(column(u"lvOrder"_s, 0), descendingTexts);

    // Order Date: as dates (the sample orders are numbered in date order), not as texts.
    clickHeader(1);
    // The order numbers follow the dates, so the date column's ascending order matches
    // ascendingTexts.
    QTRY_COMPARE(column(u"lvOrder"_s, 0), ascendingTexts);
    clickHeader(1);
    QTRY_COMPARE(column(u"lvOrder"_s, 0), descendingTexts);

    CheckableRowModel* rows = model(u"lvOrder"_s);
    QCOMPARE(rows->checkedRows().size(), 1);
    // The checked row is still the one that came first from the query, wherever the sorts moved
    // it.
    QCOMPARE(rows->row(rows->checkedRows().first()).text(0), firstOrder);
    // No statement ran, so all four sorts were done on the rows already in the model.
    QCOMPARE(statements, 0); // sorted in place
    QCOMPARE(child<QComboBox>(u"cmbOrderSortBy"_s)->currentIndex(), sortByPosition);

    // Not remembered: a new search lists in the query's order, without an arrow.
    view->Search();
    waitForLists(m_window.get());
    // The sort is not kept: the new search shows the rows in the query's order.
    QCOMPARE(column(u"lvOrder"_s, 0), queryOrder);
    // A section of -1 means no sort indicator is shown.
    QCOMPARE(list->header()->sortIndicatorSection(), -1);
}

void TestLists::textSortsInLocaleOrder()
{
    DataAccess& x = *m_app.context->data;
    // A last name that begins with a lower-case letter; in plain code-unit order "de la Cruz"
    // would follow every capitalised name.
    execute(u"UPDATE "_s + x.table(u'f') + u" SET "_s + x.bare(u'f', u"last-name"_s) + u" = ? WHERE "_s
            + x.bare(u'f', u"primary-key"_s) + u" = ?"_s,
        { Param::Text(u"de la Cruz"_s), Param::Int(7) });
    m_window = showMainWindow(*m_app.context);
    m_window->ShowView(MainWindow::OrdersCode);
    // Unticked so orders of every kind are listed.
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    m_window->ordersView()->Search();
    waitForLists(m_window.get());
    FlatListView* list = child<FlatListView>(u"lvOrder"_s);
    // Sets the indicator directly, without a click, on column 5, Last Name.
    list->header()->setSortIndicator(5, Qt::AscendingOrder); // Last Name
    // Locale order puts "de la Cruz" between "Al-Farsi" and "Dubois", ignoring case, and "Dvořák"
    // after "Dubois".
    QStringList expected { u"Al-Farsi 100%"_s, u"Al-Farsi 100%"_s, u"de la Cruz"_s, u"Dubois"_s, u"Dubois"_s,
        u"Dvořák"_s, u"Dvořák"_s, u"Lee_Park"_s, u"Lee_Park"_s, u"O'Brien"_s, u"O'Brien"_s, u"Schmidt"_s,
        u"Schmidt"_s, u"Tanaka"_s, u"Tanaka"_s };
    QTRY_COMPARE(column(u"lvOrder"_s, 5), expected);
}

void TestLists::stoppedFillIsConsistentAndSearchAgainListsAll()
{
    constexpr int Added = 20000;
    addLicenseKeys(Added);
    // The 11 keys of the sample data plus the 20000 added ones.
    const int all = Added + 11;
    m_window = showMainWindow(*m_app.context);
    LicenseKeysView* view = m_window->licenseKeysView();
    FlatListView* list = child<FlatListView>(u"lvLicense"_s);
    CheckableRowModel* rows = model(u"lvLicense"_s);

    // Search, and Escape at once: the rows read so far stay, and the status line counts them.
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    QTRY_VERIFY(rows->rowCount() > 0); // the first screenful comes first, on its own
    // The fill may already have ended by now; the checks below accept either case.
    const bool filling = view->isFilling();
    list->setFocus();
    // Escape on the list stops the fill in progress.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!view->isFilling());
    const int kept = rows->rowCount();
    // A fill stopped before the end reports the rows kept; a fill that had already finished shows
    // the full total.
    if (filling && kept < all) {
        QCOMPARE(m_window->statusText(), u"Stopped after %1 records"_s.arg(QLocale().toString(kept)));
    } else {
        qWarning("the fill ended before Escape");
        QCOMPARE(m_window->statusText(), total(all, u"License Key"_s));
    }
    // The first id is 1, and the ids rise all the way, so no row is missing from the front or
    // listed twice.
    QStringList ids = column(u"lvLicense"_s, 0);
    QCOMPARE(ids.first(), u"1"_s);
    for (int i = 1; i < ids.size(); ++i) // consecutive, in the query's order, none twice
        QVERIFY2(ids[i].toInt() > ids[i - 1].toInt(), qPrintable(ids[i]));
    settleReaders(m_window.get()); // nothing arrives after the stop
    QCOMPARE(rows->rowCount(), kept);

    // Search while filling only stops; pressing it again searches and lists everything.
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    // The first click starts a new fill.
    QVERIFY(view->isFilling());
    // This click, made while the fill runs, only stops it.
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    waitForLists(m_window.get());
    QVERIFY(!view->isFilling());
    // Either the stop took effect, or all rows had arrived before the click.
    QVERIFY(m_window->statusText().startsWith(u"Stopped after "_s) || rows->rowCount() == all);
    // A third click searches again and must list everything.
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    waitForLists(m_window.get());
    // Allows up to 20 s for 20011 rows to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!view->isFilling(), 20000);
    QCOMPARE(rows->rowCount(), all);
    settleReaders(m_window.get()); // the fill stopped by the second click ends with this test
    QCOMPARE(m_window->statusText(), total(all, u"License Key"_s));
    ids = column(u"lvLicense"_s, 0);
    // The last added key is 999 + 20000 = 20999.
    QCOMPARE(ids.last(), QString::number(999 + Added));
    // The set of ids is as large as the list, so no id appears twice.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), all);
}

void TestLists::commandDuringFillWaitsForTheWholeList()
{
    constexpr int Added = 20000;
    addLicenseKeys(Added);
    const int all = Added + 11;
    m_window = showMainWindow(*m_app.context);
    LicenseKeysView* view = m_window->licenseKeysView();
    CheckableRowModel* rows = model(u"lvLicense"_s);

    // Select/Deselect all acts on the whole list, not on the rows read when it was pressed.
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    // The fill is still running when the box is clicked.
    QVERIFY(view->isFilling());
    // Clicking Select/Deselect all waits for the fill to finish, then ticks all 20011 rows.
    child<QCheckBox>(u"chkLicense"_s)->click();
    QVERIFY(!view->isFilling());
    QCOMPARE(rows->rowCount(), all);
    QCOMPARE(rows->checkedRows().size(), all);
    QCOMPARE(m_window->statusText(), total(all, u"License Key"_s));

    // Delete waits too: the new list's rows are unchecked, so it asks for a selection.
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    QVERIFY(view->isFilling());
    // Only Delete's own message is counted.
    m_app.messenger.clear();
    // Delete also waits for the whole list; because the new rows start unchecked, it asks for a
    // selection instead of deleting.
    child<QPushButton>(u"cmdLicenseDelete"_s)->click();
    QCOMPARE(rows->rowCount(), all);
    QCOMPARE(m_app.messenger.texts(), QStringList { u"Please select one or more License Keys to delete."_s });
}

void TestLists::viewSwitchWaitsForTheWholeList()
{
    constexpr int Added = 20000;
    addLicenseKeys(Added);
    m_window = showMainWindow(*m_app.context);
    child<QPushButton>(u"cmdLicenseReload"_s)->click();
    QVERIFY(m_window->licenseKeysView()->isFilling());
    // Switching to Orders ends the License Keys fill with every row read, not with a stop.
    m_window->ShowView(MainWindow::OrdersCode);
    QVERIFY(!m_window->licenseKeysView()->isFilling());
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), Added + 11);
}

// SQLite reads a query's rows as it steps through them only when the statement carries its values
// written in; written in, they must match exactly what binding them matches.
void TestLists::valuesWrittenInMatchAsBound()
{
    // Skipped when the tests run against PostgreSQL.
    if (qEnvironmentVariable("TESSALY_TEST_DB") == u"postgres")
        QSKIP("values are written in on SQLite only");
    execute(u"CREATE TABLE probe (id INTEGER, at TEXT, name TEXT)"_s);
    // Midnight, the last millisecond of a day, and a time with 60 ms: day boundaries and fractions
    // of a second must survive both ways of passing them.
    const QList<QDateTime> times { QDateTime(QDate(2026, 12, 12), QTime(0, 0)),
        QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 60)) };
    // An apostrophe, which has to be doubled when written into SQL text, letters beyond Latin-1
    // and an emoji beyond the BMP, and a question mark inside a value.
    const QStringList names { u"O'Brien"_s, u"Dvořák 東京 😀"_s, u"a?b"_s };
    for (int i = 0; i < 3; ++i)
        execute(u"INSERT INTO probe (id, at, name) VALUES (?, ?, ?)"_s,
            { Param::Int(i), Param::DateTime(times[i]), Param::Text(names[i]) });
    for (int i = 0; i < 3; ++i) {
        // The range "at >= t AND at <= t" finds a row only when the stored value compares equal to
        // the one passed.
        Command command(u"SELECT id FROM probe WHERE at >= ? AND at <= ? AND name = ? AND id = ?"_s);
        command << Param::DateTime(times[i]) << Param::DateTime(times[i]) << Param::Text(names[i])
                << Param::Int(i);
        ResultSet result = m_app.context->data->query(command);
        QVERIFY(result.next());
        QCOMPARE(result.value(0).toInt(), i);
        // Exactly one row matches each set of values.
        QVERIFY(!result.next());
    }
}

void TestLists::searchUnticksAllAndStartsAtTheTop()
{
    addLicenseKeys(2000);
    m_window = showMainWindow(*m_app.context);
    m_window->licenseKeysView()->Search();
    waitForLists(m_window.get());
    CheckableRowModel* keys = model(u"lvLicense"_s);
    // 2000 added keys plus the 11 in the sample data.
    QTRY_COMPARE(m_window->statusText(), total(2011, u"License Key"_s));
    auto* list = child<FlatListView>(u"lvLicense"_s);
    // The list shows its first row after filling, not the last one added.
    QCOMPARE(list->verticalScrollBar()->value(), 0); // the first row in view, not the last
    auto* all = child<QCheckBox>(u"chkLicense"_s);
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(all->isChecked());
    QCOMPARE(keys->checkedRows().size(), 2011);
    // Scrolled to the bottom, so the reload has to bring the view back to the top.
    list->scrollToBottom();
    // The reload runs while every row is checked.
    clickControl(m_window.get(), u"cmdLicenseReload"_s);
    QTRY_COMPARE(m_window->statusText(), total(2011, u"License Key"_s));
    QVERIFY(!all->isChecked()); // the box says what the rows show
    // The new rows all start unchecked.
    QVERIFY(keys->checkedRows().isEmpty());
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

void TestLists::exportWithPasswordsIsPrivate_data()
{
    // Passed to licensePasswordDisplay: 1 where passwords are shown, 0 where only hints are.
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("passwords shown") << 1 << false << true;
    QTest::newRow("hints only") << 0 << false << false;
    // Even with passwords shown, a restricted session's export is not owner-only.
    QTest::newRow("restricted session") << 1 << true << false;
}

void TestLists::exportWithPasswordsIsPrivate()
{
    QFETCH(int, display);
    QFETCH(bool, restricted);
    QFETCH(bool, ownerOnly);
    m_app.context->options.licensePasswordDisplay = qint16(display);
    m_app.context->restricted = restricted;
    m_window = showMainWindow(*m_app.context);
    m_window->ShowView(MainWindow::LicenseFramesCode);
    m_window->licenseFramesView()->Search();
    waitForLists(m_window.get());
    QVERIFY(model(u"lvLicFrame"_s)->rowCount() > 0);
    const QString path
        = m_folder.filePath(u"frames-%1.csv"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
    // Accepts the options dialog with its preset choices.
    whenModal([](QWidget* options) { static_cast<QDialog*>(options)->accept(); });
    ListExport::provideSavePicker(
        m_window.get(), [path](QWidget*, const QString&, const QString&) { return path; });
    // Starts the export from the view itself rather than from the menu entry.
    m_window->licenseFramesView()->exportList();
    QVERIFY2(m_app.messenger.last().text.contains(u"rows were exported"_s),
        qPrintable(m_app.messenger.last().text));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // An owner-only file has neither the group nor the others read bit; the other files keep at
    // least one of them.
    QCOMPARE(bool(QFile(path).permissions() & others), !ownerOnly);
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
