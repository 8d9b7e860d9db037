// The main window and its three list views, driven through the real controls on the sample data.
#include "TestApp.h"
#include "WindowTest.h"
#include "core/AppInfo.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListDates.h"
#include "ui/common/FlatListView.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as one test, with init before and cleanup after each one (and
// each data row). Every test therefore starts a fresh app and builds its own window into m_window,
// which most helpers below need.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartWithEmptyPreferences();
    void rememberedOrderDateSearchesOnFirstShowingOnly();
    void firstViewChoice_data();
    void firstViewChoice();
    void sortChangeRule();
    void licenseKeyFilters();
    void orderFiltersAndValues();
    void todaysOrdersAreInARangeEndingToday();
    void licenseFrameFiltersAndValues();
    void joinedTablesMayNameColumnsAlike();
    void selectAllAndClearAll();
    void commandsAskForASelection_data();
    void commandsAskForASelection();
    void licenseKeysAreDeleted();
    void licenseFrameDeleteIsRefusedOrConfirmed();
    void preferencesSurviveARestart();
    void restrictedUserCannotReachDataConfiguration();
    void exitSequence();
    void listsHaveAccessibleNames();
    void altAndALetterOpensItsMenu();
    void shortcutsReachTheViews();
    void altLettersAreUniqueAndPressTheirButtons();
    void deleteKeyOnAListAsksFirst_data();
    void deleteKeyOnAListAsksFirst();
    void columnLayoutSurvivesARestart();

private:
    // Looks a control up by object name under the current window, so it needs m_window set; a
    // window built later gets fresh lookups.
    template <typename T> T* child(const QString& name) { return findControl<T>(m_window.get(), name); }
    // Waits both before and after the press, so a caller reading rows right after click() sees the
    // finished search and not a half-filled list.
    void click(const QString& name)
    {
        // A Search clicked while a list still fills (a filter change started one) would stop it.
        waitForLists(m_window.get());
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
        waitForLists(m_window.get());
    }
    // setCurrentIndex alone emits currentIndexChanged but not activated, the signal Qt sends for
    // user picks. Emitting it by hand makes the window react as to a mouse pick, and the wait lets
    // any search it starts finish.
    void choose(const QString& comboName, int position)
    {
        QComboBox* combo = child<QComboBox>(comboName);
        combo->setCurrentIndex(position);
        emit combo->activated(position); // as a pick with the mouse
        waitForLists(m_window.get());
    }
    // The row model behind a named list, reached through the shared listRows helper.
    CheckableRowModel* model(const QString& listName) { return listRows(m_window.get(), listName); }
    // Collects one column's text in model order, so comparing against a list also checks the row
    // order.
    QStringList column(const QString& listName, int column)
    {
        QStringList values;
        CheckableRowModel* m = model(listName);
        for (int row = 0; row < m->rowCount(); ++row)
            values << m->row(row).text(column);
        return values;
    }
    // Returns the wanted column from the first row whose column 0 equals key. A missing row yields
    // the "<no row>" text, so a check that expects an empty value cannot pass just because the row
    // is absent.
    QString cell(const QString& listName, const QString& key, int column)
    {
        CheckableRowModel* m = model(listName);
        for (int row = 0; row < m->rowCount(); ++row) {
            if (m->row(row).text(0) == key)
                return m->row(row).text(column);
        }
        return u"<no row>"_s;
    }
    // Creates the recent-options key before writing into it. Tests call this before
    // showMainWindow, so the window reads the value when it starts.
    void setPreference(const QString& name, const QString& value)
    {
        m_app.context->preferences.CreateKey(AppInfo::RecentOptionsKey);
        m_app.context->preferences.SetValue(AppInfo::RecentOptionsKey, name, value);
    }

    // Holds the app context, test database, clock and messenger that the tests drive and inspect.
    TestApp m_app;
    std::unique_ptr<MainWindow> m_window;
    // Counts statements the data layer runs, through the hook set in init. Tests compare it before
    // and after an action to tell whether a search ran.
    int m_statements = 0;
};

// Resets the shared context for every test: not restricted, and a default date range from 30 days
// before the test clock's today up to today. firstStartWithEmptyPreferences checks exactly that
// range on the License Key dates.
void TestMainWindow::init()
{
    QString error;
    // On failure QVERIFY2 returns from init with the start error as its text, and the test does
    // not run.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    m_app.context->restricted = false;
    m_app.context->defaultEndDate = m_app.clock.today();
    m_app.context->defaultStartDate = m_app.clock.today().addDays(-30);
    m_statements = 0;
    // Each Command the data layer executes bumps the counter. The lambda captures this, which
    // lives as long as the fixture.
    m_app.context->data->onStatement = [this](const Command&) { ++m_statements; };
}

void TestMainWindow::cleanup()
{
    // The window goes before the end-of-test messenger check, so the next test never sees a window
    // left from this one.
    m_window.reset();

    VERIFY_TEST_END(m_app.messenger);
}

