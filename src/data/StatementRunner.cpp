#include "OdbcHandle.h"

#include "core/Background.h"
#include "core/BusyIndicator.h"

#include <chrono>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

static void report(DbError* error, const DbError& value)
{
    if (error)
        *error = value;
}

bool bindParameters(SQLHSTMT statement, const QList<Param>& params, ParamBuffers& buffers, DbError* error)
{
    // Sized once: the driver keeps pointers into these vectors until the execution.
    buffers.indicators.assign(size_t(params.size()), 0);
    buffers.timestamps.assign(size_t(params.size()), SQL_TIMESTAMP_STRUCT {});

    for (qsizetype i = 0; i < params.size(); ++i) {
        const Param& param = params.at(i);
        const auto number = SQLUSMALLINT(i + 1);
        SQLLEN& indicator = buffers.indicators[size_t(i)];
        SQLRETURN rc = SQL_SUCCESS;
        switch (param.kind) {
        case Param::Kind::Integer:
            indicator = sizeof(param.integer);
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                const_cast<qint32*>(&param.integer), 0, &indicator);
            break;
        case Param::Kind::Text: {
            // The driver would end the text at the NUL and store the rest silently lost.
            if (param.text.contains(QChar(0))) {
                report(error,
                    DbError { 0,
                        u"Parameter %1 holds a NUL character (code 0), which a text cannot keep; the statement was not run."_s
                            .arg(i + 1) });
                return false;
            }
            // The declared size must not cut the value short, whatever the caller declared.
            const SQLULEN columnSize
                = SQLULEN(qMax<qsizetype>(1, qMax<qsizetype>(param.declaredSize, param.text.size())));
            indicator = SQLLEN(param.text.size() * qsizetype(sizeof(SQLWCHAR)));
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, columnSize,
                0, sqlText(param.text), indicator, &indicator);
            break;
        }
        case Param::Kind::DateTime: {
            SQL_TIMESTAMP_STRUCT& stamp = buffers.timestamps[size_t(i)];
            // An unset date goes as the zero date of the Windows date type, as the program always stored it.
            const QDate date = param.dateTime.isValid() ? param.dateTime.date() : QDate(1899, 12, 30);
            const QTime time = param.dateTime.isValid() ? param.dateTime.time() : QTime(0, 0);
            stamp.year = SQLSMALLINT(date.year());
            stamp.month = SQLUSMALLINT(date.month());
            stamp.day = SQLUSMALLINT(date.day());
            stamp.hour = SQLUSMALLINT(time.hour());
            stamp.minute = SQLUSMALLINT(time.minute());
            stamp.second = SQLUSMALLINT(time.second());
            stamp.fraction = SQLUINTEGER(time.msec()) * 1000000u;
            indicator = sizeof(stamp);
            rc = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                SQL_TYPE_TIMESTAMP, 23, 3, &stamp, sizeof(stamp), &indicator);
            break;
        }
        case Param::Kind::Null:
            indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(
                statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &indicator);
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            report(
                error, odbcDiagnostic(SQL_HANDLE_STMT, statement, u"Cannot bind parameter %1"_s.arg(i + 1)));
            return false;
        }
    }
    return true;
}

bool executeStatement(SQLHSTMT statement, const Command& command, DbError* error)
{
    const auto length = SQLINTEGER(command.text.size());
    SQLRETURN rc;
    if (command.params.isEmpty()) {
        rc = SQLExecDirectW(statement, sqlText(command.text), length);
    } else {
        rc = SQLPrepareW(statement, sqlText(command.text), length);
        if (SQL_SUCCEEDED(rc))
            rc = SQLExecute(statement);
    }
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return true;
    report(error,
        odbcDiagnostic(SQL_HANDLE_STMT, statement, u"The statement failed (return code %1)"_s.arg(rc)));
    return false;
}

