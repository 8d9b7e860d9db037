// What a user reads and types in the three list views: failed reads, the status line, Enter in
// the filters, the questions that delete records, the money columns and the window's width.
#include "ConfigFixture.h"
#include "TestApp.h"
#include "WindowTest.h"
#include "app/QtMessenger.h"
#include "core/AppInfo.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/DialogWidth.h"
#include "ui/common/FlatListView.h"
#include "ui/main/DocumentWindow.h"
#include "ui/main/MainWindow.h"

#include "ui/common/ListExport.h"
#include "ui/common/ListPrint.h"
#include "ui/common/RecordListPanel.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <QUrl>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot below as one test case, calling init before it and cleanup after
// it, so every case gets a new application, a new database and a new window. Each slot named with
// _data fills a table of rows, and its partner slot runs once for each row, reading the row's
// columns with QFETCH.
class TestListViews : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedSearchIsNoEmptyResult();
    void fetchFailureShowsNoPartOfTheList();
    void failedReadKeepsWhatWasListed();
    void statusLineCountsTheRecords_data();
    void statusLineCountsTheRecords();
    void enterInAFilterSearches_data();
    void enterInAFilterSearches();
    void enterOnTheListDoesNotSearch();
    void enterPressesTheFocusedCommand();
    void findAndCopyFromTheKeyboard();
    void findBoxSearchesTheDatabase_data();
    void findBoxSearchesTheDatabase();
    void findBoxOnOrdersAndFrames();
    void ordersByPaymentStatus();
    void printedListHoldsHeadersAndRows();
    void totalsFollowTheListAndTheTicks();
    void nameFiltersAreDescribed();
    void deleteQuestionsDefaultToNo();
    void deletesEndAtTheFirstRefusedKey();
    void searchTextsLongerThanTheirColumnsAreRefused_data();
    void searchTextsLongerThanTheirColumnsAreRefused();
    void moneyAndNumbersLineUp();
    void statusLineNamesTheUser_data();
    void statusLineNamesTheUser();
    void columnsFitTheirHeadersBeforeTheFirstSearch();
    void mainWindowFitsANarrowScreen();
    void rememberedSizeFitsTheScreen();
    void emptyListsSayWhatToDo();
    void helpAndLicenseOpenTheInstalledFiles();
    void helpWithoutItsFilesSaysSo();
    void messageBoxesShowTheirWholeTitle_data();
    void messageBoxesShowTheirWholeTitle();
    void messageFromAWorkerIsShownOnTheWindowThread();

private:
    // Builds and shows the main window from the context as it stands now. Tests that change the
    // signed-in user, the restricted flag or the remembered geometry make those changes before
    // calling this.
    void openWindow() { m_window = showMainWindow(*m_app.context); }
    // Looks the control up by object name under the open window, so it works only after openWindow
    // and fails for a name the window does not hold.
    template <typename T> T* child(const QString& name) { return findControl<T>(m_window.get(), name); }
    void click(const QString& name)
    {
        // A Search clicked while a list still fills (a filter change started one) would stop it.
        waitForLists(m_window.get());
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
        // Waiting again after the click means the test reads the list, the status line and the
        // messages only after the search the click started has finished.
        waitForLists(m_window.get());
    }
    // Returns the rows behind the named list view. The pointer is fetched again after each search
    // instead of kept, except where a test holds it across calls it has already shown to leave the
    // model alone.
    CheckableRowModel* model(const QString& listName) { return listRows(m_window.get(), listName); }
    // Reads the whole log file each time it is called. An empty string comes back when the file
    // cannot be opened, so a missing log makes a contains() check fail instead of throwing.
    QString logText() const
    {
        QFile log(m_app.context->log.path());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Started again by init for every test case, so no table, view or trigger a test creates
    // carries over, apart from the PostgreSQL views that cleanup renames back.
    TestApp m_app;
    std::unique_ptr<MainWindow> m_window;
    // Counts every statement the data layer runs, through the onStatement hook set in init. A test
    // takes this value before a key press or click and compares it after, which proves a search
    // ran exactly once or never ran.
    int m_statements = 0;
};

void TestListViews::init()
{
    QString error;
    // A start that fails ends the test case here and shows the error text the start wrote.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // Every test starts as the unrestricted administrator, with date filters that run from thirty
    // days ago to today. A test that needs another user changes these before it opens the window.
    m_app.context->restricted = false;
    m_app.context->currentUserName = AppInfo::AdministratorName;
    m_app.context->defaultEndDate = QDate::currentDate();
    m_app.context->defaultStartDate = QDate::currentDate().addDays(-30);
    m_statements = 0;
    // The lambda captures this, so m_statements counts statements only while this test object is
    // alive and only from this point on.
    m_app.context->data->onStatement = [this](const Command&) { ++m_statements; };
}

void TestListViews::cleanup()
{
    // The window is destroyed first, so it no longer reaches the database while cleanup alters it,
    // and it is gone before the messenger is checked.
    m_window.reset();
    // The fixture loader drops tables, not views: the passwords table comes back.
    if (TestDatabase::isPostgres())
        for (const QString& table : { u"license_passwords"_s, u"license_keys"_s })
            m_app.database.sql(
                u"DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_views WHERE viewname = '%1') "
                "THEN DROP VIEW %1; ALTER TABLE %1_kept RENAME TO %1; END IF; END $$"_s.arg(table));

    // Runs the shared end-of-test check on this test's messenger after the window and the database
    // are cleaned up.
    VERIFY_TEST_END(m_app.messenger);
}

// A query that cannot run must report an error and clear the list, instead of looking like a
// search that found nothing.
void TestListViews::failedSearchIsNoEmptyResult()
{
    openWindow();
    // The first search lists the orders, so the test can show that a failed search removes them
    // again.
    click(u"cmdMOrder"_s);
    click(u"cmdOrderReload"_s);
    QVERIFY(model(u"lvOrder"_s)->rowCount() > 0);
    // Clearing the messenger here means the count below holds only what the failed search showed.
    m_app.messenger.clear();

    // A column renamed underneath: the query cannot even start.
    m_app.database.sql(u"ALTER TABLE customers RENAME COLUMN last_name TO surname"_s);
    click(u"cmdOrderReload"_s);
    // Exactly one message: the failure is reported once, with no second "nothing found" notice
    // after it.
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY(m_app.messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
    QVERIFY(logText().contains(u"Fatal Error: Cannot continue"_s));
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 0); // the rows of the last search are gone too
    // The status line must not give a count or say "No matching", because no result exists.
    QVERIFY2(!m_window->statusText().contains(u"No matching"_s), qPrintable(m_window->statusText()));
    QVERIFY(!m_window->statusText().contains(u"record"_s));
}