// With nothing remembered, the window opens on code 0 (License Keys) with the init dates, all
// options on "All" and software-only orders. The License Key list stays empty until Search is
// pressed.
void TestMainWindow::firstStartWithEmptyPreferences()
{
    m_window = showMainWindow(*m_app.context);
    QCOMPARE(m_window->windowTitle(), u" Tessaly Desktop"_s);
    QCOMPARE(m_window->currentWindowCode(), 0);
    QCOMPARE(child<QDateEdit>(u"dtpLicenseStart"_s)->date(), m_app.clock.today().addDays(-30));
    QCOMPARE(child<QDateEdit>(u"dtpLicenseEnd"_s)->date(), m_app.clock.today());
    QVERIFY(child<QRadioButton>(u"optLicenseAll"_s)->isChecked());
    QVERIFY(child<QRadioButton>(u"optOrderAll"_s)->isChecked());
    QVERIFY(child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->isChecked());
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 0); // "All" waits for Search
    QCOMPARE(child<QComboBox>(u"cmbLicenseFrame"_s)->itemText(0), u" All"_s);
    QCOMPARE(child<QComboBox>(u"cmbLicenseFrame"_s)->itemText(1), u" Atlas Pro 5"_s);
    // Five status entries in the License Key combo.
    QCOMPARE(child<QComboBox>(u"cmbLicenseStatus"_s)->count(), 5);
    // The order status combo carries a number as item data; for position 2 it is 2.
    QCOMPARE(child<QComboBox>(u"cmbOrderStatus"_s)->itemData(2).toInt(), 2);
    // The navigation shows the current view's highlight in place of its button.
    m_window->show();
    QVERIFY(child<QWidget>(u"cmdMLicenseW"_s)->isVisible());
    QVERIFY(!child<QWidget>(u"cmdMLicense"_s)->isVisible());
    QVERIFY(child<QWidget>(u"cmdMOrder"_s)->isVisible());

    // Search on "All" fills the list with all 11 sample keys.
    click(u"cmdLicenseReload"_s);
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 11);

    // License Frames search on their first showing.
    click(u"cmdMLicFrame"_s);
    // Code 2 is the License Frames view; its list holds frames 1 to 4 in that order.
    QCOMPARE(m_window->currentWindowCode(), 2);
    QCOMPARE(column(u"lvLicFrame"_s, 0), (QStringList { u"1"_s, u"2"_s, u"3"_s, u"4"_s }));
    // Leaving License Keys brings its plain navigation button back in place of the highlight.
    QVERIFY(child<QWidget>(u"cmdMLicense"_s)->isVisible());
}

// A remembered "Order date" choice makes the License Key list search as the window shows, without
// a click. Coming back to the view later runs no statement at all.
void TestMainWindow::rememberedOrderDateSearchesOnFirstShowingOnly()
{
    setPreference(u"License List By"_s, u"Order date"_s);
    setPreference(u"License Start Date"_s, RecentOptions::dateText(m_app.clock.today().addDays(-90)));
    m_window = showMainWindow(*m_app.context);
    QVERIFY(child<QRadioButton>(u"optLicenseDate"_s)->isChecked());
    // The search starts with the window rather than on a click, so the test waits for it here.
    waitForLists(m_window.get());
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 11);

    click(u"cmdMOrder"_s);
    // The Orders view keeps its default "All" option, which does not search on first showing.
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 0);
    const int before = m_statements;
    click(u"cmdMLicense"_s);
    QCOMPARE(m_statements, before); // not searched again
}

// Columns: whether to start on the last window, the configured start window, the remembered "Last
// Window" text (empty means none written), the restricted flag and the expected view code. Traced:
// with startLastWindow 1 the remembered text decides (2 gives 2, 7 gives 0, none gives 0 even with
// window id 2). With 0 the window id decides, except that code 3 falls back to 0 for a restricted
// user.
void TestMainWindow::firstViewChoice_data()
{
    QTest::addColumn<int>("startLastWindow");
    QTest::addColumn<int>("windowId");
    QTest::addColumn<QString>("lastWindow");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<int>("code");
    QTest::newRow("last window 2") << 1 << 0 << u"2"_s << false << 2;
    QTest::newRow("window id wins") << 0 << 1 << u"2"_s << false << 1;
    QTest::newRow("no last window") << 1 << 2 << QString() << false << 0;
    QTest::newRow("data configuration") << 0 << 3 << QString() << false << 3;
    QTest::newRow("data configuration, restricted") << 0 << 3 << QString() << true << 0;
    QTest::newRow("unknown code") << 1 << 0 << u"7"_s << false << 0;
}

void TestMainWindow::firstViewChoice()
{
    QFETCH(int, startLastWindow);
    QFETCH(int, windowId);
    QFETCH(QString, lastWindow);
    QFETCH(bool, restricted);
    QFETCH(int, code);
    m_app.context->local.startLastWindow = qint16(startLastWindow);
    m_app.context->local.startWindowId = qint16(windowId);
    m_app.context->restricted = restricted;
    // An empty text writes no preference at all, so the rows without one test the missing case and
    // not an empty value.
    if (!lastWindow.isEmpty())
        setPreference(u"Last Window"_s, lastWindow);
    m_window = showMainWindow(*m_app.context);
    QCOMPARE(m_window->currentWindowCode(), code);
}

// A sort pick searches only when the list has rows and the pick differs from the remembered index.
// The pick of 1 on the empty list leaves the remembered index at 0. So after Reload (rows in
// order-date order), picking 0 runs nothing, while picking 2 runs exactly one search.
void TestMainWindow::sortChangeRule()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdMOrder"_s);
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 0);
    int before = m_statements;
    choose(u"cmbOrderSortBy"_s, 1); // empty list: no search
    QCOMPARE(m_statements, before);

    click(u"cmdOrderReload"_s); // sorted by order date now
    QCOMPARE(column(u"lvOrder"_s, 0).value(0), u"1"_s);
    before = m_statements;
    choose(u"cmbOrderSortBy"_s, 0); // still remembered as 0: no search
    QCOMPARE(m_statements, before);
    choose(u"cmbOrderSortBy"_s, 2); // by last name: one search
    QCOMPARE(m_statements, before + 1);
    // Column 5 shows the last name with a percentage suffix; the first row after sorting by last
    // name is checked.
    QCOMPARE(column(u"lvOrder"_s, 5).value(0), u"Al-Farsi 100%"_s);
}