namespace {

// Seconds a statement is waited for beyond the driver's own query timeout, which the server
// enforces and reports in its own words; this margin only catches a server that does not answer.
constexpr int UnansweredMargin = 5;
// A wait with no bound of its own (SQLite's busy timeout bounds its waits) still ends some day.
constexpr int UnboundedWaitSeconds = 24 * 3600;

enum RunState : int { Running, Done, Abandoned };

// What one run needs; shared with the thread that runs it, so that a run given up on keeps all of
// it until the driver returns.
struct StatementRun {
    std::shared_ptr<OdbcSession> session; // declared first: released after the statement
    enum class Task { Execute, Commit, Rollback, Other } task = Task::Execute;
    std::function<bool(DbError&)> other; // Task::Other
    StmtHandle statement;
    Command command;
    StatementOptions options;
    ParamBuffers buffers;
    DbError error;
    bool ok = false;
    qint64 rows = 0;
    std::atomic<int> state { Running };

    void run()
    {
        const std::lock_guard lock(session->mutex);
        SQLHDBC dbc = session->dbc.get();
        if (task == Task::Other) {
            ok = other(error);
            state = Done;
            if (!ok && error.connectionLost)
                session->dead = true;
            return;
        }
        if (task != Task::Execute) {
            ok = endTransaction(task == Task::Commit);
            state = Done;
            return;
        }
        StatementCancel* cancel = StatementCancel::current();
        if (!SQL_SUCCEEDED(statement.allocate(dbc))) {
            error = odbcDiagnostic(SQL_HANDLE_DBC, dbc, u"Cannot allocate a statement handle"_s);
        } else if (cancel
            && (cancel->isCancelled()
                || (session->traits.cancelsFromAnotherThread
                    && !statement.cancelThrough(cancel->shared_from_this())))) {
            error = DbError { 0, u"The statement was cancelled"_s };
        } else {
            if (session->queryTimeout > 0 && !session->traits.statementTimeoutPerSession)
                SQLSetStmtAttr(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(SQLULEN(session->queryTimeout)), 0);
            if (options.prepare)
                options.prepare(statement.get());
            if (options.ownTransaction)
                setAutocommit(false);
            ok = bindParameters(statement.get(), command.params, buffers, &error)
                && executeStatement(statement.get(), command, &error);
            SQLLEN count = 0;
            if (ok && SQL_SUCCEEDED(SQLRowCount(statement.get(), &count)) && count > 0)
                rows = count;
            // The buffers end with this run; no pointer into them may stay with the statement.
            SQLFreeStmt(statement.get(), SQL_RESET_PARAMS);
        }
        int expected = Running;
        const bool kept = state.compare_exchange_strong(expected, Done);
        if (options.ownTransaction) {
            // A run given up on is rolled back, whatever it did: the user was told it did not happen.
            if (ok && kept)
                ok = endTransaction(true);
            else
                endTransaction(false);
            setAutocommit(true);
        } else if (!kept && session->inTransaction) {
            endTransaction(false);
        }
        if (!ok && error.connectionLost)
            session->dead = true;
    }

private:
    void setAutocommit(bool on)
    {
        SQLSetConnectAttr(session->dbc.get(), SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    }
    bool endTransaction(bool commit)
    {
        const SQLRETURN rc
            = SQLEndTran(SQL_HANDLE_DBC, session->dbc.get(), SQLSMALLINT(commit ? SQL_COMMIT : SQL_ROLLBACK));
        if (SQL_SUCCEEDED(rc))
            return true;
        error = odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
            commit ? u"The transaction could not be committed"_s
                   : u"The transaction could not be rolled back"_s);
        if (error.connectionLost)
            session->dead = true;
        return false;
    }
};

// Runs the task within the session's time bound: on the window thread on a thread of its own while
// the window keeps answering, elsewhere right here. A run that does not come back in time, or that
// the user cancels, is given up: its statement is cancelled, its transaction rolled back when the
// driver returns, and the session is not used again.
bool runBounded(const std::shared_ptr<StatementRun>& run, DbError* error)
{
    const std::shared_ptr<OdbcSession>& session = run->session;
    if (!BusyIndicator::onWindowThread()) {
        run->run();
        if (!run->ok)
            report(error, describeLockWait(*session, run->error));
        return run->ok;
    }
    auto task = std::make_shared<std::packaged_task<void()>>([run] { run->run(); });
    std::shared_future<void> done = task->get_future().share();
    const std::shared_ptr<StatementCancel> cancel = StatementCancel::create();
    Background::detach([task, cancel] {
        const StatementCancel::Scope scope(cancel);
        (*task)();
    });
    const int seconds
        = session->queryTimeout > 0 ? session->queryTimeout + UnansweredMargin : UnboundedWaitSeconds;
    BusyIndicator::WaitEnd end = BusyIndicator::wait(done, std::chrono::seconds(seconds));
    if (end != BusyIndicator::WaitEnd::Ready) {
        int expected = Running;
        if (run->state.compare_exchange_strong(expected, Abandoned)) {
            // The server does not answer (stopped, or the network is gone), or the user stopped
            // waiting: the thread keeps the statement and the connection until the driver returns,
            // rolls back there, and this connection is not used again.
            session->abandoned = true;
            cancel->cancel();
            const QString server = session->serverName.isEmpty()
                ? u"The database"_s
                : u"The database server %1"_s.arg(session->serverName);
            // A commit sent and not answered may have been done or not: only the server knows.
            if (run->task == StatementRun::Task::Commit) {
                DbError unknown { 0,
                    u"%1 did not confirm the commit within %2 seconds, so whether the change was saved is "
                    "unknown. Look at the record again before changing it once more."_s.arg(server)
                        .arg(seconds),
                    true };
                unknown.outcomeUnknown = true;
                report(error, unknown);
                return false;
            }
            const QString what = end == BusyIndicator::WaitEnd::Cancelled
                ? u"The wait for the database was cancelled"_s
                : u"%1 is busy or does not answer: the statement was given up after %2 seconds"_s.arg(server)
                      .arg(seconds);
            report(error,
                DbError { 0,
                    what
                        + u". Nothing of it was saved. The connection will be opened again for the next statement."_s,
                    true });
            return false;
        }
        // The statement came back just then and its transaction is being ended: that is waited for.
        if (done.wait_for(std::chrono::seconds(UnansweredMargin)) != std::future_status::ready) {
            session->abandoned = true;
            DbError unknown { 0,
                u"The database did not confirm the change in time: it may or may not have been saved. Please check it."_s,
                true };
            unknown.outcomeUnknown = true;
            report(error, unknown);
            return false;
        }
    }
    if (!run->ok)
        report(error, describeLockWait(*session, run->error));
    return run->ok;
}

} // namespace

bool runStatement(const std::shared_ptr<OdbcSession>& session, StmtHandle& statement, const Command& command,
    const StatementOptions& options, DbError* error, qint64* rowsAffected)
{
    auto run = std::make_shared<StatementRun>();
    run->session = session;
    run->command = command;
    run->options = options;
    const bool ok = runBounded(run, error);
    if (rowsAffected)
        *rowsAffected = run->rows;
    if (ok || run->state == Done)
        statement = std::move(run->statement);
    return ok;
}

bool endTransaction(const std::shared_ptr<OdbcSession>& session, bool commit, DbError* error)
{
    auto run = std::make_shared<StatementRun>();
    run->session = session;
    run->task = commit ? StatementRun::Task::Commit : StatementRun::Task::Rollback;
    return runBounded(run, error);
}

bool runOnSession(
    const std::shared_ptr<OdbcSession>& session, std::function<bool(DbError&)> task, DbError* error)
{
    auto run = std::make_shared<StatementRun>();
    run->session = session;
    run->task = StatementRun::Task::Other;
    run->other = std::move(task);
    return runBounded(run, error);
}