void TestListViews::fetchFailureShowsNoPartOfTheList()
{
    // Passwords become a view whose second row cannot be computed: the read fails within its first
    // block of rows, before any row is listed.
    m_app.database.sql(u"ALTER TABLE license_passwords RENAME TO license_passwords_kept"_s);
    // Each expression fails only on the row with password_id 2. On PostgreSQL, 1 / (2 - 2) is an
    // integer division by zero. On SQLite, abs of the smallest 64-bit integer
    // (-9223372036854775807 - 1) raises an integer overflow error.
    const QString failing = TestDatabase::isPostgres() ? u"(1 / (password_id - 2))::text"_s
                                                       : u"abs(-9223372036854775807 - 1)"_s;
    // The view keeps the table's name and column names, so the list's query reads it without
    // change and fails only when it reaches row 2.
    m_app.database.sql(
        u"CREATE VIEW license_passwords AS SELECT password_id, CASE WHEN password_id = 2 THEN "_s + failing
        + u" ELSE license_password END AS license_password, password_hint FROM license_passwords_kept"_s);
    openWindow();
    // Messages shown while the window opened are dropped, so only the frame search's messages are
    // counted.
    m_app.messenger.clear();
    click(u"cmdMLicFrame"_s); // searches on its first showing
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QVERIFY(m_app.messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
    QVERIFY(logText().contains(u"Fatal Error: Cannot continue"_s));
    // Row 1 could be computed, yet none of the rows are listed, because the failure comes within
    // the first block.
    QCOMPARE(model(u"lvLicFrame"_s)->rowCount(), 0);
    QVERIFY2(!m_window->statusText().contains(u"No matching"_s), qPrintable(m_window->statusText()));
}

// A read that fails after rows were listed keeps them, as a stop does, says why the list ends there,
// and reports the failure.
void TestListViews::failedReadKeepsWhatWasListed()
{
    // The window opens before the tables are changed, so opening it reads the unchanged data.
    openWindow();
    // Keys 1000 to 3999 on the sample's first order line, behind a view that cannot compute key
    // 3500's serial number: SQLite steps through the keys in order and fails on that key's block,
    // after the blocks before it were listed; PostgreSQL computes the whole result before its first
    // row, so nothing is listed there.
    m_app.database.sql(u"INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, "
                       "license_frame_id, license_status_id) WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL "
                       "SELECT i + 1 FROM n WHERE i < 3999) SELECT i, 1, 1, 'DSN', 1, 1 FROM n"_s);
    // The table is renamed first so that the view below can take its name and read the kept rows.
    m_app.database.sql(u"ALTER TABLE license_keys RENAME TO license_keys_kept"_s);
    // Both expressions fail only for key 3500: PostgreSQL divides by zero there, and SQLite
    // overflows in abs. Adding zero times the key leaves the SQLite value at the smallest 64-bit
    // integer.
    const QString failing = TestDatabase::isPostgres()
        ? u"(1 / (license_key_id - 3500))::text"_s
        : u"abs(-9223372036854775807 - 1 + 0 * license_key_id)"_s;
    // The view lists every column of the table in its order, so the list's query sees the same
    // shape as before.
    m_app.database.sql(u"CREATE VIEW license_keys AS SELECT license_key_id, order_id, product_id, CASE WHEN "
                       "license_key_id = 3500 THEN "_s
        + failing
        + u" ELSE disk_serial_number END AS disk_serial_number, license_key, date_dsn_obtained, "
          "date_key_generated, date_key_updated, start_date, end_date, license_frame_id, license_status_id "
          "FROM license_keys_kept"_s);
    m_app.messenger.clear();
    click(u"cmdLicenseReload"_s);

    QCOMPARE(m_app.messenger.shown.size(), 1);
    QVERIFY(m_app.messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
    QVERIFY(logText().contains(u"Fatal Error: Cannot continue"_s));
    const CheckableRowModel* rows = model(u"lvLicense"_s);
    // PostgreSQL fails before its first row, so this branch expects an empty list and an empty
    // status line, the same as a failed search.
    if (TestDatabase::isPostgres()) {
        QCOMPARE(rows->rowCount(), 0);
        QCOMPARE(m_window->statusText(), QString());
        return;
    }
    // On SQLite, some blocks of rows were listed before the failing block.
    QVERIFY(rows->rowCount() > 0);
    // The bound is 11 sample keys plus the 2,500 keys from 1000 to 3499, which is 2511. The count
    // stays below that because the failing block's rows before key 3500 are not listed either.
    QVERIFY(rows->rowCount() < 2511); // the sample's 11 keys and keys 1000 to 3499 come before it
    const QString status = m_window->statusText();
    QVERIFY2(status.startsWith(u"Stopped: "_s), qPrintable(status));
    // The count in the status line is formatted with the current locale, so it may hold a
    // thousands separator.
    QVERIFY2(status.endsWith(u"(%1 records listed)"_s.arg(QLocale().toString(rows->rowCount()))),
        qPrintable(status));
    // The list runs in key order, with the 11 sample keys first. Row n - 1 therefore holds key 999
    // + (n - 11). For example, with 1011 rows the last key is 1999, which also shows that no key
    // between 1000 and it was skipped.
    QCOMPARE(rows->tag(rows->rowCount() - 1).toLongLong(), 999 + rows->rowCount() - 11);
}

void TestListViews::statusLineCountsTheRecords_data()
{
    // Each row names the button that opens a view, the filter box to type into, the text to type,
    // the Search button and the exact status text expected.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("filterBox");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("status");

    // An apostrophe in the name must reach the database as text and match two keys. A broken quote
    // would make the search fail.
    QTest::newRow("license keys") << u"cmdMLicense"_s << u"txtLicenseLName"_s << u"o'brien"_s
                                  << u"cmdLicenseReload"_s << u"2 License Key records"_s;
    // One match gives the singular "record"; no match gives the "No matching" sentence instead of
    // a count of zero.
    QTest::newRow("one order") << u"cmdMOrder"_s << u"txtOrderLName"_s << u"Brown"_s << u"cmdOrderReload"_s
                               << u"1 Order record"_s;
    QTest::newRow("no order") << u"cmdMOrder"_s << u"txtOrderLName"_s << u"Nobody"_s << u"cmdOrderReload"_s
                              << u"No matching Order could be found..."_s;
    // The star matches any text, so "cirrus*" finds one frame name that begins with it and "*"
    // finds all four.
    QTest::newRow("one frame") << u"cmdMLicFrame"_s << u"txtLicFrameName"_s << u"cirrus*"_s
                               << u"cmdLicFrameReload"_s << u"1 License Frame record"_s;
    // Every frame, the one whose password or Parameter Set is missing too.
    QTest::newRow("frames") << u"cmdMLicFrame"_s << u"txtLicFrameName"_s << u"*"_s << u"cmdLicFrameReload"_s
                            << u"4 License Frame records"_s;
}

void TestListViews::statusLineCountsTheRecords()
{
    QFETCH(QString, view);
    QFETCH(QString, filterBox);
    QFETCH(QString, filter);
    QFETCH(QString, search);
    QFETCH(QString, status);

    openWindow();
    click(view);
    // The check box is unticked on every row, not only on the Orders rows, so the expected counts
    // do not depend on it.
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    QTest::keyClicks(child<QLineEdit>(filterBox), filter); // typing selects the name option
    click(search);
    QCOMPARE(m_window->statusText(), status);
}

// The rows cover pressing Enter in each name box, in the order date picker, and on a focused
// Search button.
void TestListViews::enterInAFilterSearches_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("focus"); // the control that has the focus when Enter is pressed
    QTest::addColumn<QString>("filterBox");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("rows");

    QTest::newRow("last name of a license key")
        << u"cmdMLicense"_s << u"txtLicenseLName"_s << u"txtLicenseLName"_s << u"lvLicense"_s << 2;
    QTest::newRow("last name of an order")
        << u"cmdMOrder"_s << u"txtOrderLName"_s << u"txtOrderLName"_s << u"lvOrder"_s << 2;
    QTest::newRow("frame name") << u"cmdMLicFrame"_s << u"txtLicFrameName"_s << u"txtLicFrameName"_s
                                << u"lvLicFrame"_s << 2;
    // No text is typed for the date picker, and its result count is not known, so the row asks for
    // 0 and the test checks only that a search ran.
    QTest::newRow("date picker") << u"cmdMOrder"_s << u"dtpOrderStart"_s << QString() << u"lvOrder"_s << 0;
    QTest::newRow("focused search button")
        << u"cmdMOrder"_s << u"cmdOrderReload"_s << u"txtOrderLName"_s << u"lvOrder"_s << 2;
}

// Enter in a filter control runs the view's search once and lists what the filters match.
void TestListViews::enterInAFilterSearches()
{
    QFETCH(QString, view);
    QFETCH(QString, focus);
    QFETCH(QString, filterBox);
    QFETCH(QString, list);
    QFETCH(int, rows);

    openWindow();
    click(view);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    // The frame list is filtered by "atlas*" and the other two by "o'brien", and each row expects
    // two rows in the list.
    if (!filterBox.isEmpty())
        QTest::keyClicks(child<QLineEdit>(filterBox), view == u"cmdMLicFrame" ? u"atlas*"_s : u"o'brien"_s);
    QWidget* target = child<QWidget>(focus);
    target->setFocus();
    // Focus arrives through the event loop, so the test waits for it before pressing Enter.
    QTRY_VERIFY(target->hasFocus());
    const int before = m_statements;
    QTest::keyClick(target, Qt::Key_Return);
    waitForLists(m_window.get());
    // Exactly one more statement shows that Enter ran a single search, and that it did run even
    // when the list ends up empty.
    QCOMPARE(m_statements, before + 1);
    if (rows > 0)
        QCOMPARE(model(list)->rowCount(), rows);
    else
        QVERIFY(!m_window->statusText().isEmpty()); // searched: a count or "No matching"
}

// The in-list find bar and the copy shortcuts both work only on the rows already listed.
void TestListViews::findAndCopyFromTheKeyboard()
{
    openWindow();
    // License Keys is the view shown when the window opens, so no view button is clicked first.
    click(u"cmdLicenseReload"_s);
    auto* list = child<FlatListView>(u"lvLicense"_s);
    CheckableRowModel* rows = model(u"lvLicense"_s);
    QVERIFY(rows->rowCount() > 3);
    m_window->activateWindow(); // shortcuts answer in the active window
    // The shortcuts work only in the active window, so the test waits until the window manager has
    // made this one active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    list->setFocus();

    // Ctrl+F opens the bar; the text is found in the listed rows, without the database.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    QWidget* view = list->parentWidget(); // each view has its own bar
    auto* find = findControl<QLineEdit>(view, u"txtFind"_s);
    QTRY_VERIFY(find->isVisible() && find->hasFocus());
    // The statement count is kept so the test can show that neither typing in the bar nor pressing
    // Enter queries the database.
    const int statements = m_statements;
    QTest::keyClicks(find, u"bore-0003"_s);
    auto* count = findControl<QLabel>(view, u"lblFindCount"_s);
    // The match count updates as the user types, so the test waits for the label to change.
    QTRY_COMPARE(count->text(), u"1 of 1"_s);
    // The matched row becomes the current row. Its key, 11, is the one whose serial number holds
    // "bore-0003".
    QCOMPARE(rows->tag(list->currentIndex().row()).toLongLong(), 11);
    QTest::keyClick(find, Qt::Key_Return); // the next match, never the view's Search
    // With a single match, the next match wraps around to the same row, so the label stays "1 of
    // 1".
    QCOMPARE(count->text(), u"1 of 1"_s);
    QCOMPARE(m_statements, statements);
    QVERIFY(rows->checkedRows().isEmpty()); // ticks are left alone
    QTest::keyClick(find, Qt::Key_Escape);
    // Escape hides the bar and returns the focus to the list, so keyboard use goes on where it
    // was.
    QVERIFY(!find->isVisible());
    QVERIFY(list->hasFocus());

    // Ctrl+C copies the selected rows with the headers, as text and as a table.
    list->selectionModel()->select(QItemSelection(rows->index(0, 0), rows->index(2, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    const QStringList lines = copied->text().split(u'\n', Qt::SkipEmptyParts);
    // Four lines: the header line and the three selected rows, with the tab character between
    // fields.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.first().startsWith(u"License Key Id\t"_s), qPrintable(lines.first()));
    // The first field of the first data line must equal the first column of row 0, so the rows are
    // copied in list order.
    QCOMPARE(lines.at(1).section(u'\t', 0, 0), rows->row(0).text(0));
    QVERIFY(copied->html().startsWith(u"<table>"_s));
    // Without headers, and the ticked rows when none is selected.
    list->selectionModel()->clearSelection();
    // With no selection and row 1 ticked, the copy falls back to the ticked rows.
    rows->setChecked(1, true);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Shift leaves out the header line, so only the single ticked row is copied.
    QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts).size(), 1);
}

void TestListViews::findBoxSearchesTheDatabase_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QList<qint64>>("keys");
    // The expected keys are listed in ascending order, because the test sorts what was listed
    // before comparing.
    QTest::addColumn<qint64>("first"); // a key quoted whole comes first; 0: in the chosen order

    // "bore-000" matches the serial numbers of keys 9, 10 and 11 in any case. Key 11 is the same
    // "bore-0003" row that the find bar matched.
    QTest::newRow("serial number, any case") << u"bore-000"_s << QList<qint64> { 9, 10, 11 } << qint64(0);
    QTest::newRow("license key") << u"44rt"_s << QList<qint64> { 1 } << qint64(0);
    QTest::newRow("e-mail") << u"ANNA.SCHMIDT@"_s << QList<qint64> { 1, 2 } << qint64(0);
    QTest::newRow("name beyond ASCII, any case") << u"DVOŘÁK"_s << QList<qint64> { 3 } << qint64(0);
    // In a LIKE pattern, % and _ are wildcards. These two rows show that the text is matched
    // literally: "100%" finds only key 5, and "5_6" finds nothing.
    QTest::newRow("per cent taken literally") << u"100%"_s << QList<qint64> { 5 } << qint64(0);
    QTest::newRow("underscore taken literally") << u"5_6"_s << QList<qint64> {} << qint64(0);
    // Key 10, key 11 of order 10 (its key 8 has no line item, so is never listed), and key 5,
    // whose customer is "Al-Farsi 100%".
    QTest::newRow("number: key or order id, and text")
        << u" 10 "_s << QList<qint64> { 5, 10, 11 } << qint64(10);
    QTest::newRow("nothing found") << u"no such text"_s << QList<qint64> {} << qint64(0);
    // A serial number quoted whole, in small letters: listed once, first.
    QTest::newRow("whole serial number") << u"bore-0002"_s << QList<qint64> { 10 } << qint64(10);
}

void TestListViews::findBoxSearchesTheDatabase()
{
    QFETCH(QString, find);
    QFETCH(QList<qint64>, keys);
    QFETCH(qint64, first);

    openWindow();
    // "All" is chosen, so the other filters do not narrow the find.
    child<QRadioButton>(u"optLicenseAll"_s)->setChecked(true);
    auto* box = child<QLineEdit>(u"txtLicenseFind"_s);
    box->setFocus();
    box->setText(find); // typed: keyClicks cannot type beyond ASCII
    QTest::keyClick(box, Qt::Key_Return);
    waitForLists(m_window.get());
    CheckableRowModel* rows = model(u"lvLicense"_s);
    QList<qint64> listed;
    for (int row = 0; row < rows->rowCount(); ++row)
        listed << rows->tag(row).toLongLong();
    // The first listed key is checked before sorting, because sorting would lose the order the
    // search chose.
    if (first != 0)
        QCOMPARE(listed.value(0), first);
    // Sorting and then comparing the whole list also catches a key that was listed twice.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, keys); // each once
    // The status line says what the list holds.
    const QString status = m_window->statusText();
    if (keys.isEmpty())
        QCOMPARE(status, u"No matching License Key could be found..."_s);
    else
        QVERIFY2(status.endsWith(u" holding \u201c%1\u201d, within the filters"_s.arg(find.trimmed())),
            qPrintable(status));
}

// The Orders and License Frames views each have their own find box, which also searches the
// database.
void TestListViews::findBoxOnOrdersAndFrames()
{
    openWindow();
    click(u"cmdMOrder"_s);
    child<QRadioButton>(u"optOrderAll"_s)->setChecked(true);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    child<QLineEdit>(u"txtOrderFind"_s)->setFocus();
    // Upper-case "RESELLER" still matches order 6's payment comment, so the match ignores case.
    QTest::keyClicks(child<QLineEdit>(u"txtOrderFind"_s), u"RESELLER"_s); // a payment comment
    QTest::keyClick(child<QLineEdit>(u"txtOrderFind"_s), Qt::Key_Return);
    waitForLists(m_window.get());
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 1);
    QCOMPARE(model(u"lvOrder"_s)->tag(0).toLongLong(), 6);

    click(u"cmdMLicFrame"_s);
    QTRY_COMPARE(m_window->statusText(), u"4 License Frame records"_s); // its first showing's search
    child<QLineEdit>(u"txtLicFrameFind"_s)->setFocus(); // as a user types into it
    QTest::keyClicks(child<QLineEdit>(u"txtLicFrameFind"_s), u"VIEWER"_s);
    QTest::keyClick(child<QLineEdit>(u"txtLicFrameFind"_s), Qt::Key_Return);
    waitForLists(m_window.get());
    CheckableRowModel* frames = model(u"lvLicFrame"_s);
    QVERIFY(frames->rowCount() > 0);
    // Every listed frame must show "viewer" in at least one of its columns. The row's text is
    // printed when a row fails.
    for (int row = 0; row < frames->rowCount(); ++row)
        QVERIFY2(frames->row(row).texts().join(u" "_s).contains(u"viewer"_s, Qt::CaseInsensitive),
            qPrintable(frames->row(row).texts().join(u"|"_s)));
}