// Covers the License Key filters: a frame pick searches at once, while a sort pick on an empty
// list waits. Typing into a filter box selects its option, and the status text changes between the
// no-match message and the record count.
void TestMainWindow::licenseKeyFilters()
{
    m_window = showMainWindow(*m_app.context);
    choose(u"cmbLicenseFrame"_s, 1); // picking a frame searches at once
    QCOMPARE(column(u"lvLicense"_s, 0), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    // The frame details button is enabled only while a real frame is chosen, not "All".
    QVERIFY(child<QPushButton>(u"cmdViewLicParams"_s)->isEnabled());
    choose(u"cmbLicenseFrame"_s, 0);
    QVERIFY(!child<QPushButton>(u"cmdViewLicParams"_s)->isEnabled());
    choose(u"cmbLicenseStatus"_s, 1);
    // Status position 1 leaves keys 3, 6, 7 and 12, in key order.
    QCOMPARE(column(u"lvLicense"_s, 0), (QStringList { u"3"_s, u"6"_s, u"7"_s, u"12"_s }));

    choose(u"cmbLicenseStatus"_s, 0);
    QTest::keyClicks(child<QLineEdit>(u"txtLicenseLName"_s), u"**Brien**"_s); // typing selects the option
    QVERIFY(child<QRadioButton>(u"optLicenseLName"_s)->isChecked());
    // The wildcard text typed above matches keys 4 and 11.
    click(u"cmdLicenseReload"_s);
    QCOMPARE(column(u"lvLicense"_s, 0), (QStringList { u"4"_s, u"11"_s }));
    child<QLineEdit>(u"txtLicenseLName"_s)->setText(u"Nobody"_s);
    click(u"cmdLicenseReload"_s);
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 0);
    QCOMPARE(m_window->statusText(), u"No matching License Key could be found..."_s);

    // Setting the radio button directly, unlike a click, starts no search.
    child<QRadioButton>(u"optLicenseAll"_s)->setChecked(true);
    choose(u"cmbLicSortBy"_s, 9); // empty list: the choice waits for Search
    click(u"cmdLicenseReload"_s);
    QCOMPARE(m_window->statusText(), u"11 License Key records"_s); // the count replaces the empty-list text
    // Column 3 holds the frame names. Only the first and last rows of the sort picked at position
    // 9 are pinned.
    const QStringList frameNames = column(u"lvLicense"_s, 3);
    QCOMPARE(frameNames.value(0), u"Atlas Pro 5"_s);
    QCOMPARE(frameNames.value(frameNames.size() - 1), u"Borealis Suite"_s);

    // Values: an empty key has an empty length; dates without a time show the date alone.
    QCOMPARE(cell(u"lvLicense"_s, u"1"_s, 9), u"19"_s);
    QCOMPARE(cell(u"lvLicense"_s, u"3"_s, 9), QString());
    QCOMPARE(cell(u"lvLicense"_s, u"3"_s, 10), QString());
    // The expected date is built with the system locale and the list's own day format, so the
    // check holds on any locale. Key 1's date is 86 days before the test clock's today.
    QCOMPARE(cell(u"lvLicense"_s, u"1"_s, 10),
        QLocale::system().toString(
            m_app.clock.today().addDays(-86), ListDates::dayFormat(QLocale::system())));
    QCOMPARE(cell(u"lvLicense"_s, u"12"_s, 7), QString());
    QCOMPARE(cell(u"lvLicense"_s, u"3"_s, 20), u"2"_s);
}

// Covers order filters and value formatting. Software-only gives 10 of the 15 sample orders, and
// clearing it gives all 15. Flags show as Yes/No, money as two decimals with NULL as 0.00, and
// non-ASCII names survive the round trip.
void TestMainWindow::orderFiltersAndValues()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdMOrder"_s);
    click(u"cmdOrderReload"_s); // software orders only, by default
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 10);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    click(u"cmdOrderReload"_s);
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 15);

    QCOMPARE(cell(u"lvOrder"_s, u"1"_s, 9), u"Yes"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"4"_s, 9), u"No"_s);
    // Column 12 sums shipping and handling, here 9.50 for order 1.
    QCOMPARE(cell(u"lvOrder"_s, u"1"_s, 12), u"9.50"_s); // shipping plus handling
    QCOMPARE(cell(u"lvOrder"_s, u"12"_s, 10), u"0.00"_s); // NULL money
    QCOMPARE(cell(u"lvOrder"_s, u"12"_s, 11), u"0.00"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"12"_s, 12), u"0.00"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"12"_s, 13), u"0.00"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"5"_s, 12), u"0.00"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"7"_s, 3), QString()); // NULL email
    QCOMPARE(cell(u"lvOrder"_s, u"2"_s, 5), u"O'Brien"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"3"_s, 4), u"Łukasz"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"3"_s, 5), u"Dvořák"_s);
    QCOMPARE(cell(u"lvOrder"_s, u"1"_s, 8), u"Paid by card"_s);

    choose(u"cmbOrderStatus"_s, 1);
    // Order status position 1 leaves orders 5, 9, 12, 14 and 15.
    QCOMPARE(column(u"lvOrder"_s, 0), (QStringList { u"5"_s, u"9"_s, u"12"_s, u"14"_s, u"15"_s }));
    choose(u"cmbOrderStatus"_s, 0);
    // A last name of only spaces with the last-name option lists everything, the same as "All".
    child<QLineEdit>(u"txtOrderLName"_s)->setText(u"   "_s);
    child<QRadioButton>(u"optOrderLName"_s)->setChecked(true);
    click(u"cmdOrderReload"_s); // blanks list like "All"
    QCOMPARE(model(u"lvOrder"_s)->rowCount(), 15);
}

// A range ending today must take in times later that same day; otherwise order 15, placed this
// morning, would drop out and only 13 and 14 would remain.
void TestMainWindow::todaysOrdersAreInARangeEndingToday()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdMOrder"_s);
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    // Setting the start date is what selects the date option, as the check below shows.
    child<QDateEdit>(u"dtpOrderStart"_s)->setDate(m_app.clock.today().addDays(-6));
    QVERIFY(child<QRadioButton>(u"optOrderDate"_s)->isChecked()); // changing a date selects the option
    child<QDateEdit>(u"dtpOrderEnd"_s)->setDate(m_app.clock.today());
    click(u"cmdOrderReload"_s);
    // Order 15 was placed today at 08:00.
    QCOMPARE(column(u"lvOrder"_s, 0), (QStringList { u"13"_s, u"14"_s, u"15"_s }));
}

