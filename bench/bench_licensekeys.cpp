// Fills the License Keys list of the real main window from a generated database of N keys and
// compares the time and the peak memory with the database's command-line tool running the same
// SELECT; then changes the License Status of every key and undoes it. A measurement, not a test: a
// missed target still exits 0; only a list that did not fill or an unexpected message makes it fail.
//
//   bench_licensekeys [N...]        default: 100000 1000000; each N runs in its own child process
//   bench_licensekeys --single N filtered|unfiltered   one N and mode in this process
//
// On SQLite (the default) the reference is sqlite3; with TESSALY_BENCH_PG_CONNECTION (an ODBC
// connection string to the server scripts/pg-test-server starts) the same rows are loaded there and
// the reference is psql.

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "ScriptedMessenger.h"
#include "core/Clock.h"
#include "data/AppContext.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/DriverTraits.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListColumns.h"
#include "lists/ListFind.h"
#include "lists/ListTotals.h"
#include "lists/RowParts.h"
#include "ui/common/FlatListView.h"
#include "ui/common/ListExport.h"
#include "ui/common/RecordListPanel.h"
#include "ui/licensekeys/LicenseKeysView.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace Bench;

namespace {

// Each repeated measurement runs this many times and keeps the best, or for fills also the worst
// first-rows time and block. Examples are the fills, the whole-list passes, the ODBC reader and
// the client reference.
constexpr int Repeats = 2;
// Exit code for a failed run, both from the single-run catch in main and from the parent when a
// child fails; a bad command line exits with 2 instead.
constexpr int ExitFailed = 1;

// Runs one N in one mode inside this process. It builds the database, opens the real main window
// against it, times fills, sorts, finds, the export and the status change, and times the
// database's own tools on the same SELECT. It then prints one result line and returns 0. A Failure
// thrown out of it is reported by main as exit 1, so a missed target alone never fails the run.
int runSingle(int argc, char** argv, int keys, bool filtered)
{
    // Both variables must be set before QApplication is constructed, since the platform plugin is
    // chosen then; TZ is only forced when unset, so local-time conversions do not depend on the
    // machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");
    QApplication app(argc, argv);

    // Holds the database, the preferences and every CSV or count file; QTemporaryDir removes it
    // with its contents when runSingle returns, including through a thrown Failure.
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"cannot create a temporary folder"_s);
    const QString database = dir.path() + u"/Tessaly.db"_s;
    const QString pgConnection = qEnvironmentVariable("TESSALY_BENCH_PG_CONNECTION");
    // PostgreSQL is chosen only by a non-empty connection string; otherwise everything runs on the
    // SQLite file built just below.
    const bool postgres = !pgConnection.isEmpty();
    const PsqlTarget pg = psqlTarget(pgConnection);
    QElapsedTimer buildTimer;
    buildTimer.start();
    // The SQLite file is always built first; on PostgreSQL its rows are then copied to the server,
    // so both backends measure the same data.
    buildDatabase(database, keys);
    if (postgres)
        loadIntoPostgres(database, pg, dir.path());
    note(u"N=%1: database built in %2 ms%3"_s.arg(keys)
             .arg(buildTimer.elapsed())
             .arg(postgres ? u" and loaded into PostgreSQL"_s
                           : u" (%1 MiB)"_s.arg(mib(QFileInfo(database).size()), 0, 'f', 1)));
    // The statements the server runs are counted in its log (scripts/pg-test-server keeps it in
    // TESSALY_TEST_PG_DIR), logged for this bench's role while it runs.
    const QString serverLog = postgres && !qEnvironmentVariableIsEmpty("TESSALY_TEST_PG_DIR")
        ? qEnvironmentVariable("TESSALY_TEST_PG_DIR") + u"/server.log"_s
        : QString();
    // ALTER ROLE SET applies to sessions started afterwards, so this must run before the program's
    // own connection is opened further down, or its statements would not be logged.
    if (!serverLog.isEmpty())
        runPsql(pg, { u"ALTER ROLE \"%1\" SET log_statement = 'all'"_s.arg(pg.user) }, {}, u"postgres"_s);
    // Runs on every way out of runSingle, including unwinding after a Failure; a Failure from the
    // reset is swallowed because throwing from a destructor during unwinding would terminate the
    // process.
    const auto stopLogging = qScopeGuard([&] {
        if (!serverLog.isEmpty()) {
            try {
                runPsql(pg, { u"ALTER ROLE \"%1\" RESET log_statement"_s.arg(pg.user) }, {}, u"postgres"_s);
            } catch (const Failure&) {
            }
        }
    });

    // Messages the program sends through the messenger are collected rather than shown; any
    // collected text before the reference runs fails the bench.
    ScriptedMessenger messenger;
    Clock clock;
    auto context = std::make_unique<AppContext>(dir.path(), messenger, clock);
    // Removing the preferences file makes the window start from defaults instead of what an
    // earlier run left in the temporary folder.
    QFile::remove(context->preferences.path());
    context->preferences.CreateKey(u"Software/Velmont/Tessaly/Tessaly Desktop"_s);
    // Extra driver options can be tried without rebuilding.
    QString connection = postgres ? pgConnection : u"Driver=SQLite3;Database="_s + database + u";NoCreat=1"_s;
    // Appended after a ';' as one more key=value option, and the resulting string is printed so
    // the tried combination shows in the output.
    const QString extraOptions = qEnvironmentVariable("TESSALY_BENCH_CONNECTION_OPTIONS");
    if (!extraOptions.isEmpty()) {
        connection += u';' + extraOptions;
        note(u"connection string: "_s + connection);
    }
    // The schema is set before the data source connects, and the same connection string goes to
    // both.
    context->schema = fixtureSchema();
    context->schema.setConnectionString(connection);
    context->dataSource = std::make_unique<DataSource>(messenger, dir.path());
    // A failed Init is reported with whatever texts the connection attempt sent through the
    // messenger.
    if (!context->dataSource->Init(connection))
        fail(u"cannot connect: "_s + messenger.texts().join(u'\n'));
    context->startData();
    context->restricted = false;