// Picking each payment status in turn splits the full list of orders with no overlap.
void TestListViews::ordersByPaymentStatus()
{
    openWindow();
    click(u"cmdMOrder"_s);
    child<QRadioButton>(u"optOrderAll"_s)->setChecked(true);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    click(u"cmdOrderReload"_s);
    // The "All" search fills the list first, so the later counts can be added up and compared with
    // it.
    const int all = model(u"lvOrder"_s)->rowCount();
    auto* payment = child<QComboBox>(u"cmbOrderPaymentStatus"_s);
    QVERIFY(payment->count() > 2);
    // Item 0 is " All", with a leading space; the other items carry the same leading space.
    QCOMPARE(payment->itemText(0), u" All"_s);
    int listed = 0;
    for (int position = 1; position < payment->count(); ++position) {
        payment->setCurrentIndex(position);
        // setCurrentIndex does not emit activated, because Qt emits that signal only for a user's
        // pick, so the test emits it to behave as a pick does.
        emit payment->activated(position); // a pick searches, as the other filter lists do
        waitForLists(m_window.get());
        CheckableRowModel* rows = model(u"lvOrder"_s);
        for (int row = 0; row < rows->rowCount(); ++row)
            QCOMPARE(u" "_s + rows->row(row).text(7), payment->itemText(position));
        listed += rows->rowCount();
    }
    // The sum of the per-status counts equals the full list, so each order appears under exactly
    // one status.
    QCOMPARE(listed, all); // every order has one payment status
}