// Column 8 follows options.licensePasswordDisplay. With the default it is headed "Password Hint"
// and shows the hint; with 1 it is headed "Password" and shows the password. The option is read
// when a search runs, so it is set before the Reload.
void TestMainWindow::licenseFrameFiltersAndValues()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdMLicFrame"_s);
    QCOMPARE(model(u"lvLicFrame"_s)->headerData(8, Qt::Horizontal).toString(), u"Password Hint"_s);
    QCOMPARE(cell(u"lvLicFrame"_s, u"1"_s, 8), u"the horse"_s);
    QCOMPARE(cell(u"lvLicFrame"_s, u"1"_s, 9), u"Main desktop product"_s);
    QCOMPARE(cell(u"lvLicFrame"_s, u"1"_s, 24), u"One seat, expires after a year"_s);
    // Boolean frame fields show as True/False, unlike the Yes/No of orders.
    QCOMPARE(cell(u"lvLicFrame"_s, u"2"_s, 12), u"True"_s);
    QCOMPARE(cell(u"lvLicFrame"_s, u"2"_s, 13), u"False"_s);
    QCOMPARE(cell(u"lvLicFrame"_s, u"4"_s, 23), u"TAIL=10"_s);

    // Typing the wildcard name selects the name option; it matches frames 1 and 2.
    QTest::keyClicks(child<QLineEdit>(u"txtLicFrameName"_s), u"Atlas*"_s);
    QVERIFY(child<QRadioButton>(u"optLicFrameName"_s)->isChecked());
    m_app.context->options.licensePasswordDisplay = 1;
    click(u"cmdLicFrameReload"_s);
    QCOMPARE(column(u"lvLicFrame"_s, 0), (QStringList { u"1"_s, u"2"_s }));
    QCOMPARE(model(u"lvLicFrame"_s)->headerData(8, Qt::Horizontal).toString(), u"Password"_s);
    QCOMPARE(cell(u"lvLicFrame"_s, u"1"_s, 8), u"Tr0ub4dor&3"_s);

    // Text typed into the company-name box leaves only frame 4 after the next search.
    QTest::keyClicks(child<QLineEdit>(u"txtLicFrameCompName"_s), u"P*"_s);
    click(u"cmdLicFrameReload"_s);
    QCOMPARE(column(u"lvLicFrame"_s, 0), QStringList { u"4"_s });
    // Back to "All" and searched, so the list has rows; the sort pick at 2 then searches again,
    // ordering column 2 ascending.
    child<QRadioButton>(u"optLicFrameAll"_s)->setChecked(true);
    click(u"cmdLicFrameReload"_s);
    choose(u"cmbLicFrameSortBy"_s, 2);
    QCOMPARE(
        column(u"lvLicFrame"_s, 2), (QStringList { u"Atlas"_s, u"Atlas"_s, u"Borealis"_s, u"Cirrus"_s }));
}

// Renames the customer and password key columns so they share names with the License Key and frame
// keys. The schema settings tell the app the new key names, and the joins must keep the like-named
// columns apart.
void TestMainWindow::joinedTablesMayNameColumnsAlike()
{
    // Customers and passwords keyed by columns named like the License Key's and the frame's keys.
    m_app.database.sql(u"ALTER TABLE customers RENAME COLUMN customer_id TO license_key_id"_s);
    m_app.database.sql(u"ALTER TABLE license_passwords RENAME COLUMN password_id TO license_frame_id"_s);
    m_app.context->schema.setValue(u"customer-table"_s, u"primary-key-column-name"_s, u"license_key_id"_s);
    m_app.context->schema.setValue(u"password-table"_s, u"primary-key-column-name"_s, u"license_frame_id"_s);
    m_window = showMainWindow(*m_app.context);
    click(u"cmdLicenseReload"_s);
    // Column 15 holds the joined customer key; keys 4 and 12 belong to customers 2 and 5.
    QCOMPARE(cell(u"lvLicense"_s, u"4"_s, 15), u"2"_s);
    QCOMPARE(cell(u"lvLicense"_s, u"12"_s, 15), u"5"_s);
    click(u"cmdMLicFrame"_s);
    // Column 7 of the frame list holds the joined password key.
    QCOMPARE(cell(u"lvLicFrame"_s, u"4"_s, 7), u"1"_s);
    // No message shown means neither list's query reported an error.
    QVERIFY(m_app.messenger.shown.isEmpty());
}

// The header checkbox checks or clears every row, does nothing visible on an empty list, and Clear
// All empties the rows but keeps the filter choices.
void TestMainWindow::selectAllAndClearAll()
{
    m_window = showMainWindow(*m_app.context);
    click(u"chkLicense"_s); // an empty list: nothing happens
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 0);
    click(u"chkLicense"_s);
    QVERIFY(!child<QCheckBox>(u"chkLicense"_s)->isChecked());
    click(u"cmdLicenseReload"_s);
    click(u"chkLicense"_s);
    // After a search, one click checks all 11 rows and the next clears them.
    QCOMPARE(model(u"lvLicense"_s)->checkedRows().size(), 11);
    click(u"chkLicense"_s);
    QCOMPARE(model(u"lvLicense"_s)->checkedRows().size(), 0);
    choose(u"cmbLicSortBy"_s, 3);
    click(u"cmdLicClearAll"_s);
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 0);
    QCOMPARE(child<QComboBox>(u"cmbLicSortBy"_s)->currentIndex(), 3); // filters stay
}

