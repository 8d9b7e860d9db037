// The windows on a database that another program keeps locked: the wait is bounded, the failure
// is shown, and no list claims that nothing matched.
#include "TestApp.h"
#include "WindowTest.h"
#include "core/BusyIndicator.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/BusyCursor.h"
#include "ui/common/FlatListView.h"
#include "ui/common/RecordListPanel.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QProcess>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

class TestBusyDatabase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lockedDatabaseIsNotAnEmptyList_data();
    void lockedDatabaseIsNotAnEmptyList();
    void waitCursorWhileWaiting();

private:
    TestApp m_app;
    std::unique_ptr<MainWindow> m_window;
};

void TestBusyDatabase::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    m_app.context->restricted = false;
}

void TestBusyDatabase::cleanup()
{
    m_window.reset();
    BusyIndicator::install({});

    VERIFY_TEST_END(m_app.messenger);
}

void TestBusyDatabase::lockedDatabaseIsNotAnEmptyList_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("list");
    // Each row names, by object name, the button that opens a view, that view's search button and
    // the list the search fills.
    QTest::newRow("orders") << u"cmdMOrder"_s << u"cmdOrderReload"_s << u"lvOrder"_s;
    QTest::newRow("license keys") << u"cmdMLicense"_s << u"cmdLicenseReload"_s << u"lvLicense"_s;
}

void TestBusyDatabase::lockedDatabaseIsNotAnEmptyList()
{
    QFETCH(QString, view);
    QFETCH(QString, search);
    QFETCH(QString, list);
    m_window = showMainWindow(*m_app.context);
    auto* viewButton = m_window->findChild<QAbstractButton*>(view);
    auto* searchButton = m_window->findChild<QAbstractButton*>(search);
    auto* listView = m_window->findChild<FlatListView*>(list);
    QVERIFY(viewButton && searchButton && listView);
    QTest::mouseClick(viewButton, Qt::LeftButton);

    QProcess holder;
    holder.start(u"sqlite3"_s, { u"-interactive"_s, m_app.database.folder() + u"/Tessaly.db"_s });
    QVERIFY(holder.waitForStarted());
    // The SELECT prints "locked" only after BEGIN EXCLUSIVE has returned, and the typed text holds
    // the word only in two halves, so reading it in the output means the lock is held.
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'lock' || 'ed';\n");
    QByteArray answer;
    // The wait also ends if sqlite3 exits, so a holder that cannot start its session fails the
    // checks below rather than waiting out the timeout.
    QTRY_VERIFY((answer += holder.readAllStandardOutput()).contains("\nlocked")
        || holder.state() != QProcess::Running);
    // If a check fails partway, closing sqlite3's input ends its session and with it the exclusive
    // lock.
    const auto release = qScopeGuard([&] {
        holder.closeWriteChannel();
        holder.waitForFinished(5000);
    });
    // Emptied here so the checks below see only what the locked search told the user.
    m_app.messenger.clear();

    QTest::mouseClick(searchButton, Qt::LeftButton);
    // The click returned while the list still waits on the lock: the window never waits with it.
    const QList<RecordListPanel*> panels = m_window->findChildren<RecordListPanel*>();
    // At least one panel must still be filling right after the click, so the search waits in the
    // background.
    QVERIFY(
        std::any_of(panels.begin(), panels.end(), [](RecordListPanel* panel) { return panel->isFilling(); }));
    waitForLists(m_window.get());
    QCOMPARE(listView->model()->rowCount(), 0);
    // Zero rows must not read as "No matching": the failure shows as a critical "database is busy"
    // message instead.
    QVERIFY(!m_window->statusText().startsWith(u"No matching"_s));
    QVERIFY(!m_app.messenger.shown.isEmpty());
    QVERIFY2(m_app.messenger.last().text.contains(u"The database is busy"_s),
        qPrintable(m_app.messenger.last().text));
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);

    // Once the lock is gone the same search lists the rows.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(5000));
    QTest::mouseClick(searchButton, Qt::LeftButton);
    waitForLists(m_window.get());
    QVERIFY(listView->model()->rowCount() > 0);
}

void TestBusyDatabase::waitCursorWhileWaiting()
{
    BusyCursor::install();
    QVERIFY(!QApplication::overrideCursor());
    {
        const BusyIndicator::Scope waiting;
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // A nested scope must not stack a second override cursor: once both scopes end, none is
        // left.
        const BusyIndicator::Scope nested;
    }
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestBusyDatabase)
#include "tst_busydatabase.moc"