void TestListViews::printedListHoldsHeadersAndRows()
{
    openWindow();
    click(u"cmdMOrder"_s);
    child<QRadioButton>(u"optOrderAll"_s)->setChecked(true);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    click(u"cmdOrderReload"_s);
    auto* list = child<FlatListView>(u"lvOrder"_s);
    CheckableRowModel* rows = model(u"lvOrder"_s);
    list->header()->setSectionHidden(8, true); // Payment Comments: a hidden column is not printed
    // Every row index is passed to the print function, so the printed rows and the rows in the
    // list are the same.
    std::vector<int> all;
    for (int row = 0; row < rows->rowCount(); ++row)
        all.push_back(row);
    auto* view = qobject_cast<RecordListPanel*>(list->parentWidget());
    QVERIFY(view);
    // The filter summary names the "All" option that was chosen, and it is printed on the page.
    QVERIFY2(view->filterSummary().contains(u"All"_s), qPrintable(view->filterSummary()));
    const auto document = ListPrint::document(*rows, all, ListExport::shownColumns(list), u" Order Console"_s,
        view->filterSummary(), QDateTime(QDate(2026, 12, 13), QTime(9, 30)));

    // To a PDF, read back as text.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"orders.pdf"_s);
    // The document is printed landscape to a PDF file in a temporary folder, which is removed when
    // dir goes out of scope.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageOrientation(QPageLayout::Landscape);
    document->print(&printer);
    QProcess text;
    text.start(u"pdftotext"_s, { u"-raw"_s, pdf, u"-"_s }); // in reading order: a wrapped cell stays together
    // pdftotext must be installed and finish within 30 seconds, or the test fails with this
    // message.
    QVERIFY2(text.waitForFinished(30000) && text.exitCode() == 0, "pdftotext (poppler-utils) must run");
    // simplified() collapses line breaks and runs of spaces, so a cell that wraps on the page
    // still matches as one string.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY(printed.contains(u"Order Console"_s));
    for (const QString& header : { u"Order Number"_s, u"Customer Email"_s, u"Grand Total"_s })
        QVERIFY2(printed.contains(header), qPrintable(header));
    QVERIFY(!printed.contains(u"Payment Comments"_s));
    for (int row = 0; row < rows->rowCount(); ++row)
        QVERIFY2(printed.contains(rows->row(row).text(3)), qPrintable(rows->row(row).text(3))); // e-mail
    // The page ends with the number of rows, for example "15 rows".
    QVERIFY(printed.contains(u"%1 rows"_s.arg(rows->rowCount())));

    // The menu command opens the preview.
    bool previewed = false;
    // The zero-delay timer fires inside the preview's modal event loop, after trigger() has opened
    // the preview. It records whether the modal is the print preview and closes it, so trigger()
    // can return.
    QTimer::singleShot(0, this, [&previewed] {
        QWidget* preview = QApplication::activeModalWidget();
        previewed = preview && preview->objectName() == u"dlgPrintPreview"_s;
        if (preview)
            preview->close();
    });
    child<QAction>(u"mnuPrintList"_s)->trigger();
    QVERIFY(previewed);
}