// Columns: the navigation button of the view, its Search button, the command under test, how many
// leading rows to check, and the single message expected. Rows cover no selection and too many
// rows for commands that take exactly one.
void TestMainWindow::commandsAskForASelection_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("checkedRows");
    QTest::addColumn<QString>("message");
    const QString keys = u"cmdMLicense"_s, orders = u"cmdMOrder"_s, frames = u"cmdMLicFrame"_s;
    QTest::newRow("edit key, none") << keys << u"cmdLicenseReload"_s << u"cmdLicenseEdit"_s << 0
                                    << u"Please select one License Key to edit."_s;
    QTest::newRow("edit key, three") << keys << u"cmdLicenseReload"_s << u"cmdLicenseEdit"_s << 3
                                     << u"Please select only one License Key to edit."_s;
    QTest::newRow("delete keys") << keys << u"cmdLicenseReload"_s << u"cmdLicenseDelete"_s << 0
                                 << u"Please select one or more License Keys to delete."_s;
    QTest::newRow("key status") << keys << u"cmdLicenseReload"_s << u"cmdLicenseChangeStatus"_s << 0
                                << u"Please select one or more License Keys to change License Status."_s;
    QTest::newRow("frame details") << keys << u"cmdLicenseReload"_s << u"cmdViewLicParams"_s << 0
                                   << u"Please select a License Frame from the dropdown to view details."_s;
    QTest::newRow("order details") << orders << u"cmdOrderReload"_s << u"cmdOrderDetails"_s << 0
                                   << u"Please select one or more orders to view details."_s;
    QTest::newRow("order status") << orders << u"cmdOrderReload"_s << u"cmdOrderChangeStatus"_s << 0
                                  << u"Please select one or more orders to change order status."_s;
    QTest::newRow("payment status") << orders << u"cmdOrderReload"_s << u"cmdOrderChangePStatus"_s << 0
                                    << u"Please select one or more orders to change payment status."_s;
    QTest::newRow("edit frame, none") << frames << u"cmdLicFrameReload"_s << u"cmdLicFrameEdit"_s << 0
                                      << u"Please select one License Frame to edit."_s;
    QTest::newRow("edit frame, two") << frames << u"cmdLicFrameReload"_s << u"cmdLicFrameEdit"_s << 2
                                     << u"Please select only one License Frame to edit."_s;
    QTest::newRow("delete frame, two") << frames << u"cmdLicFrameReload"_s << u"cmdLicFrameDelete"_s << 2
                                       << u"Please select only one License Frame to delete."_s;
}

// Shows the view, searches, checks the first checkedRows rows, then presses the command. Exactly
// one Information message with the window title must come back.
void TestMainWindow::commandsAskForASelection()
{
    QFETCH(QString, view);
    QFETCH(QString, search);
    QFETCH(QString, command);
    QFETCH(int, checkedRows);
    QFETCH(QString, message);
    m_window = showMainWindow(*m_app.context);
    click(view);
    click(search);
    // The list name follows from the view's navigation button; any button other than the two named
    // means the frame list.
    const QString list = view == u"cmdMLicense" ? u"lvLicense"_s
        : view == u"cmdMOrder"                  ? u"lvOrder"_s
                                                : u"lvLicFrame"_s;
    for (int row = 0; row < checkedRows; ++row)
        model(list)->setChecked(row, true);
    // The button of the frame details is enabled only once a frame is chosen.
    child<QPushButton>(command)->setEnabled(true);
    click(command);
    // Comparing with a one-item list proves that exactly this one message was shown.
    QCOMPARE(m_app.messenger.texts(), QStringList { message });
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Information);
    QCOMPARE(m_app.messenger.last().title, u" Tessaly Desktop"_s);
}

// Rows 2 and 3 of the search are keys 3 and 4. The first answer is No, so the list and the table
// (12 rows) stay as they were. The second is Yes: both keys go, the list is searched again to 9
// rows, and the line item of order 3 goes from 2 generated keys to 1.
void TestMainWindow::licenseKeysAreDeleted()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdLicenseReload"_s);
    model(u"lvLicense"_s)->setChecked(2, true); // key 3, whose line item has issued 2
    model(u"lvLicense"_s)->setChecked(3, true); // key 4
    // Answers are queued and taken in order by the questions the window asks.
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    click(u"cmdLicenseDelete"_s);
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 11);
    QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM license_keys"_s), u"12"_s);

    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(u"cmdLicenseDelete"_s);
    QCOMPARE(m_app.messenger.last().text, u"Selected License Keys were deleted successfully."_s);
    QCOMPARE(model(u"lvLicense"_s)->rowCount(), 9); // searched again
    QCOMPARE(m_app.database.sql(u"SELECT license_keys_generated FROM order_line_items WHERE order_id = 3"_s),
        u"1"_s);
}

// Frame 1 still has three keys, so its delete ends in a refusal naming that count and the list
// keeps 4 rows. Frame 4 has none: two questions answered Yes give three messages in all, the
// confirmation first and the success last, and the list is searched again without frame 4.
void TestMainWindow::licenseFrameDeleteIsRefusedOrConfirmed()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdMLicFrame"_s);
    model(u"lvLicFrame"_s)->setChecked(0, true); // frame 1, with three keys
    m_app.messenger.answers << Messenger::Answer::Yes;
    click(u"cmdLicFrameDelete"_s);
    QVERIFY(m_app.messenger.last().text.startsWith(
        u"License Frame can not be deleted. There are 3 License Keys"_s));
    QCOMPARE(model(u"lvLicFrame"_s)->rowCount(), 4);

    model(u"lvLicFrame"_s)->setChecked(0, false);
    model(u"lvLicFrame"_s)->setChecked(3, true); // frame 4, unused
    // Empties the shown messages so the count below covers only this delete.
    m_app.messenger.clear();
    m_app.messenger.answers << Messenger::Answer::Yes << Messenger::Answer::Yes;
    click(u"cmdLicFrameDelete"_s); // two questions, both answered Yes
    QCOMPARE(m_app.messenger.shown.size(), 3);
    QCOMPARE(m_app.messenger.shown[0].text,
        u"This action will delete the selected License Frame. Would you like to continue?"_s);
    QCOMPARE(m_app.messenger.last().text, u"Selected License Frame was deleted successfully."_s);
    QCOMPARE(column(u"lvLicFrame"_s, 0), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
}