    // A message box opened directly (not through the messenger) would wait for a click forever.
    QStringList modalTexts;
    // Polls every 100 ms, records the box's text or the dialog's title and rejects or closes it;
    // the recorded texts fail the run later. It is stopped before the status change, whose dialog
    // must be answered instead.
    QTimer modalWatch;
    QObject::connect(&modalWatch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        modalTexts << (box ? box->text() : modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    modalWatch.start(100);

    // Every Command the data layer reports is kept, so the Search can be checked for exactly one
    // list SELECT and its parameters.
    QList<Command> statements;
    context->data->onStatement = [&](const Command& command) { statements.append(command); };

    MainWindow window(*context);
    window.resize(1200, 800);
    window.show();
    // Lets the window finish opening; the statements seen so far are reported as those sent while
    // it opened.
    QCoreApplication::processEvents();
    const int statementsAtStart = int(statements.size());

    // Controls are looked up by object name, so a renamed control fails here rather than giving a
    // silent wrong measurement.
    auto* search = control<QAbstractButton>(window, u"cmdLicenseReload"_s);
    auto* list = control<FlatListView>(window, u"lvLicense"_s);
    auto* view = window.licenseKeysView();
    bringToFront(list);
    selectFirst(window, u"cmbLicenseFrame"_s, u"All"_s);
    selectFirst(window, u"cmbLicenseStatus"_s, u"All"_s);
    selectFirst(window, u"cmbLicSortBy"_s, {});
    if (filtered) {
        // A date range that holds every order: the same rows, read through a query with parameters.
        control<QAbstractButton>(window, u"optLicenseDate"_s)->click();
        control<QDateEdit>(window, u"dtpLicenseStart"_s)->setDate(QDate(2020, 1, 1));
        control<QDateEdit>(window, u"dtpLicenseEnd"_s)->setDate(QDate(2030, 12, 31));
    } else {
        // Clicked only when not already chosen, so no extra toggle or signal is caused.
        auto* all = control<QAbstractButton>(window, u"optLicenseAll"_s);
        if (!all->isChecked())
            all->click();
    }
    QCoreApplication::processEvents();
    // A disabled Search would make the click below do nothing and the fill loop would wait
    // forever.
    if (!search->isEnabled())
        fail(u"cmdLicenseReload is disabled"_s);
    // Resident size before any fill; the memory reported later is the peak after the first fill
    // minus this.
    const double baselineRss = procStatusMiB("VmRSS");

    // TESSALY_BENCH_BUSY=N keeps N processes spinning beside the window while it is idle and
    // while it fills, so that both are measured on a loaded machine.
    std::optional<BusyLoad> load(std::in_place, qEnvironmentVariableIntValue("TESSALY_BENCH_BUSY"));
    pause(1000); // what the window does once after it opens is no idle time
    LoopWatch idleWatch;
    idleWatch.start();
    pause(2000);
    idleWatch.stop();
    // The longest event-loop block of the idle window is the yardstick for the fill's longest
    // block: 30 ms idle and 45 ms while filling gives 1.5.
    const qint64 idleBlock = idleWatch.longest();

    // The fills: the peak is read after the first, so that a later fill replacing a full list
    // does not count twice.
    qint64 bestFill = std::numeric_limits<qint64>::max();
    qint64 worstFirst = 0, worstBlock = 0;
    QList<double> fillTimes;
    double peakRss = 0;
    Command select;
    QString passes;
    LoopWatch watch;
    QList<int> serverStatements;
    qint64 totalsAfterFill = 0;
    for (int run = 0; run < Repeats; ++run) {
        // Cleared per run so the SELECT check on the first run sees only this Search's statements;
        // the log size marks where this Search's server lines begin.
        statements.clear();
        const qint64 logStart = serverLog.isEmpty() ? 0 : QFileInfo(serverLog).size();
        QElapsedTimer timer;
        timer.start();
        watch.start();
        search->click();
        // The time spent inside the click is passed to the watch as a block of its own, so work
        // done synchronously by the click counts too.
        watch.blocked(timer.nsecsElapsed());
        // The event loop runs as it does for a user; a check now and then notes the first rows and
        // ends it once the list is complete.
        qint64 first = -1;
        // No time limit: the loop runs until the view stops filling, and the first moment the
        // model holds any row is kept as the first-rows time.
        runUntil(
            [&] {
                if (first < 0 && list->model() && list->model()->rowCount() > 0)
                    first = timer.nsecsElapsed();
                return !view->isFilling();
            },
            std::numeric_limits<int>::max());
        // Still -1 means the model never had a row while the fill ran.
        if (first < 0)
            fail(u"lvLicense shows no rows after Search"_s);
        const qint64 elapsed = timer.nsecsElapsed();
        // Only the first run waits for the totals, for at most 60 s; the watch is still running,
        // so blocks while totals are computed count toward the longest block.
        if (run == 0) {
            // The status line's totals, computed off the window thread once the list is complete.
            QElapsedTimer totalsTimer;
            totalsTimer.start();
            runUntil([&] { return !window.totalsText().isEmpty(); }, 60000);
            if (window.totalsText().isEmpty())
                fail(u"no totals on the status line after the fill"_s);
            totalsAfterFill = totalsTimer.nsecsElapsed();
        }
        watch.stop();
        if (!serverLog.isEmpty()) {
            // Statements are counted from the log after logStart, so only lines this Search added
            // are counted.
            pause(300); // the server writes its log a moment later
            serverStatements << loggedStatements(serverLog, logStart);
        }
        // Reported figures are pessimistic for first rows and blocks but optimistic for the fill
        // time, which is the best of the runs.
        worstFirst = std::max(worstFirst, first);
        worstBlock = std::max(worstBlock, watch.longest());
        bestFill = std::min(bestFill, elapsed);
        fillTimes << ms(elapsed);
        // The list must hold exactly one row per key; a partial or duplicated fill fails here.
        const int rows = list->model()->rowCount();
        if (rows != keys)
            fail(u"lvLicense shows %1 rows, not %2"_s.arg(rows).arg(keys));
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletions, so sendPostedEvents frees objects
        // released with deleteLater before the next fill.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (run == 0) {
            // VmHWM is the process's high-water mark, so reading it after the first fill keeps the
            // second fill's replacement of a full list out of it.
            peakRss = procStatusMiB("VmHWM");
            bool found = false;
            // The list SELECT is recognized by naming both tables; a second match means the Search
            // sent it twice.
            for (const Command& command : std::as_const(statements)) {
                if (command.text.contains(u"license_keys"_s)
                    && command.text.contains(u"order_line_items"_s)) {
                    if (found)
                        fail(u"the search sent the list's SELECT twice"_s);
                    // Filtered fills must carry parameters (the date range) and unfiltered ones
                    // none; either mismatch fails with the count found.
                    if (command.params.isEmpty() == filtered)
                        fail(u"the list's SELECT has %1 parameters"_s.arg(command.params.size()));
                    select = command;
                    found = true;
                }
            }
            if (!found)
                fail(u"the search sent no SELECT from license_keys and order_line_items"_s);
        }
    }
    // Cleared so later work, such as the status change, does not grow the list or touch the
    // captured SELECT.
    context->data->onStatement = nullptr;

    // The window thread's share of the program's CPU time during one more fill, waited for with
    // checks rare enough not to count.
    double windowShare = 0;
    {
        // Thread and process CPU are sampled around one more fill; the denominator is at least 1
        // ns, so 60 ms of window thread out of 1000 ms of process CPU prints as 6.0%.
        const qint64 windowBefore = threadCpuNanoseconds();
        const qint64 processBefore = processCpuNanoseconds();
        search->click();
        runUntil([&] { return !view->isFilling(); }, std::numeric_limits<int>::max(), 50);
        windowShare = double(threadCpuNanoseconds() - windowBefore)
            / double(std::max<qint64>(processCpuNanoseconds() - processBefore, 1));
        if (list->model()->rowCount() != keys)
            fail(u"lvLicense shows %1 rows after the third fill"_s.arg(list->model()->rowCount()));
    }
    // Stops the busy load before the remaining measurements.
    load.reset();
    // The guard still resets the server logging on this early return.
    if (qEnvironmentVariableIsSet("TESSALY_BENCH_FILLS_ONLY")) { // to profile the fills alone
        std::printf(
            "N=%d fill=%.0f ms, longest block=%.0f ms (idle window's %.0f ms), window thread %.1f%% of "
            "the CPU\n",
            keys, ms(bestFill), ms(worstBlock), ms(idleBlock), 100 * windowShare);
        return 0;
    }

    // Find in list (a text no row holds, so every row is read) and the totals over the whole list,
    // on one thread and split among the cores, side by side.
    if (!filtered) {
        // The snapshot of the list's texts is taken once and shared by every pass; shown lists
        // every column index, 0 to the column count minus one, so the find reads all columns.
        auto* rows = static_cast<CheckableRowModel*>(list->model());
        const CheckableRowModel::TextSnapshot snapshot = rows->textSnapshot();
        std::vector<int> shown(size_t(rows->columnCount()));
        for (int column = 0; column < rows->columnCount(); ++column)
            shown[size_t(column)] = column;
        // The first column the License Keys columns mark as CountBy is the one totalled; .at(0)
        // requires at least one such column.
        const int countBy = ListColumns::licenseKeys().totalled(ListColumns::Total::CountBy).at(0);
        // Runs the work Repeats times and returns the fastest, so a slow first run from cold
        // caches does not count.
        const auto best = [](const auto& work) {
            qint64 fastest = std::numeric_limits<qint64>::max();
            for (int run = 0; run < Repeats; ++run) {
                QElapsedTimer timer;
                timer.start();
                work();
                fastest = std::min(fastest, timer.nsecsElapsed());
            }
            return fastest;
        };
        qint64 find[2] = {}, totals[2] = {};
        // maxParts is set to 1 for the one-thread pass and to 8 for the split pass; it is shared
        // state, so it is restored to 8 afterwards.
        for (int split = 0; split < 2; ++split) {
            RowParts::maxParts = split ? 8 : 1;
            find[split] = best([&] {
                // The search text is one no row holds, so an empty result is expected and every
                // row is read.
                if (!ListFind::rows(snapshot, shown, u"zq~nowhere"_s).empty())
                    fail(u"find in list found a text no row holds"_s);
            });
            totals[split] = best([&] {
                if (ListTotals::counts(snapshot, countBy).isEmpty())
                    fail(u"no totals"_s);
            });
        }
        RowParts::maxParts = 8;
        // Ratio is split time over one-thread time, with the denominator at least 1: 450 ms
        // against 900 ms gives 0.50, within the 0.6 target.
        passes = u" | whole-list passes, one thread against split: find in list %1 / %2 ms ratio=%3, totals "
                 u"%4 / %5 ms ratio=%6 (target <= 0.6)"_s.arg(ms(find[0]), 0, 'f', 0)
                     .arg(ms(find[1]), 0, 'f', 0)
                     .arg(double(find[1]) / double(std::max<qint64>(find[0], 1)), 0, 'f', 2)
                     .arg(ms(totals[0]), 0, 'f', 0)
                     .arg(ms(totals[1]), 0, 'f', 0)
                     .arg(double(totals[1]) / double(std::max<qint64>(totals[0], 1)), 0, 'f', 2);
    }

    // Header sorts of the full list: from the click until the rows stand in the new order.
    QStringList sorts;
    qint64 worstSortBlock = 0;
    // Three sorts in turn: section 8 ascending, section 6 descending and section 0 descending,
    // each timed from the indicator change until layoutChanged.
    for (const auto& [section, order] : { std::pair { 8, Qt::AscendingOrder },
             std::pair { 6, Qt::DescendingOrder }, std::pair { 0, Qt::DescendingOrder } }) {
        bool sorted = false;
        // Connected before the sort starts, so a layoutChanged emitted during setSortIndicator
        // itself is also caught.
        const QMetaObject::Connection done = QObject::connect(
            list->model(), &QAbstractItemModel::layoutChanged, [&sorted] { sorted = true; });
        QEventLoop loop;
        QTimer check;
        // A quit called before exec has no effect, so a 2 ms poll of the flag ends the loop
        // instead; this also covers a sort that finishes synchronously.
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (sorted)
                loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        watch.start();
        list->header()->setSortIndicator(section, order); // as a click on the header does
        watch.blocked(timer.nsecsElapsed());
        check.start(2);
        loop.exec();
        const qint64 elapsed = timer.nsecsElapsed();
        QCoreApplication::processEvents(); // the repaint after the move counts as part of the block
        watch.stop();
        // The lambda holds a reference to this iteration's flag, so it must be disconnected before
        // the flag goes out of scope.
        QObject::disconnect(done);
        worstSortBlock = std::max(worstSortBlock, watch.longest());
        // Each entry is the section's header text and the sort time.
        sorts << u"%1 %2 ms"_s.arg(list->model()->headerData(section, Qt::Horizontal).toString().trimmed())
                     .arg(ms(elapsed), 0, 'f', 0);
    }

    // Find in the list (Ctrl+F, then Enter) of the last row's License Key, from the top.
    QString listWork;
    if (!filtered) {
        // The wanted text is column 8 of the model's last row, and the current row is set to the
        // top, so Find Next must travel the whole list.
        auto* rows = static_cast<CheckableRowModel*>(list->model());
        const int last = rows->rowCount() - 1;
        const QString wanted = rows->row(last).text(8);
        list->setCurrentIndex(rows->index(0, 0));
        auto* findBox = control<QLineEdit>(*view, u"txtFind"_s);
        control<QAction>(window, u"lvLicenseFind"_s)->trigger();
        findBox->setText(wanted);
        QElapsedTimer timer;
        timer.start();
        watch.start();
        // Find is triggered first to open the box and the text is set before Find Next, so the
        // timed part is only the search.
        control<QAction>(window, u"lvLicenseFindNext"_s)->trigger();
        watch.blocked(timer.nsecsElapsed());
        // Waits up to 60 s for the current row to become the last; the check after the wait tells
        // a timeout from success.
        runUntil([&] { return list->currentIndex().row() == last; }, 60000);
        const qint64 found = timer.nsecsElapsed();
        watch.stop();
        if (list->currentIndex().row() != last)
            fail(u"find in the list did not reach the last row"_s);
        listWork
            += u" | find in list of the last row=%1 ms (target <= 1000), longest block=%2 ms (target <= 100)"_s
                   .arg(ms(found), 0, 'f', 0)
                   .arg(ms(watch.longest()), 0, 'f', 0);
        control<QAction>(window, u"lvLicenseFind"_s)->trigger(); // back in the box, then Escape closes it
    }

    // The export of the whole list, against sqlite3 writing the same SELECT as CSV.
    const QString exported = dir.path() + u"/exported.csv"_s;
    QElapsedTimer exportTimer;
    exportTimer.start();
    // The export must report Written with exactly one row per key; either failure fails the run
    // with the export's error text.
    const ListExport::Result exportResult = ListExport::write(list, exported, false);
    const qint64 exportTime = exportTimer.nsecsElapsed();
    if (exportResult.outcome != ListExport::Outcome::Written || exportResult.rows != keys)
        fail(u"the export failed: "_s + exportResult.error);

    // Checked here, before the reference runs, so a message from any of the program's steps so far
    // fails the run.
    if (!messenger.shown.isEmpty() || !modalTexts.isEmpty())
        fail(u"a message was shown: "_s + (messenger.texts() + modalTexts).join(u" | "_s));

    // The captured SELECT as one text with its parameters written in, so the command-line tools
    // and the ODBC reader run the same query.
    const QString sql = withLiterals(select);
    // The floor: a minimal ODBC program reading the same SELECT with block fetch, on a connection
    // with the options the program's list reader adds.
    QString readerConnection = connection;
    if (postgres)
        readerConnection += u';' + DriverTraits::forDbms(u"PostgreSQL"_s).listReaderOptions;
    qint64 bestReader = std::numeric_limits<qint64>::max();
    // Best of Repeats reader runs, used as the floor for the fill ratio.
    for (int run = 0; run < Repeats; ++run)
        bestReader = std::min(bestReader, runOdbcReader(readerConnection, sql, keys));
    // The reference: the database's own client running the same SELECT to nowhere (process start
    // included), and writing it as CSV; on PostgreSQL also the first rows through a cursor.
    const QString csv = dir.path() + u"/licensekeys.csv"_s;
    qint64 bestReference = std::numeric_limits<qint64>::max();
    qint64 cursorFirstRows = 0;
    qint64 csvTime = 0;
    {
        QElapsedTimer timer;
        // Each timed run includes starting the client process; only the best of Repeats is kept.
        for (int run = 0; run < Repeats; ++run) {
            timer.start();
            if (postgres)
                runPsql(pg, { u"\\copy ("_s + sql + u") TO '/dev/null' WITH (FORMAT csv)"_s });
            else
                runSqlite3({ database, u".output /dev/null"_s, sql });
            bestReference = std::min(bestReference, timer.nsecsElapsed());
        }
        // The CSV write runs once, and its time is the denominator of the export ratio.
        timer.start();
        if (postgres)
            runPsql(pg, { u"\\copy ("_s + sql + u") TO '%1' WITH (FORMAT csv, HEADER true)"_s.arg(csv) });
        else
            runSqlite3({ u"-csv"_s, u"-header"_s, database, sql }, {}, csv);
        csvTime = timer.nsecsElapsed();
        // Only on PostgreSQL: the time for the first 10000 rows through a cursor, reported next to
        // the program's first-rows time.
        if (postgres) {
            timer.start();
            runPsql(pg,
                { u"BEGIN"_s, u"DECLARE bench NO SCROLL CURSOR FOR "_s + sql, u"FETCH 10000 FROM bench"_s,
                    u"COMMIT"_s },
                u"/dev/null"_s);
            cursorFirstRows = timer.nsecsElapsed();
        }
    }
    // Size of the client's CSV, the denominator of the memory ratio: a 300 MiB increase against a
    // 200 MiB CSV gives 1.5.
    const double csvMiB = mib(QFileInfo(csv).size());
    // Holds the client's best time on either backend, psql included.
    const qint64 bestSqlite = bestReference;

    // A License Status change of every key through the real dialog, then its undo, against one
    // UPDATE of the same rows in one transaction.
    QString bulk;
    // Only unfiltered runs with at most 100000 keys change statuses, so the default 1000000 run
    // skips this part.
    if (!filtered && keys <= 100000) {
        // The modal watch would reject the status dialog, so it is stopped, and the picker answers
        // that dialog instead.
        modalWatch.stop();
        // Cleared so the first collected text must be the confirmation checked below.
        messenger.clear();
        auto* selectAll = control<QCheckBox>(window, u"chkLicense"_s);
        if (!selectAll->isChecked())
            selectAll->click();
        QTimer picker;
        // Acts only on the dialog named frmChangeLicenseStatus: it picks the combo's last entry
        // and presses OK; a dialog missing either control fails the run.
        QObject::connect(&picker, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != u"frmChangeLicenseStatus")
                return;
            auto* statuses = modal->findChild<QComboBox*>(u"cmbLicenseStatusChange"_s);
            auto* ok = modal->findChild<QAbstractButton*>(u"cmdChangeLicenseStatusOK"_s);
            if (!statuses || !ok)
                fail(u"the License Status dialog lacks its controls"_s);
            statuses->setCurrentIndex(statuses->count() - 1); // " Revoked"
            ok->click();
        });
        picker.start(5);
        const QString revoked = u"SELECT count(*) FROM license_keys WHERE license_status_id = 4"_s;
        // Runs the query in the database's client, writes the output to a file and returns its
        // trimmed text, or an empty string if the file cannot be read.
        const auto count = [&](const QString& query) {
            const QString file = dir.path() + u"/count.txt"_s;
            if (postgres)
                runPsql(pg, { query }, file);
            else
                runSqlite3({ database, query }, {}, file);
            QFile out(file);
            return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()).trimmed() : QString();
        };
        // The number of keys per status, as "1:250,2:250,...".
        const QString perStatus
            = u"SELECT %1 FROM (SELECT license_status_id || ':' || count(*) AS n FROM license_keys GROUP BY license_status_id ORDER BY license_status_id) s"_s
                  .arg(postgres ? u"string_agg(n, ',')"_s : u"group_concat(n, ',')"_s);
        const QString before = count(perStatus);
        QElapsedTimer timer;
        timer.start();
        watch.start();
        // The elapsed time and the count check that follows assume the whole change, dialog
        // included, has finished when click returns.
        control<QAbstractButton>(window, u"cmdLicenseChangeStatus"_s)->click();
        const qint64 change = timer.nsecsElapsed();
        watch.stop();
        const qint64 changeBlock = watch.longest();
        picker.stop();
        // Takes the first '|'-separated field of the output; every key must now have
        // license_status_id 4.
        if (count(revoked).trimmed().section(u'|', 0, 0).toInt() != keys)
            fail(u"the status change left keys unchanged: "_s + messenger.texts().join(u" | "_s));
        // The undo action must exist and be enabled right after the change; it is reused for the
        // second undo with the history on.
        auto* undo = window.findChild<QAction*>(u"mnuUndoStatusChange"_s);
        if (!undo || !undo->isEnabled())
            fail(u"no Undo Last Status Change after the change"_s);
        timer.start();
        watch.start();
        undo->trigger();
        const qint64 undone = timer.nsecsElapsed();
        watch.stop();
        const qint64 undoBlock = watch.longest();
        // The undo must restore the exact per-status distribution read before the change.
        const QString after = count(perStatus);
        if (after != before)
            fail(u"the undo left %1, not %2"_s.arg(after, before));
        // The confirmation text with the key count formatted by the default locale; only the first
        // collected text is compared, and none at all gives an empty value that fails.
        const QStringList expected {
            u"Are you sure you want to change the License Status of selected License Keys?\n\n%1 records will be changed."_s
                .arg(QLocale().toString(keys))
        };
        if (messenger.texts().value(0) != expected.first())
            fail(u"unexpected messages: "_s + messenger.texts().join(u" | "_s));
        // One UPDATE of the same rows in one transaction.
        timer.start();
        const QString update = u"UPDATE license_keys SET license_status_id = 4"_s;
        if (postgres)
            runPsql(pg, { u"BEGIN"_s, update, u"ROLLBACK"_s });
        else
            runSqlite3({ database, u"BEGIN; "_s + update + u"; ROLLBACK;"_s });
        const qint64 single = timer.nsecsElapsed();
        // The same change and undo with the history of changes on: one entry per key each time.
        DbError historyError;
        // The second change and undo write one history entry per key each, so 100000 keys must
        // leave 200000 License Key entries.
        if (!context->history->turnOn(&historyError))
            fail(u"the history could not be turned on: "_s + historyError.description);
        messenger.clear();
        picker.start(5);
        timer.start();
        control<QAbstractButton>(window, u"cmdLicenseChangeStatus"_s)->click();
        const qint64 changeWithHistory = timer.nsecsElapsed();
        picker.stop();
        timer.start();
        undo->trigger();
        const qint64 undoneWithHistory = timer.nsecsElapsed();
        const QString entries
            = count(u"SELECT count(*) FROM change_history WHERE record_table = 'License Key'"_s);
        if (entries.toInt() != 2 * keys)
            fail(u"the history holds %1 entries, not %2"_s.arg(entries).arg(2 * keys));
        // Each ratio compares a run with history against the run without it, with a denominator of
        // at least 1 ns.
        const QString history
            = u" | with the history on: change=%1 ms ratio=%2 (target <= 1.5) undo=%3 ms ratio=%4"_s
                  .arg(ms(changeWithHistory), 0, 'f', 0)
                  .arg(double(changeWithHistory) / double(std::max<qint64>(change, 1)), 0, 'f', 2)
                  .arg(ms(undoneWithHistory), 0, 'f', 0)
                  .arg(double(undoneWithHistory) / double(std::max<qint64>(undone, 1)), 0, 'f', 2);
        // The status change target is 10000 ms on PostgreSQL and 5000 ms on SQLite.
        bulk
            = u" | status change of %1 keys=%2 ms (target <= %3) undo=%4 ms, longest block=%5 ms (target <= 100); one UPDATE=%6 ms"_s
                  .arg(keys)
                  .arg(ms(change), 0, 'f', 0)
                  .arg(postgres ? 10000 : 5000)
                  .arg(ms(undone), 0, 'f', 0)
                  .arg(ms(std::max(changeBlock, undoBlock)), 0, 'f', 0)
                  .arg(ms(single), 0, 'f', 0)
            + history;
    }

    // Fill times are listed per run in order, and server statement counts per Search.
    QStringList runs;
    for (double time : std::as_const(fillTimes))
        runs << QString::number(time, 'f', 0);
    QStringList counted;
    for (int statementCount : std::as_const(serverStatements))
        counted << QString::number(statementCount);
    // VmHWM is read again here, so this peak covers everything done in the process so far.
    note(u"N=%1: fills %2 ms; peak RSS after all %3 fills %4 MiB; exported CSV %5 MiB; %6 statements while "
         u"the "
         "window opened; SELECT: %7"_s.arg(keys)
             .arg(runs.join(u" / "_s))
             .arg(Repeats)
             .arg(procStatusMiB("VmHWM"), 0, 'f', 1)
             .arg(mib(QFileInfo(exported).size()), 0, 'f', 1)
             .arg(statementsAtStart)
             .arg(sql));

    // Quick search (the Find box above the list) for the Disk Serial Number of the key read last,
    // on an indexed column, against the database's own client running the same SELECT.
    if (!filtered) {
        // Looks up the key whose id equals N, relying on the generated ids, and reads its Disk
        // Serial Number through the client.
        const QString dsnOfLast
            = u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = %1"_s.arg(keys);
        const QString file = dir.path() + u"/dsn.txt"_s;
        // IF NOT EXISTS keeps the CREATE INDEX harmless if it is run again; the index exists
        // before the program's quick search runs.
        if (postgres) {
            runPsql(pg, { u"CREATE INDEX IF NOT EXISTS bench_dsn ON license_keys (disk_serial_number)"_s });
            runPsql(pg, { dsnOfLast }, file);
        } else {
            runSqlite3(
                { database, u"CREATE INDEX IF NOT EXISTS bench_dsn ON license_keys (disk_serial_number)"_s });
            runSqlite3({ database, dsnOfLast }, {}, file);
        }
        QFile out(file);
        const QString dsn
            = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()).trimmed() : QString();
        if (dsn.isEmpty())
            fail(u"key %1 has no Disk Serial Number"_s.arg(keys));
        // A sort indicator of -1 clears the header sort, so the quick search's fill is not
        // followed by a sort.
        list->header()->setSortIndicator(-1, Qt::AscendingOrder);
        control<QLineEdit>(window, u"txtLicenseFind"_s)->setText(dsn.toLower()); // as read out, in any case
        // Capture is turned back on just for the quick search, so only its statements are
        // collected.
        statements.clear();
        context->data->onStatement = [&](const Command& command) { statements.append(command); };
        QElapsedTimer timer;
        timer.start();
        watch.start();
        search->click();
        watch.blocked(timer.nsecsElapsed());
        qint64 first = -1;
        // Up to 600 s for the quick search fill; the first moment rows appear is kept separately.
        runUntil(
            [&] {
                if (first < 0 && list->model()->rowCount() > 0)
                    first = timer.nsecsElapsed();
                return !view->isFilling();
            },
            600000);
        const qint64 whole = timer.nsecsElapsed();
        watch.stop();
        context->data->onStatement = nullptr;
        if (first < 0)
            fail(u"the quick search for %1 listed nothing"_s.arg(dsn));
        // Every statement of the Find box's parts, run by the database's client one after another.
        QStringList quick;
        // Only statements on license_keys that carry parameters count as the quick search's parts;
        // none at all fails the run.
        for (const Command& command : std::as_const(statements))
            if (command.text.contains(u"license_keys"_s) && !command.params.isEmpty())
                quick << withLiterals(command);
        if (quick.isEmpty())
            fail(u"the quick search sent no statement with parameters"_s);
        note(u"N=%1: the quick search's statements: %2"_s.arg(keys).arg(quick.join(u" ;; "_s)));
        QElapsedTimer reference;
        reference.start();
        // Every part runs in one client process one after another, so the reference pays process
        // start only once.
        if (postgres) {
            QStringList copies;
            for (const QString& part : std::as_const(quick))
                copies << u"\\copy ("_s + part + u") TO '/dev/null' WITH (FORMAT csv)"_s;
            runPsql(pg, copies);
        } else {
            runSqlite3(QStringList { database, u".output /dev/null"_s } + quick);
        }
        const qint64 referenceTime = reference.nsecsElapsed();
        listWork += u" | quick search by Disk Serial Number: first rows=%1 ms (target <= 200), whole=%2 ms, "
                    u"%3 row(s), %4 running its %7 statements=%5 ms, longest block=%6 ms"_s
                        .arg(ms(first), 0, 'f', 0)
                        .arg(ms(whole), 0, 'f', 0)
                        .arg(list->model()->rowCount())
                        .arg(QString::fromLatin1(postgres ? "psql" : "sqlite3"))
                        .arg(ms(referenceTime), 0, 'f', 0)
                        .arg(ms(watch.longest()), 0, 'f', 0)
                        .arg(quick.size());
        // Ratio of the program's whole quick search to the client's run, with a denominator of at
        // least 1 ns.
        listWork += u" | whole/%1=%2 (target <= 1.5 on PostgreSQL)"_s
                        .arg(QString::fromLatin1(postgres ? "psql" : "sqlite3"))
                        .arg(double(whole) / double(std::max<qint64>(referenceTime, 1)), 0, 'f', 2);
        listWork += u" | totals on the status line %1 ms after the fill (target <= 500)"_s.arg(
            ms(totalsAfterFill), 0, 'f', 0);
    }

    // View > History over a million entries: the whole history, newest first, filled like the
    // other lists.
    if (!filtered) {
        DbError historyError;
        // Turned on only if it is not already on; the unfiltered run with at most 100000 keys
        // already turned it on for the status change.
        if (context->history->refresh() != ChangeHistory::State::On
            && !context->history->turnOn(&historyError))
            fail(u"the history could not be turned on: "_s + historyError.description);
        // A million rows are inserted directly, 17 s apart, with a batch id per 500 entries
        // (i/500: 1 to 499 gives batch-0, 500 gives batch-1).
        constexpr int Entries = 1000000;
        const QString columns = u"changed_at, batch_id, desktop_user, os_user, host_name, change_kind, "
                                u"record_table, record_key, field_name, old_value, new_value"_s;
        if (postgres)
            runPsql(pg,
                { u"INSERT INTO change_history (%1) SELECT timestamp '2026-01-01' + i * interval '17 "
                  u"seconds', "
                  u"'batch-' || (i / 500), 'bench', 'bench', 'desk', 'Status change', 'License Key', "
                  u"i::text, "
                  u"'License Status', 'Sent', 'Revoked' FROM generate_series(1, %2) i"_s.arg(columns)
                        .arg(Entries) });
        else
            runSqlite3({ database,
                u"INSERT INTO change_history (%1) WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                u"FROM seq WHERE i < %2) SELECT strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i * 17) "
                u"|| "
                u"' seconds'), 'batch-' || (i / 500), 'bench', 'bench', 'desk', 'Status change', 'License "
                u"Key', "
                u"i, 'License Status', 'Sent', 'Revoked' FROM seq"_s.arg(columns)
                    .arg(Entries) });
        control<QAction>(window, u"mnuVHistory"_s)->trigger();
        QCoreApplication::processEvents();
        // The history window is found by object name among the main window's children right after
        // the menu action.
        auto* historyWindow = window.findChild<QWidget*>(u"frmHistory"_s);
        if (!historyWindow)
            fail(u"View > History opened no window"_s);
        auto* historyList = control<FlatListView>(*historyWindow, u"lvHistory"_s);
        auto* historySearch = control<QAbstractButton>(*historyWindow, u"cmdHistoryReload"_s);
        QElapsedTimer timer;
        timer.start();
        watch.start();
        historySearch->click();
        watch.blocked(timer.nsecsElapsed());
        qint64 first = -1;
        bool filling = true;
        // Waits up to 600 s; the filling state is kept outside the lambda, so a timeout is told
        // apart from a finished fill.
        runUntil(
            [&] {
                if (first < 0 && historyList->model()->rowCount() > 0)
                    first = timer.nsecsElapsed();
                filling = historyWindow->findChild<RecordListPanel*>()->isFilling();
                return !filling;
            },
            600000);
        const qint64 whole = timer.nsecsElapsed();
        watch.stop();
        const int listed = historyList->model()->rowCount();
        // At least Entries rows must be listed, not exactly; with 100000 keys the earlier change
        // and undo add 200000, so 1200000 are listed.
        if (first < 0 || filling || listed < Entries)
            fail(u"View > History listed %1 entries"_s.arg(listed));
        listWork += u" | View > History of %1 entries: first rows=%2 ms (target <= 100), longest block=%3 ms "
                    u"(target <= 100), whole=%4 ms"_s.arg(listed)
                        .arg(ms(first), 0, 'f', 0)
                        .arg(ms(watch.longest()), 0, 'f', 0)
                        .arg(ms(whole), 0, 'f', 0);
        // Closes the history window after the measurement.
        historyWindow->close();
    }

    // Peak after the first fill minus the resident size before the fills.
    const double memory = peakRss - baselineRss;
    // Fill ratio is the best fill over the best ODBC read; the block ratio is the fills' longest
    // block over the idle window's.
    const QString floor
        = u" | ODBC reader=%1 ms fill ratio=%2 (target <= 1.25) | window thread %3% of the CPU during a "
          u"fill (target <= 12), idle longest block=%4 ms, fill's/idle's=%5 (target <= 1.5)%6"_s
              .arg(ms(bestReader), 0, 'f', 0)
              .arg(double(bestFill) / double(std::max<qint64>(bestReader, 1)), 0, 'f', 2)
              .arg(100 * windowShare, 0, 'f', 1)
              .arg(ms(idleBlock), 0, 'f', 0)
              .arg(double(worstBlock) / double(std::max<qint64>(idleBlock, 1)), 0, 'f', 2)
              .arg(passes);
    const char* tool = postgres ? "psql \\copy" : "sqlite3";
    // The qPrintable temporaries live until the end of the full printf expression, so their
    // pointers stay valid during the call.
    std::printf(
        "N=%d %s %s: first rows=%.0f ms (target <= 100%s) longest block=%.0f ms (target <= 100) | "
        "fill=%.0f ms %s=%.0f ms ratio=%.2f (target <= %s) | memory=%.1f MiB csv=%.1f MiB ratio=%.2f "
        "(target <= 1.3) | export=%.0f ms CSV by %s=%.0f ms ratio=%.2f (target <= 1.5) | baseline "
        "RSS=%.1f MiB | header sort: %s, longest block=%.0f ms (target < 2000 ms, block <= 100)%s%s%s\n",
        keys, postgres ? "postgres" : "sqlite", filtered ? "filtered" : "unfiltered", ms(worstFirst),
        postgres ? qPrintable(u" + cursor's first rows %1 ms"_s.arg(ms(cursorFirstRows), 0, 'f', 0)) : "",
        ms(worstBlock), ms(bestFill), tool, ms(bestSqlite), double(bestFill) / double(bestSqlite),
        postgres ? "2.5" : "2", memory, csvMiB, memory / csvMiB, ms(exportTime), tool, ms(csvTime),
        double(exportTime) / double(csvTime), baselineRss, qPrintable(sorts.join(u", "_s)),
        ms(worstSortBlock),
        serverStatements.isEmpty()
            ? ""
            : qPrintable(u" | statements the server ran per Search: "_s + counted.join(u", then "_s)),
        qPrintable(bulk + floor), qPrintable(listWork));
    // Flushed before returning, so the whole line reaches the output the parent forwards before
    // the child exits.
    std::fflush(stdout);
    return 0;
}