// The order totals cover the listed orders, and a second part covers only the ticked ones.
void TestListViews::totalsFollowTheListAndTheTicks()
{
    openWindow();
    click(u"cmdMOrder"_s);
    child<QRadioButton>(u"optOrderAll"_s)->setChecked(true);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    click(u"cmdOrderReload"_s);
    // The database's own sums, in cents, written as the list writes amounts.
    const auto cents = [this](const QString& sql) {
        const qint64 value = m_app.database.sql(sql).trimmed().toLongLong();
        return u"%1.%2"_s.arg(value / 100).arg(value % 100, 2, 10, QLatin1Char('0'));
    };
    const QString all = u"Sub Total %1, Tax %2, Grand Total %3"_s.arg(
        cents(u"SELECT CAST(ROUND(SUM(sub_total) * 100) AS INTEGER) FROM orders"_s),
        cents(u"SELECT CAST(ROUND(SUM(tax) * 100) AS INTEGER) FROM orders"_s),
        cents(u"SELECT CAST(ROUND(SUM(grand_total) * 100) AS INTEGER) FROM orders"_s));
    // All 15 sample orders are listed, so the sums over the whole table are the sums over the
    // list.
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 15); // every order
    // The totals line may update after the list has filled, so the test waits for it.
    QTRY_COMPARE(m_window->totalsText(), all);

    CheckableRowModel* rows = model(u"lvOrder"_s);
    for (int row = 0; row < rows->rowCount(); ++row)
        rows->setChecked(row, rows->tag(row).toLongLong() == 1 || rows->tag(row).toLongLong() == 2);
    QTRY_COMPARE(
        m_window->totalsText(), all + u"; ticked: Sub Total 671.50, Tax 53.72, Grand Total 734.72"_s);

    // The License Keys list counts its keys per License Status.
    click(u"cmdMLicense"_s);
    click(u"cmdLicenseReload"_s);
    QTRY_VERIFY2(m_window->totalsText().contains(u"Requested "_s), qPrintable(m_window->totalsText()));
    qsizetype counted = 0;
    // Each part ends in a count, for example "Requested 5". Adding the last word of every part
    // must give the number of listed keys.
    for (const QString& part : m_window->totalsText().split(u", "_s))
        counted += part.section(u' ', -1).toLongLong();
    QCOMPARE(counted, model(u"lvLicense"_s)->rowCount());
}

// On the Orders list, Enter must not start a search.
void TestListViews::enterOnTheListDoesNotSearch()
{
    // The Orders list: on the License Keys and License Frames lists Enter opens the current row.
    openWindow();
    click(u"cmdMOrder"_s);
    click(u"cmdOrderReload"_s);
    FlatListView* list = child<FlatListView>(u"lvOrder"_s);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    const int before = m_statements;
    QTest::keyClick(list, Qt::Key_Return);
    // No statement was run, so Enter did not reach the Search button.
    QCOMPARE(m_statements, before);
}

// Enter on a focused command button presses that button, not the view's Search.
void TestListViews::enterPressesTheFocusedCommand()
{
    openWindow();
    click(u"cmdLicenseReload"_s);
    auto* edit = child<QPushButton>(u"cmdLicenseEdit"_s);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    m_app.messenger.clear();
    const int before = m_statements;
    QTest::keyClick(edit, Qt::Key_Return);
    // No row is selected, so Edit shows its notice instead of opening anything.
    QCOMPARE(m_app.messenger.texts(), QStringList { u"Please select one License Key to edit."_s });
    QCOMPARE(m_statements, before); // pressed the command, not Search
}

// Every name filter carries an accessible name, and a placeholder that explains the * wildcard.
void TestListViews::nameFiltersAreDescribed()
{
    openWindow();
    const QList<std::pair<QString, QString>> boxes { { u"txtLicenseLName"_s, u"Last Name"_s },
        { u"txtOrderLName"_s, u"Last Name"_s }, { u"txtLicFrameName"_s, u"License Frame Name"_s },
        { u"txtLicFrameAppName"_s, u"Application Name"_s },
        { u"txtLicFrameCompName"_s, u"Component Name"_s } };
    for (const auto& [name, accessibleName] : boxes) {
        QLineEdit* box = child<QLineEdit>(name);
        QCOMPARE(box->accessibleName(), accessibleName);
        QVERIFY2(box->placeholderText().contains(u"* matches any text"_s), qPrintable(name));
    }
}

void TestListViews::deleteQuestionsDefaultToNo()
{
    openWindow();
    click(u"cmdLicenseReload"_s);
    // Row 0 is ticked through the model's check-state role, as a click on its box does.
    model(u"lvLicense"_s)->setData(model(u"lvLicense"_s)->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // The queued No answers the delete question, so the test can check how the question was asked.
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    click(u"cmdLicenseDelete"_s);
    QCOMPARE(m_app.messenger.last().buttons, Messenger::Buttons::YesNo);
    QVERIFY(m_app.messenger.last().defaultNo);
    // All 11 sample keys are still listed.
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 11); // nothing deleted

    // Leaving the program is no deletion: its question keeps Yes as the default.
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    // The queued No keeps the program running after the exit question.
    click(u"cmdMExit"_s);
    QVERIFY(!m_app.messenger.last().defaultNo);
}

// Keys 1, 2 and 3 ticked, the database refusing key 2: key 1 is deleted, the deletes end there and
// keys 2 and 3 are kept; the message says so and why, and the list is left as it was.
void TestListViews::deletesEndAtTheFirstRefusedKey()
{
    // On each database, a trigger raises an error only when key 2 is deleted, and the error text
    // is passed on to the message.
    if (TestDatabase::isPostgres()) {
        m_app.database.sql(u"CREATE OR REPLACE FUNCTION refuse_key() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'key 2 is kept by the auditors'; END $$ LANGUAGE plpgsql"_s);
        m_app.database.sql(u"CREATE TRIGGER refuse BEFORE DELETE ON license_keys FOR EACH ROW WHEN "
                           "(OLD.license_key_id = 2) EXECUTE FUNCTION refuse_key()"_s);
    } else {
        m_app.database.sql(u"CREATE TRIGGER refuse BEFORE DELETE ON license_keys WHEN OLD.license_key_id = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'key 2 is kept by the auditors'); END"_s);
    }
    openWindow();
    click(u"cmdLicenseReload"_s);
    CheckableRowModel* rows = model(u"lvLicense"_s);
    const int listed = rows->rowCount();
    // Exactly keys 1, 2 and 3 are ticked; every other row is unticked.
    for (int row = 0; row < listed; ++row) {
        const qint64 key = rows->tag(row).toLongLong();
        rows->setChecked(row, key == 1 || key == 2 || key == 3);
    }
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(u"cmdLicenseDelete"_s);
    const QStringList lines = m_app.messenger.last().text.split(u'\n');
    // The message has three lines: what failed, how far the deletes got and why they stopped, and
    // what was left.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), u"There was a problem in deleting the selected License Keys."_s);
    QVERIFY2(lines.at(1).startsWith(u"1 of 3 License Keys were deleted before License Key 2, which could not "
                                    "be deleted: "_s),
        qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).contains(u"key 2 is kept by the auditors"_s), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), u"The 1 after it were left as they were."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    // Keys 2 and 3 are still in the table and key 1 is gone, so the deletes ran in key order and
    // stopped at the refusal.
    QCOMPARE(m_app.database.sql(u"SELECT license_key_id FROM license_keys WHERE license_key_id IN (1, 2, 3) "
                                "ORDER BY license_key_id"_s),
        u"2\n3"_s);
    // The list keeps all its rows, key 1 included, because no search runs after the failure.
    QCOMPARE(rows->rowCount(), listed); // not searched again
    if (TestDatabase::isPostgres())
        m_app.database.sql(u"DROP TRIGGER refuse ON license_keys"_s);
}