// Changes controls on several views, closes through the window frame (which saves them), then
// opens a new window set to start on the last window. Orders, shown at close, comes back as code 1
// with every control restored.
void TestMainWindow::preferencesSurviveARestart()
{
    m_window = showMainWindow(*m_app.context);
    click(u"cmdMOrder"_s);
    child<QDateEdit>(u"dtpOrderStart"_s)->setDate(QDate(2026, 2, 3));
    child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
    choose(u"cmbOrderStatus"_s, 2);
    choose(u"cmbOrderPaymentStatus"_s, 1);
    choose(u"cmbOrderSortBy"_s, 4);
    choose(u"cmbLicenseFrame"_s, 3);
    child<QRadioButton>(u"optLicenseLName"_s)->setChecked(true);
    child<QRadioButton>(u"optLicFrameAppName"_s)->setChecked(true);
    choose(u"cmbLicFrameSortBy"_s, 5);
    m_window->close(); // through the window frame: saved, connection closed
    m_window.reset();

    m_app.context->local.startLastWindow = 1;
    m_window = showMainWindow(*m_app.context);
    QCOMPARE(m_window->currentWindowCode(), 1);
    QCOMPARE(child<QDateEdit>(u"dtpOrderStart"_s)->date(), QDate(2026, 2, 3));
    // The start date set above is what selected the date option, and that choice is restored with
    // the rest.
    QVERIFY(child<QRadioButton>(u"optOrderDate"_s)->isChecked());
    QVERIFY(!child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->isChecked());
    QCOMPARE(child<QComboBox>(u"cmbOrderStatus"_s)->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(u"cmbOrderPaymentStatus"_s)->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(u"cmbOrderSortBy"_s)->currentIndex(), 4);
    QCOMPARE(child<QComboBox>(u"cmbLicenseFrame"_s)->currentIndex(), 3);
    QVERIFY(child<QRadioButton>(u"optLicenseLName"_s)->isChecked());
    QVERIFY(child<QRadioButton>(u"optLicFrameAppName"_s)->isChecked());
    QCOMPARE(child<QComboBox>(u"cmbLicFrameSortBy"_s)->currentIndex(), 5);
    // "Order date" fills the Orders list on its first showing.
    waitForLists(m_window.get());
    QVERIFY(model(u"lvOrder"_s)->rowCount() > 0);
}

// For a restricted user, every route to data configuration and frame add/delete is disabled.
// Emitting clicked by hand calls the connected slot despite the disabled button, so the window's
// own handler must keep code 0.
void TestMainWindow::restrictedUserCannotReachDataConfiguration()
{
    m_app.context->restricted = true;
    m_window = showMainWindow(*m_app.context);
    QVERIFY(!child<QPushButton>(u"cmdMDataConfiguration"_s)->isEnabled());
    QVERIFY(!child<QAction>(u"mnuVDataConfig"_s)->isEnabled());
    QVERIFY(!child<QAction>(u"mnuDataConfig"_s)->isEnabled());
    QVERIFY(!child<QAction>(u"mnuUserManager"_s)->isEnabled());
    QVERIFY(!child<QPushButton>(u"cmdLicFrameAdd"_s)->isEnabled());
    QVERIFY(!child<QPushButton>(u"cmdLicFrameDelete"_s)->isEnabled());
    child<QAction>(u"mnuDataConfig"_s)->trigger();
    emit child<QPushButton>(u"cmdMDataConfiguration"_s)->clicked();
    QCOMPARE(m_window->currentWindowCode(), 0);

    m_app.context->restricted = false;
    // A new, unrestricted window replaces the old one; the menu action now reaches code 3.
    m_window = showMainWindow(*m_app.context);
    child<QAction>(u"mnuDataConfig"_s)->trigger();
    QCOMPARE(m_window->currentWindowCode(), 3);
}

// Exit asks first. On No, finished is not emitted and no "Last Window" is stored. On Yes from the
// Exit button, finished fires once, the view shown (Orders, code 1) is stored, and the log ends
// with the exit line.
void TestMainWindow::exitSequence()
{
    m_window = showMainWindow(*m_app.context);
    QSignalSpy finished(m_window.get(), &MainWindow::finished);
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    child<QAction>(u"mnuExit"_s)->trigger();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_app.messenger.last().text, u"Are you sure you want to exit the application?"_s);
    // GetValue falls back to the empty default, so a size of zero means nothing was written.
    QVERIFY(!m_app.context->preferences.GetValue(AppInfo::RecentOptionsKey, u"Last Window"_s, {}).size());

    click(u"cmdMOrder"_s);
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(u"cmdMExit"_s);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_app.context->preferences.GetValue(AppInfo::RecentOptionsKey, u"Last Window"_s, {}), u"1"_s);
    QFile log(m_app.context->log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().trimmed().endsWith("Exiting Tessaly Desktop..."));
}

void TestMainWindow::listsHaveAccessibleNames()
{
    m_window = showMainWindow(*m_app.context);
    QCOMPARE(child<FlatListView>(u"lvLicense"_s)->accessibleName(), u" License Key Console"_s);
    QCOMPARE(child<FlatListView>(u"lvOrder"_s)->accessibleName(), u" Order Console"_s);
    QCOMPARE(child<FlatListView>(u"lvLicFrame"_s)->accessibleName(), u" License Frame Console"_s);
    // The ampersand marks x as the Alt letter of Exit.
    QCOMPARE(child<QAction>(u"mnuExit"_s)->text(), u"E&xit"_s);
}