// Accepts only a whole positive number: toInt fails on text or overflow, and "0" or "-5" are
// rejected by the >0 test.
bool parseCount(const char* text, int* count)
{
    bool ok = false;
    *count = QByteArray(text).toInt(&ok);
    return ok && *count > 0;
}

// Prints the usage and exits with 2, a code distinct from a failed measurement.
void usage()
{
    std::fprintf(stderr, "usage: bench_licensekeys [N...] | --single N filtered|unfiltered\n");
    std::exit(2);
}

} // namespace

// Either one measurement in this process (--single) or a parent that runs each N and mode as a
// child of this same program.
int main(int argc, char** argv)
{
    // --single requires exactly N and a mode, with nothing after them; any other shape prints the
    // usage.
    if (argc >= 2 && QByteArray(argv[1]) == "--single") {
        int keys = 0;
        if (argc != 4 || !parseCount(argv[2], &keys)
            || (QByteArray(argv[3]) != "filtered" && QByteArray(argv[3]) != "unfiltered"))
            usage();
        // A Failure ends only this N and mode; it is printed with N and turns into exit 1.
        try {
            return runSingle(argc, argv, keys, QByteArray(argv[3]) == "filtered");
        } catch (const Failure& failure) {
            std::fprintf(stderr, "bench_licensekeys: N=%d FAILED: %s\n", keys, qPrintable(failure.text));
            return ExitFailed;
        }
    }

    QList<int> counts;
    // Every argument must be a count; a misplaced --single or any other word prints the usage.
    for (int i = 1; i < argc; ++i) {
        int keys = 0;
        if (!parseCount(argv[i], &keys))
            usage();
        counts << keys;
    }
    // With no counts given, the two default sizes run.
    if (counts.isEmpty())
        counts = { 100000, 1000000 };

    // Each N in a process of its own: the peak resident size is per process.
    QCoreApplication app(argc, argv);
    int result = 0;
    for (int keys : std::as_const(counts)) {
        // For each N the unfiltered mode runs first, then the filtered one, so the defaults make
        // four children.
        for (const QString& mode : { u"unfiltered"_s, u"filtered"_s }) {
            QProcess child;
            // The child's stdout and stderr go straight to this process's, so its result line
            // appears as it is printed.
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(
                QCoreApplication::applicationFilePath(), { u"--single"_s, QString::number(keys), mode });
            // Waits without a time limit; a crash, a start failure or a non-zero exit marks the
            // result failed, and the remaining runs still go ahead.
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
                || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_licensekeys: N=%d %s failed\n", keys, qPrintable(mode));
                result = ExitFailed;
            }
        }
    }
    return result;
}