void TestListViews::searchTextsLongerThanTheirColumnsAreRefused_data()
{
    // Each row names the view, the box that gets the long text, the Search button and the start of
    // the message expected.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("name");
    QTest::newRow("license keys: find")
        << u"cmdMLicense"_s << u"txtLicenseFind"_s << u"cmdLicenseReload"_s << u"The text in Find"_s;
    QTest::newRow("license keys: last name")
        << u"cmdMLicense"_s << u"txtLicenseLName"_s << u"cmdLicenseReload"_s << u"The Last Name"_s;
    QTest::newRow("orders: find") << u"cmdMOrder"_s << u"txtOrderFind"_s << u"cmdOrderReload"_s
                                  << u"The text in Find"_s;
    QTest::newRow("license frames: find")
        << u"cmdMLicFrame"_s << u"txtLicFrameFind"_s << u"cmdLicFrameReload"_s << u"The text in Find"_s;
}

// A text of 100,000 characters cannot match a column of a few hundred (and SQLite refuses a LIKE
// pattern that long as "too complex"): refused with a message before any statement is sent.
void TestListViews::searchTextsLongerThanTheirColumnsAreRefused()
{
    QFETCH(QString, view);
    QFETCH(QString, box);
    QFETCH(QString, search);
    QFETCH(QString, name);
    openWindow();
    click(view);
    click(search);
    // The License Keys row count is taken whichever view is shown, to prove that the refused
    // search leaves that list alone.
    const int listed = m_window->findChild<FlatListView*>(u"lvLicense"_s)->model()->rowCount();
    auto* text = child<QLineEdit>(box);
    // setText puts the 100,000 characters in at once; typing them would take far too long.
    text->setText(QString(100000, u'x'));
    // Typing a name picks its option, as a user's typing does.
    if (auto* byName = m_window->findChild<QRadioButton*>(u"optLicenseLName"_s);
        byName && box.endsWith(u"LName"_s))
        byName->setChecked(true);
    m_app.messenger.clear();
    const int statements = m_statements;
    click(search);
    // No statement was sent: the length is checked before the query is built.
    QCOMPARE(m_statements, statements);
    QVERIFY2(
        m_app.messenger.last().text.startsWith(name + u" is longer than any value it looks in: at most "_s),
        qPrintable(m_app.messenger.last().text));
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    // The focus returns to the box with the long text. When the window is not active it cannot
    // take the focus, so that case is allowed.
    QVERIFY(text->hasFocus() || !m_window->isActiveWindow());
    QCOMPARE(m_window->findChild<FlatListView*>(u"lvLicense"_s)->model()->rowCount(), listed);
}

// Amounts read the same on every database, and numeric columns are right-aligned.
void TestListViews::moneyAndNumbersLineUp()
{
    openWindow();
    click(u"cmdMOrder"_s);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    click(u"cmdOrderReload"_s);
    CheckableRowModel* orders = model(u"lvOrder"_s);
    QStringList first, nulls;
    for (int row = 0; row < orders->rowCount(); ++row) {
        const CheckableRowModel::Row& r = orders->row(row);
        // Columns 10 to 13 of orders 1 and 12 are kept, matched by the order number text in column
        // 0.
        if (r.text(0) == u"1")
            first = { r.text(10), r.text(11), r.text(12), r.text(13) };
        if (r.text(0) == u"12")
            nulls = { r.text(10), r.text(11), r.text(12), r.text(13) };
    }
    // The same form on every database: 622.00 beside 49.76, shipping 7.50 plus handling 2.00.
    QCOMPARE(first, (QStringList { u"622.00"_s, u"49.76"_s, u"9.50"_s, u"681.26"_s }));
    // Order 12's empty amounts are shown as 0.00, not as blanks.
    QCOMPARE(nulls, (QStringList { u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s }));

    // The horizontal mask drops the vertical alignment bits, so only left, right or centre is
    // compared.
    const auto alignment = [&](int column) {
        return orders->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
            & Qt::AlignHorizontal_Mask;
    };
    // The id, number and amount columns are right-aligned, so their digits line up. Columns 1, 5
    // and 6 are not right-aligned.
    for (int column : { 0, 2, 10, 11, 12, 13 })
        QCOMPARE(alignment(column), Qt::Alignment(Qt::AlignRight));
    for (int column : { 1, 5, 6 })
        QVERIFY(!(alignment(column) & Qt::AlignRight));
}

void TestListViews::statusLineNamesTheUser_data()
{
    // Each row gives the user name, the restricted flag and the exact user status text expected.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QString>("text");
    QTest::newRow("administrator") << u"License Administrator"_s << false
                                   << u"Signed in as License Administrator"_s;
    QTest::newRow("other user") << u"jdoe"_s << true << u"Signed in as jdoe (restricted session)"_s;
}

void TestListViews::statusLineNamesTheUser()
{
    QFETCH(QString, user);
    QFETCH(bool, restricted);
    QFETCH(QString, text);
    // The user and the flag are set before the window opens, so the status line names this user.
    m_app.context->currentUserName = user;
    m_app.context->restricted = restricted;
    openWindow();
    QCOMPARE(m_window->userStatusText(), text);
    // A search's count goes beside it, not in its place.
    click(u"cmdLicenseReload"_s);
    QCOMPARE(m_window->userStatusText(), text);
    QCOMPARE(m_window->statusText(), u"11 License Key records"_s);
    // An emptied list has no count.
    click(u"cmdLicClearAll"_s);
    QCOMPARE(m_window->statusText(), QString());
}

void TestListViews::columnsFitTheirHeadersBeforeTheFirstSearch()
{
    openWindow();
    for (const QString& name : { u"lvLicense"_s, u"lvOrder"_s, u"lvLicFrame"_s }) {
        FlatListView* list = child<FlatListView>(name);
        // The header font is used because section widths are measured in that font.
        const QFontMetrics metrics(list->header()->font());
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            const QString header = list->model()->headerData(column, Qt::Horizontal).toString();
            // Each section must be at least as wide as its header text, even before any row is
            // listed.
            QVERIFY2(list->header()->sectionSize(column) >= metrics.horizontalAdvance(header),
                qPrintable(name + u": "_s + header));
        }
    }
}