// The keyboard reaches every menu: Alt with the underlined letter opens it.
void TestMainWindow::altAndALetterOpensItsMenu()
{
    // Key events reach shortcuts only in the active window, hence the activation and wait.
    // QTRY_VERIFY polls because the menu opens through the event loop.
    m_window = showMainWindow(*m_app.context);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* file = child<QMenu>(u"mnuFile"_s);
    QVERIFY(!file->isVisible());
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
}

// Ctrl+1 to Ctrl+4 show the views, F5 searches the view shown, F1 opens the guide, and the menus
// show the keys.
void TestMainWindow::shortcutsReachTheViews()
{
    // Replaces the counting hook from init with one that counts into a local, reset before each
    // F5.
    m_window = showMainWindow(*m_app.context);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    int statements = 0;
    m_app.context->data->onStatement = [&statements](const Command&) { ++statements; };

    // Each entry pairs a Ctrl+digit with the view widget it must show and that view's list. The
    // order 2, 3, 1 makes every press change the view.
    const struct {
        Qt::Key key;
        const char16_t* view;
        const char16_t* list;
    } views[] = {
        { Qt::Key_2, u"picOrders", u"lvOrder" },
        { Qt::Key_3, u"PicLicFrameView", u"lvLicFrame" },
        { Qt::Key_1, u"picLicense", u"lvLicense" },
    };
    for (const auto& view : views) {
        QTest::keyClick(m_window.get(), view.key, Qt::ControlModifier);
        waitForLists(m_window.get());
        auto* shown = child<QWidget>(QString::fromUtf16(view.view));
        QTRY_VERIFY2(shown->isVisible(), qPrintable(QString::fromUtf16(view.view)));
        // The list is emptied first, so rows after F5 prove that this key filled it.
        model(QString::fromUtf16(view.list))->clear();
        statements = 0;
        // F5 goes to the list widget, the focus a user would have.
        QTest::keyClick(child<QWidget>(QString::fromUtf16(view.list)), Qt::Key_F5);
        waitForLists(m_window.get());
        QVERIFY2(statements > 0, qPrintable(QString::fromUtf16(view.view)));
        QVERIFY(model(QString::fromUtf16(view.list))->rowCount() > 0);
    }
    // Ctrl+4 leaves the data views; the License Key view must hide.
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier);
    QTRY_VERIFY(!child<QWidget>(u"picLicense"_s)->isVisible());

    QList<QUrl> opened;
    // Stands in for opening a URL: records each one and reports success, so F1 can be checked
    // without a browser.
    m_window->setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    m_app.messenger.clear();
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    // The guide, or the message that it is not where it belongs.
    QVERIFY((opened.size() == 1 && opened.first().path().endsWith(u"Tessaly Guide.html"_s))
        || (m_app.messenger.shown.size() == 1
            && m_app.messenger.last().text.contains(u"Tessaly Guide.html"_s)));
    // Each menu action carries its key; Undo and Quit use the platform's standard sequences.
    QCOMPARE(child<QAction>(u"mnuExportList"_s)->shortcut(), QKeySequence(u"Ctrl+E"_s));
    QCOMPARE(child<QAction>(u"mnuUndoStatusChange"_s)->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(child<QAction>(u"mnuExit"_s)->shortcut(), QKeySequence(QKeySequence::Quit));
}

// On every view, each underlined letter shown reaches one control only, and every command button
// has one; Alt+C clears the list and Alt+S searches again.
void TestMainWindow::altLettersAreUniqueAndPressTheirButtons()
{
    // Checks each of the four views for clashing Alt letters, then, on the three with lists,
    // checks that Alt+C empties the list and Alt+S fills it again.
    m_window = showMainWindow(*m_app.context);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Finds the Alt letter. Each "&&" (a literal ampersand) is swapped for two same-length
    // placeholders so positions stay aligned, then the character after the first lone '&' is
    // uppercased. For "Save && E&xit" the lone '&' is at 9 and the letter is X. No '&', or a
    // trailing one, gives a null QChar.
    const auto letter = [](const QString& text) {
        const qsizetype at = QString(text).replace(u"&&"_s, u"__"_s).indexOf(u'&');
        return at < 0 || at + 1 >= text.size() ? QChar() : text.at(at + 1).toUpper();
    };
    // Data configuration has no list (nullptr), so only its letters are checked.
    const struct {
        MainWindow::WindowCode code;
        const char16_t* list;
    } views[] = { { MainWindow::LicenseKeysCode, u"lvLicense" }, { MainWindow::OrdersCode, u"lvOrder" },
        { MainWindow::LicenseFramesCode, u"lvLicFrame" }, { MainWindow::DataConfigurationCode, nullptr } };
    for (const auto& view : views) {
        m_window->ShowView(view.code);
        waitForLists(m_window.get());
        // Maps each letter to the first control that claimed it on this view; a second claimant
        // fails with both names.
        QHash<QChar, QString> owners;
        const auto claim = [&](const QString& text, const QString& who) {
            const QChar key = letter(text);
            if (key.isNull())
                return;
            QVERIFY2(!owners.contains(key),
                qPrintable(u"Alt+%1: %2 and %3"_s.arg(key).arg(owners.value(key), who)));
            owners.insert(key, who);
        };
        // Menu-bar titles claim their letters first, since Alt+letter may open a menu instead.
        for (QAction* menu : m_window->menuBar()->actions())
            claim(menu->text(), menu->text());
        // Only buttons visible within the window, with text and able to take focus, count. Every
        // push button among them must carry a letter.
        for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(m_window.get()) || button->text().isEmpty()
                || button->focusPolicy() == Qt::NoFocus)
                continue;
            claim(button->text(), button->objectName());
            if (qobject_cast<QPushButton*>(button))
                QVERIFY2(!letter(button->text()).isNull(), qPrintable(button->objectName()));
        }
        // A label claims a letter only when it has a buddy, the widget its Alt letter moves focus
        // to.
        for (QLabel* label : m_window->findChildren<QLabel*>())
            if (label->buddy() && label->isVisibleTo(m_window.get()))
                claim(label->text(), label->objectName());
        if (!view.list)
            continue;
        CheckableRowModel* rows = model(QString::fromUtf16(view.list));
        // QTRY waits out the event handling that clears or searches. The wait before the last
        // Alt+C lets the search finish, so Clear All does not meet a list still filling.
        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(rows->rowCount(), 0);
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::AltModifier); // Search, a moment later
        QTRY_VERIFY(rows->rowCount() > 0);
        waitForLists(m_window.get());
        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::AltModifier); // Clear All
        QTRY_COMPARE(rows->rowCount(), 0);
    }
}

