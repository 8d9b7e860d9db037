/*
 * Gathers the helpers the benchmarks share. fail throws a Failure that main catches, so every
 * check ends the run by unwinding. runSqlite3, runPsql and runOdbcReader start a tool, wait for it
 * without a time limit, and fail on a crash or non-zero exit, using its standard error as the
 * text. psqlTarget turns an ODBC connection string into what runPsql needs. The rest read CPU time
 * and memory from the kernel, keep cores busy with spinning shells, and drive the window's
 * controls as a user would.
 */
#include "BenchTools.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStackedWidget>
#include <QTimer>

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace Bench {

void fail(const QString& text)
{
    // The Failure is thrown by value and carries only the text; fail is declared noreturn, so
    // nothing after a call to it runs.
    throw Failure { text };
}

void note(const QString& text)
{
    // Indented by two spaces and flushed at once, so each note shows up in order even if the run
    // ends right after it.
    std::fprintf(stderr, "  %s\n", qPrintable(text));
    std::fflush(stderr);
}

// A "VmXXX:  1234 kB" line of /proc/self/status, in MiB.
double procStatusMiB(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(u"cannot read /proc/self/status"_s);
    // The colon keeps a field from matching a longer name that starts with it: "VmRSS" looks for
    // "VmRSS:".
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // simplified collapses the run of spaces, so "   1234 kB" becomes "1234 kB", its first
            // word is 1234, and 1234 / 1024 gives about 1.21 MiB. A line with no number gives 0.
            const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
            return parts.value(0).toDouble() / 1024.0;
        }
    }
    // Reached only when no line starts with the prefix.
    fail(u"no %1 in /proc/self/status"_s.arg(QString::fromLatin1(field)));
}

// Runs the event loop for a while.
void pause(int milliseconds)
{
    // A local event loop keeps timers and queued events running during the wait, unlike a sleep.
    // The single-shot timer has loop as its context, so it quits exactly this loop.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double mib(qint64 bytes)
{
    // For example, 1,572,864 bytes give 1.5.
    return double(bytes) / (1024.0 * 1024.0);
}
double ms(qint64 nanoseconds)
{
    // For example, 2,500,000 nanoseconds give 2.5.
    return double(nanoseconds) / 1e6;
}

// Runs sqlite3 to the end; stdout goes to outputFile when given. Fails on any error.
void runSqlite3(const QStringList& arguments, const QByteArray& input, const QString& outputFile)
{
    QProcess process;
    // The output file must be set before start; without one, stdout stays with the QProcess.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(u"sqlite3"_s, arguments);
    // Only starting is bounded, at ten seconds; the run itself may take as long as it needs.
    if (!process.waitForStarted(10000))
        fail(u"cannot start sqlite3: "_s + process.errorString());
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin tells sqlite3 that the script is over; without it sqlite3 would keep waiting
    // for input and never finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        fail(u"sqlite3 failed: "_s + QString::fromUtf8(process.readAllStandardError()));
}

namespace {
    qint64 cpuClock(clockid_t clock)
    {
        timespec now {};
        clock_gettime(clock, &now);
        // Seconds are widened to 64 bits before the multiply, so 3 s and 250 ns give
        // 3,000,000,250.
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
} // namespace

qint64 threadCpuNanoseconds()
{
    return cpuClock(CLOCK_THREAD_CPUTIME_ID);
}

qint64 processCpuNanoseconds()
{
    return cpuClock(CLOCK_PROCESS_CPUTIME_ID);
}

BusyLoad::BusyLoad(int processes)
{
    for (int i = 0; i < processes; ++i) {
        qint64 pid = 0;
        // Each shell spins in an endless no-op loop and is detached, so it keeps running until the
        // destructor kills it by pid.
        if (!QProcess::startDetached(u"sh"_s, { u"-c"_s, u"while :; do :; done"_s }, {}, &pid))
            fail(u"cannot start a busy process"_s);
        m_pids << pid;
    }
}

BusyLoad::~BusyLoad()
{
    // SIGKILL cannot be caught, so each spinner ends at once.
    for (qint64 pid : std::as_const(m_pids))
        ::kill(pid_t(pid), SIGKILL);
}

qint64 runOdbcReader(const QString& connection, const QString& sql, qint64 rows)
{
    QProcess process;
    QElapsedTimer timer;
    // The timer starts before the process does, so startup and connecting are counted in the
    // elapsed time.
    timer.start();
    process.start(QCoreApplication::applicationDirPath() + u"/bench_odbc_reader"_s, { connection, sql });
    if (!process.waitForStarted(10000))
        fail(u"cannot start bench_odbc_reader: "_s + process.errorString());
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        fail(u"bench_odbc_reader failed: "_s + QString::fromUtf8(process.readAllStandardError()));
    const qint64 elapsed = timer.nsecsElapsed();
    // The reader prints its row count. Output that is not a number reads as 0, which fails unless
    // rows is 0.
    const qint64 read = process.readAllStandardOutput().trimmed().toLongLong();
    if (read != rows)
        fail(u"bench_odbc_reader read %1 rows, not %2"_s.arg(read).arg(rows));
    return elapsed;
}

PsqlTarget psqlTarget(const QString& odbc)
{
    PsqlTarget target;
    for (const QString& pair : odbc.split(u';', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed().toLower();
        const QString value = pair.section(u'=', 1);
        if (key == u"server")
            target.host = value;
        else if (key == u"port")
            target.port = value;
        else if (key == u"uid")
            target.user = value;
        else if (key == u"database")
            target.database = value;
        else if (key == u"pwd")
            target.password = value;
    }
    return target;
}

// Runs psql to the end with the given commands (each a -c), as user when given; stdout goes to
// outputFile when given. Fails on any error.
void runPsql(const PsqlTarget& target, const QStringList& commands, const QString& outputFile,
    const QString& user, const QString& scriptFile)
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password travels in PGPASSWORD, so psql never stops to prompt for it.
    environment.insert(u"PGPASSWORD"_s, target.password);
    process.setProcessEnvironment(environment);
    // -X skips the user's psqlrc, and -q, -A and -t leave bare unaligned rows in the output.
    // ON_ERROR_STOP=1 makes psql exit non-zero at the first failing command, so the check below
    // sees it.
    QStringList arguments { u"-X"_s, u"-q"_s, u"-A"_s, u"-t"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s,
        target.host, u"-p"_s, target.port, u"-U"_s, user.isEmpty() ? target.user : user, u"-d"_s,
        target.database };
    // The script goes on the command line before the -c commands, so psql runs it first.
    if (!scriptFile.isEmpty())
        arguments << u"-f"_s << scriptFile;
    for (const QString& command : commands)
        arguments << u"-c"_s << command;
    process.start(u"psql"_s, arguments);
    if (!process.waitForStarted(10000))
        fail(u"cannot start psql: "_s + process.errorString());
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        fail(u"psql failed: "_s + QString::fromUtf8(process.readAllStandardError()));
}

// Brings a control's page to the front wherever it sits in stacked pages or tabs, as the user
// would before searching.
void bringToFront(QWidget* widget)
{
    // Walks from the control up to its top-level window. At each level whose parent is a
    // QStackedWidget, it makes that level the current page, so every nested page turns towards the
    // control. QTabWidget keeps its pages in a QStackedWidget, so tabs are covered too.
    for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()))
            stack->setCurrentWidget(child);
    }
}