// The window must fit a screen 1024 pixels wide on every view.
void TestListViews::mainWindowFitsANarrowScreen()
{
    openWindow();
    for (const QString& view : { u"cmdMLicense"_s, u"cmdMOrder"_s, u"cmdMLicFrame"_s }) {
        click(view);
        // The window's least width can change with the view, so it is checked after each view is
        // shown.
        QVERIFY2(m_window->minimumSizeHint().width() <= 1024,
            qPrintable(view + u": "_s + QString::number(m_window->minimumSizeHint().width())));
        QVERIFY(m_window->minimumWidth() <= 1024);
    }
    m_window->resize(1024, 700);
    // The window manager applies the resize through the event loop, so the test waits for it.
    QTRY_VERIFY(m_window->width() <= 1024);
}

// A window size remembered on a large screen opens whole on a smaller one: its title bar and its
// frame on the screen, not beyond its edges.
void TestListViews::rememberedSizeFitsTheScreen()
{
    // The available geometry leaves out task bars and panels.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // As a desk with a screen twice as large saved it.
        QWidget large;
        // The saved geometry starts at the screen's middle and is twice the screen's size, so most
        // of it lies beyond the screen's edges.
        large.setGeometry(screen.x() + screen.width() / 2, screen.y() + screen.height() / 3,
            screen.width() * 2, screen.height() * 2);
        // The geometry is stored in Base64 under the preferences key that the window reads when it
        // opens.
        m_app.context->preferences.SetValue(AppInfo::MainKey + u"/Layout"_s, u"Main Window"_s,
            QString::fromLatin1(large.saveGeometry().toBase64()));
    }
    openWindow();
    // Whole where the screen holds the window's least size (scripts run this on 1024x768 too); on a
    // smaller one, at least its title bar where the mouse reaches it.
    const QSize least = m_window->minimumSizeHint();
    // When even the least size does not fit, the test asks only that the frame's top-left corner
    // is on the screen, so the title bar can be reached.
    if (least.width() > screen.width() || least.height() > screen.height()) {
        QTRY_VERIFY(screen.contains(m_window->frameGeometry().topLeft()));
        return;
    }
    // The failure text gives the frame's position and size and the screen's size.
    QTRY_VERIFY2(screen.contains(m_window->frameGeometry()),
        qPrintable(u"%1,%2 %3x%4 on %5x%6"_s.arg(m_window->frameGeometry().x())
                       .arg(m_window->frameGeometry().y())
                       .arg(m_window->frameGeometry().width())
                       .arg(m_window->frameGeometry().height())
                       .arg(screen.width())
                       .arg(screen.height())));
}

// An empty list says what to do: search, change the filters, or that the table holds nothing yet.
void TestListViews::emptyListsSayWhatToDo()
{
    openWindow();
    click(u"cmdMLicense"_s);
    auto* view = qobject_cast<RecordListPanel*>(child<FlatListView>(u"lvLicense"_s)->parentWidget());
    QVERIFY(view);
    // The "nothing listed yet" hint is checked only when the view opened without rows.
    if (model(u"lvLicense"_s)->rowCount() == 0)
        QCOMPARE(view->emptyHint(), u"Nothing is listed yet: press Search (or F5) to list the records."_s);
    child<QRadioButton>(u"optLicenseAll"_s)->setChecked(true);
    child<QLineEdit>(u"txtLicenseFind"_s)->setText(u"no such text anywhere"_s);
    click(u"cmdLicenseReload"_s);
    // The find text matches nothing, so the hint suggests changing the filters.
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 0);
    QCOMPARE(view->emptyHint(),
        u"No record matches the filters and the text in Find. Change them (or choose All) and press Search."_s);
    child<QLineEdit>(u"txtLicenseFind"_s)->clear();
    click(u"cmdLicenseReload"_s);
    QVERIFY(model(u"lvLicense"_s)->rowCount() > 0);
    // A list with rows shows no hint.
    QCOMPARE(view->emptyHint(), QString());
    m_app.database.sql(u"DELETE FROM license_keys"_s);
    click(u"cmdLicenseReload"_s);
    // With the table emptied, the hint says that nothing exists yet, not that the filters are too
    // narrow.
    QCOMPARE(view->emptyHint(), u"The database holds no records of this list yet."_s);
}

void TestListViews::helpAndLicenseOpenTheInstalledFiles()
{
    // The build puts both files beside the program.
    const QString built = QStringLiteral(TESSALY_DESKTOP_DIR);
    QVERIFY(QFile::exists(built + u"/License.txt"_s));
    QVERIFY(QFile::exists(built + u"/Documentation/Tessaly Guide.html"_s));
    const QString root = m_app.context->appRoot;
    QVERIFY(QDir(root).mkpath(u"Documentation"_s));
    QVERIFY(QFile::copy(built + u"/License.txt"_s, root + u"/License.txt"_s));
    QVERIFY(QFile::copy(
        built + u"/Documentation/Tessaly Guide.html"_s, root + u"/Documentation/Tessaly Guide.html"_s));

    // No program of the desktop is needed: they open in windows of the program.
    openWindow();
    QList<QUrl> opened;
    // The opener records every address it is asked to open and reports failure. The check that
    // nothing was recorded shows that the desktop was never asked.
    m_window->setUrlOpener([&](const QUrl& url) {
        opened << url;
        return false;
    });
    m_app.messenger.clear();
    child<QAction>(u"mnuLicenseAgreement"_s)->trigger();
    auto* license = child<DocumentWindow>(u"frmLicenseAgreement"_s);
    QVERIFY(license->isVisible());
    QFile licenseText(root + u"/License.txt"_s);
    QVERIFY(licenseText.open(QIODevice::ReadOnly));
    // The license window must show at least the file's first line.
    const QString firstLine = QString::fromUtf8(licenseText.readLine()).trimmed();
    QVERIFY(license->browser()->toPlainText().contains(firstLine));

    child<QAction>(u"mnuHTsyTessalyGuide"_s)->trigger();
    auto* guide = child<DocumentWindow>(u"frmGuide"_s);
    QVERIFY(guide->isVisible());
    QVERIFY2(guide->windowTitle().contains(u"Tessaly Guide"_s), qPrintable(guide->windowTitle()));
    QVERIFY(guide->browser()->toPlainText().contains(u"Tessaly"_s));
    // Find in it.
    auto* find = findControl<QLineEdit>(guide, u"txtDocumentFind"_s);
    find->setText(u"License Key"_s);
    QTest::keyClick(find, Qt::Key_Return);
    // Enter in the find box selects the first match in the guide.
    QCOMPARE(guide->browser()->textCursor().selectedText(), u"License Key"_s);
    find->setText(u"no such words in the guide"_s);
    QTest::keyClick(find, Qt::Key_Return);
    // Text that is not in the guide shows "Not found" instead of moving the selection.
    QCOMPARE(findControl<QLabel>(guide, u"lblDocumentFound"_s)->text(), u"Not found"_s);
    // The same command again shows the same window.
    child<QAction>(u"mnuHelpContents"_s)->trigger();
    // A second help command brings back the same guide window instead of opening a second one.
    QCOMPARE(m_window->findChildren<DocumentWindow*>(u"frmGuide"_s).size(), 1);
    QVERIFY(opened.isEmpty());
    QVERIFY2(m_app.messenger.shown.isEmpty(), qPrintable(m_app.messenger.texts().join(u'\n')));

    // The log, read-only, read again on Reload.
    m_app.context->log.LogEntry(u"A line written before the window opened"_s);
    child<QAction>(u"mnuViewLog"_s)->trigger();
    auto* log = child<DocumentWindow>(u"frmLogFile"_s);
    QVERIFY(log->browser()->isReadOnly());
    QVERIFY(log->browser()->toPlainText().contains(u"A line written before the window opened"_s));
    m_app.context->log.LogEntry(u"A line written after the window opened"_s);
    // The log window shows the file as it was when it was read; it does not follow later writes.
    QVERIFY(!log->browser()->toPlainText().contains(u"A line written after the window opened"_s));
    findControl<QPushButton>(log, u"cmdDocumentReload"_s)->click();
    QVERIFY(log->browser()->toPlainText().contains(u"A line written after the window opened"_s));
    // The button that opens the file elsewhere is enabled exactly when the desktop can open files.
    QCOMPARE(findControl<QPushButton>(log, u"cmdDocumentOpenElsewhere"_s)->isEnabled(),
        DocumentWindow::desktopOpens());
}