// Columns: the view code to show, its list, and a phrase the delete question must contain.
void TestMainWindow::deleteKeyOnAListAsksFirst_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("question");
    QTest::newRow("License Keys") << int(MainWindow::LicenseKeysCode) << u"lvLicense"_s
                                  << u"This action will delete all the selected License Keys"_s;
    QTest::newRow("License Frames") << int(MainWindow::LicenseFramesCode) << u"lvLicFrame"_s
                                    << u"This action will delete the selected License Frame"_s;
}

// With row 0 checked and the list focused, Delete asks a Yes/No question that defaults to No.
// Answering No leaves that question as the only message and the row count unchanged.
void TestMainWindow::deleteKeyOnAListAsksFirst()
{
    QFETCH(int, view);
    QFETCH(QString, list);
    QFETCH(QString, question);
    m_window = showMainWindow(*m_app.context);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->ShowView(view);
    waitForLists(m_window.get());
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    waitForLists(m_window.get());
    CheckableRowModel* rows = model(list);
    QVERIFY(rows->rowCount() > 0);
    const int before = rows->rowCount();
    rows->setChecked(0, true);
    auto* listView = child<FlatListView>(list);
    listView->setFocus();
    // Column 1 of row 0 becomes current, so the list has a focused row when Delete arrives.
    listView->setCurrentIndex(rows->index(0, 1));
    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    QTest::keyClick(listView, Qt::Key_Delete);
    QTRY_VERIFY(!m_app.messenger.shown.isEmpty());
    const Messenger::Message asked = m_app.messenger.shown.constFirst();
    QVERIFY2(asked.text.contains(question, Qt::CaseInsensitive), qPrintable(asked.text));
    QCOMPARE(int(asked.buttons), int(Messenger::Buttons::YesNo));
    QVERIFY(asked.defaultNo);
    QCOMPARE(m_app.messenger.shown.size(), 1); // No: nothing more happened
    QCOMPARE(rows->rowCount(), before);

    // In the Find box the key deletes text, not records.
    auto* find = qobject_cast<QLineEdit*>(listView->parentWidget()->findChild<QLineEdit*>(
        list == u"lvLicense"_s ? u"txtLicenseFind"_s : u"txtLicFrameFind"_s));
    QVERIFY(find);
    find->setFocus();
    find->setText(u"ab"_s);
    // With the cursor at the start, Delete removes the "a" after it, leaving "b", and asks
    // nothing.
    find->setCursorPosition(0);
    m_app.messenger.clear();
    QTest::keyClick(find, Qt::Key_Delete);
    QCOMPARE(find->text(), u"b"_s);
    QVERIFY(m_app.messenger.shown.isEmpty());
}

// Columns hidden, moved and widened come back after a restart; Reset Columns puts them back.
void TestMainWindow::columnLayoutSurvivesARestart()
{
    // Hides sections 1, 4 and 7, moves section 8 to the front and widens section 2 to 333, then
    // closes the window, which saves the layout. The new window must bring all of it back, with no
    // sort indicator.
    m_window = showMainWindow(*m_app.context);
    QHeaderView* header = child<FlatListView>(u"lvLicense"_s)->header();
    // The untouched layout is kept to compare against after Reset Columns.
    const QByteArray first = header->saveState();
    for (int section : { 1, 4, 7 })
        header->setSectionHidden(section, true);
    header->moveSection(header->visualIndex(8), 0);
    header->resizeSection(2, 333);
    // The visual position of section 8 is recorded after all the changes, since hiding and moving
    // both shift it.
    const int orderVisual = header->visualIndex(8);
    m_window->close();
    m_window.reset();

    m_window = showMainWindow(*m_app.context);
    header = child<FlatListView>(u"lvLicense"_s)->header();
    QCOMPARE(header->hiddenSectionCount(), 3);
    QVERIFY(header->isSectionHidden(1) && header->isSectionHidden(4) && header->isSectionHidden(7));
    QCOMPARE(header->visualIndex(8), orderVisual);
    QCOMPARE(header->sectionSize(2), 333);
    QCOMPARE(header->sortIndicatorSection(), -1); // a layout brings back no sort of old rows

    // The header's menu: its last entry resets the columns.
    QTimer::singleShot(0, this, [this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().constLast()->text(), u"Reset Columns"_s);
        menu->actions().constLast()->trigger();
        menu->close();
    });
    emit header->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(header->hiddenSectionCount(), 0);
    // Reset gives back the exact saved state of the first window, not just the visible sections.
    QCOMPARE(header->saveState(), first);

    // The rows' context menu, which the keyboard reaches, offers the same entries.
    QMenu* columns = child<QAction>(u"lvLicenseColumns"_s)->menu();
    QVERIFY(child<FlatListView>(u"lvLicense"_s)->actions().contains(columns->menuAction()));
    // Emitting aboutToShow fills the entries as opening the menu would. Entry 7 names header
    // section 7, and toggling it hides that section.
    emit columns->aboutToShow();
    QCOMPARE(columns->actions().value(7)->text(), u"Disk Serial Number"_s);
    columns->actions().value(7)->toggle();
    QVERIFY(header->isSectionHidden(7));
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
