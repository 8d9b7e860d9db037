#pragma once

// What the benchmarks share: failing a run, the reference tools (sqlite3, psql), finding the
// window's controls, and watching the event loop.

#include "data/DbTypes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace Bench {

using namespace Qt::StringLiterals;

// Thrown to end the run; unwinding removes the temporary folder.
struct Failure {
    QString text;
};

[[noreturn]] void fail(const QString& text);
// A line of detail on standard error.
void note(const QString& text);
// A "VmXXX:  1234 kB" line of /proc/self/status, in MiB.
double procStatusMiB(const char* field);
// Runs the event loop for a while.
void pause(int milliseconds);
double mib(qint64 bytes);
double ms(qint64 nanoseconds);

// Runs sqlite3 to the end; stdout goes to outputFile when given. Fails on any error.
void runSqlite3(const QStringList& arguments, const QByteArray& input = {}, const QString& outputFile = {});

// The PostgreSQL server named by an ODBC connection string, as psql reaches it.
struct PsqlTarget {
    QString host = u"127.0.0.1"_s;
    QString port = u"5432"_s;
    QString user;
    QString database;
    QString password;
};

PsqlTarget psqlTarget(const QString& odbc);
// Runs psql to the end with the given commands (each a -c), as user when given; stdout goes to
// outputFile when given. Fails on any error.
void runPsql(const PsqlTarget& target, const QStringList& commands, const QString& outputFile = {},
    const QString& user = {}, const QString& scriptFile = {});

// The window's control of that name; the run fails without it.
template <typename T> T* control(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        fail(u"the main window has no control "_s + name);
    return widget;
}

// Brings a control's page to the front wherever it sits in stacked pages or tabs, as the user
// would before searching.
void bringToFront(QWidget* widget);
// Picks the first entry of a combo box, which must read expectedText when given.
void selectFirst(QWidget& window, const QString& name, const QString& expectedText);
// The SELECT as sqlite3 runs it: the parameters written in as the program binds them.
QString withLiterals(const Command& command);

// The longest time the event loop went without running a 5 ms timer, while it runs until done.
class LoopWatch {
public:
    LoopWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.setInterval(5);
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // Counts a stretch the caller knows the loop was blocked for (a click handled in one go).
    void blocked(qint64 nanoseconds) { m_longest = std::max(m_longest, nanoseconds); }
    qint64 longest() const { return m_longest; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last - 5'000'000);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// CPU time used so far, from the kernel's own counters, which load on the machine does not
// distort: the calling thread's, and the whole process's (threads that ended included).
qint64 threadCpuNanoseconds();
qint64 processCpuNanoseconds();

// Keeps the given number of processes spinning until destroyed, so that a measurement shares the
// cores as it would on a loaded machine.
class BusyLoad {
public:
    explicit BusyLoad(int processes);
    ~BusyLoad();
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    QList<qint64> m_pids;
};

// Runs bench_odbc_reader (beside this program) on the SELECT; fails unless it reads rows rows.
// Returns the elapsed time, process start and connection included.
qint64 runOdbcReader(const QString& connection, const QString& sql, qint64 rows);

// Runs the event loop until done() holds, or for at most limit ms, checking every interval ms.
template <typename Done> void runUntil(Done done, int limit, int interval = 1)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || timer.elapsed() > limit)
            loop.quit();
    });
    check.start(interval);
    loop.exec();
}

} // namespace Bench