void TestListViews::helpWithoutItsFilesSaysSo()
{
    // The license and the documentation folder are removed, so each help command finds its file
    // missing.
    QFile::remove(m_app.context->appRoot + u"/License.txt"_s);
    QDir(m_app.context->appRoot + u"/Documentation"_s).removeRecursively();
    openWindow();
    QList<QUrl> opened;
    // This opener reports success, so the empty list below shows that no command tried the desktop
    // when its file was missing.
    m_window->setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    m_app.messenger.clear();
    child<QAction>(u"mnuLicenseAgreement"_s)->trigger();
    child<QAction>(u"mnuHTsyTessalyGuide"_s)->trigger();
    child<QAction>(u"mnuHelpContents"_s)->trigger();
    QVERIFY(opened.isEmpty());
    // Three messages, in order: the license, the guide that looks for the PDF, and the help
    // contents that look for the HTML file.
    QCOMPARE(m_app.messenger.shown.size(), 3);
    QCOMPARE(m_app.messenger.shown.at(0).text,
        u"The text file containing license agreement could not be located."_s);
    QVERIFY(
        m_app.messenger.shown.at(1).text.startsWith(u"Tessaly Guide could not be opened successfully."_s));
    QVERIFY(m_app.messenger.shown.at(1).text.contains(u"/Documentation/Tessaly Guide.pdf"_s));
    QVERIFY(m_app.messenger.shown.at(2).text.contains(u"/Documentation/Tessaly Guide.html"_s));

    // A PDF guide needs the desktop's program: one that no program opens is not called missing.
    QVERIFY(QDir(m_app.context->appRoot).mkpath(u"Documentation"_s));
    QVERIFY(
        ConfigFixture::writeFile(m_app.context->appRoot + u"/Documentation/Tessaly Guide.pdf"_s, u"%PDF"_s));
    QVERIFY(ConfigFixture::writeFile(m_app.context->appRoot + u"/License.txt"_s, u"terms"_s));
    // A guide PDF now exists, but the opener reports that nothing on the desktop can show it.
    m_window->setUrlOpener([](const QUrl&) { return false; });
    m_app.messenger.clear();
    child<QAction>(u"mnuHTsyTessalyGuide"_s)->trigger();
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QVERIFY2(m_app.messenger.last().text.contains(u"no program of this desktop is set up to show"_s),
        qPrintable(m_app.messenger.last().text));
    QVERIFY(!m_app.messenger.last().text.contains(u"Acrobat"_s));
    // Only a user other than root can be denied a read by removing the file's read permission.
    if (::geteuid() != 0) { // root reads every file
        // The owner keeps only the write permission, so the file exists but cannot be read.
        QFile::setPermissions(m_app.context->appRoot + u"/License.txt"_s, QFileDevice::WriteOwner);
        child<QAction>(u"mnuLicenseAgreement"_s)->trigger();
        QVERIFY2(m_app.messenger.last().text.startsWith(u"The license agreement ("_s),
            qPrintable(m_app.messenger.last().text));
        // An unreadable file gets its own message, not the message for a missing file.
        QVERIFY(!m_app.messenger.last().text.contains(u"could not be located"_s));
    }
}

void TestListViews::messageBoxesShowTheirWholeTitle_data()
{
    // The rows cover a notice with OK, a Yes/No question defaulting to Yes, and a Yes/No question
    // defaulting to No.
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("defaultNo");
    QTest::newRow("notice") << false << false;
    QTest::newRow("question") << true << false;
    QTest::newRow("question that deletes") << true << true;
}

void TestListViews::messageBoxesShowTheirWholeTitle()
{
    QFETCH(bool, question);
    QFETCH(bool, defaultNo);
    const QString title = AppInfo::AppTitle + u": Fatal Error: cannot continue"_s;
    int width = 0;
    QString defaultButton;
    // The callback records the dialog's width and its default button's text, then closes the
    // dialog so that show() can return.
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        width = modal->width();
        if (box && box->defaultButton())
            defaultButton = box->defaultButton()->text();
        modal->close();
    });
    QtMessenger messenger;
    messenger.show({ title, u"Short."_s, Messenger::Icon::Critical,
        question ? Messenger::Buttons::YesNo : Messenger::Buttons::Ok, defaultNo });
    // The box must be at least as wide as the width DialogWidth gives for the title, so the whole
    // title is visible.
    QVERIFY2(width >= DialogWidth::forTitle(title), qPrintable(QString::number(width)));
    if (question)
        QCOMPARE(defaultButton, defaultNo ? u"&No"_s : u"&Yes"_s);
}

// A message sent from a worker thread is shown on the window thread, and its answer reaches the
// worker.
void TestListViews::messageFromAWorkerIsShownOnTheWindowThread()
{
    // The callback records the thread that owns the dialog, and the test compares it with the
    // application's thread at the end.
    QThread* shownOn = nullptr;
    whenModal([&](QWidget* modal) {
        shownOn = modal->thread();
        // Clicking No gives the answer that the worker must receive.
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::No)->click();
        else
            modal->close();
    });
    QtMessenger messenger;
    // The value stays -1 until the worker has an answer. It is atomic because the worker writes it
    // while the test thread reads it.
    std::atomic<int> answer { -1 };
    // The messenger logs a critical message when called from a thread other than the window's. The
    // test declares that message as expected, so it does not fail the test.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"thread other than the window's"_s));
    std::thread worker([&] {
        answer = int(messenger.show(
            { u"Title"_s, u"From a worker."_s, Messenger::Icon::Question, Messenger::Buttons::YesNo }));
    });
    // QTRY_VERIFY runs the event loop while it waits, which lets the window thread show the box
    // that the blocked worker is waiting on.
    QTRY_VERIFY(answer != -1);
    worker.join();
    QCOMPARE(answer.load(), int(Messenger::Answer::No));
    QCOMPARE(shownOn, qApp->thread());
}

// QTEST_MAIN creates the application object and runs every test slot of TestListViews.
QTEST_MAIN(TestListViews)
#include "tst_listviews.moc"