void selectFirst(QWidget& window, const QString& name, const QString& expectedText)
{
    // control fails the run when no child of that name and type exists.
    auto* box = control<QComboBox>(window, name);
    if (box->count() == 0)
        fail(name + u" is empty"_s);
    box->setCurrentIndex(0);
    // The comparison uses the trimmed text, so " Pending " matches "Pending"; an empty
    // expectedText skips the check.
    if (!expectedText.isEmpty() && box->itemText(0).trimmed() != expectedText)
        fail(u"%1 starts with \"%2\", not \"%3\""_s.arg(name, box->itemText(0), expectedText));
}

// The SELECT as sqlite3 runs it: the parameters written in as the program binds them.
QString withLiterals(const Command& command)
{
    // Parameters fill each '?' in turn: "id = ? AND last_name = ?" with 5 and O'Connor becomes "id
    // = 5 AND last_name = 'O''Connor'". Parameters left over are unused, while one '?' too many
    // fails.
    QString text;
    qsizetype next = 0;
    for (const QChar c : command.text) {
        if (c != u'?') {
            text += c;
            continue;
        }
        if (next >= command.params.size())
            fail(u"more ? than parameters in the SELECT"_s);
        const Param& param = command.params.at(next++);
        switch (param.kind) {
        case Param::Kind::Integer:
            text += QString::number(param.integer);
            break;
        case Param::Kind::Text:
            // Single quotes are doubled, which is SQL's own escape, so O'Connor becomes
            // 'O''Connor'.
            text += u'\'' + QString(param.text).replace(u"'"_s, u"''"_s) + u'\'';
            break;
        case Param::Kind::DateTime:
            text += u'\'' + param.dateTime.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) + u'\'';
            break;
        case Param::Kind::Null:
            text += u"NULL"_s;
            break;
        }
    }
    return text;
}

} // namespace Bench
