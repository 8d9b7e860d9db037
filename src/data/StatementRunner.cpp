#include "OdbcHandle.h"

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

// What a statement needs while it runs; shared with the thread that runs it, so that a
// statement given up on keeps all of it until the driver returns.
struct StatementRun {
    std::shared_ptr<OdbcSession> session; // declared first: released after the statement
    StmtHandle statement;
    Command command;
    ParamBuffers buffers;
    DbError error;
    bool ok = false;

    void run()
    {
        ok = bindParameters(statement.get(), command.params, buffers, &error)
            && executeStatement(statement.get(), command, &error);
        // The buffers end with this run; no pointer into them may stay with the statement.
        SQLFreeStmt(statement.get(), SQL_RESET_PARAMS);
    }
};

} // namespace

bool runStatement(const std::shared_ptr<OdbcSession>& session, StmtHandle& statement, const Command& command,
    DbError* error)
{
    auto run = std::make_shared<StatementRun>();
    run->session = session;
    run->statement = std::move(statement);
    run->command = command;

    if (session->queryTimeout <= 0) {
        run->run();
    } else {
        SQLSetStmtAttr(run->statement.get(), SQL_ATTR_QUERY_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(session->queryTimeout)), 0);
        std::packaged_task<void()> task([run] { run->run(); });
        std::future<void> done = task.get_future();
        std::thread(std::move(task)).detach();
        if (done.wait_for(std::chrono::seconds(session->queryTimeout + UnansweredMargin))
            != std::future_status::ready) {
            // The server does not answer (stopped, or the network is gone): the thread keeps the
            // statement and the connection until the driver returns; this one is not used again.
            session->abandoned = true;
            report(error,
                DbError { 0,
                    u"The database is busy or does not answer: the statement was given up after %1 seconds. The connection will be opened again for the next statement."_s
                        .arg(session->queryTimeout + UnansweredMargin),
                    true });
            return false;
        }
    }
    statement = std::move(run->statement);
    if (!run->ok)
        report(error, describeLockWait(*session, run->error));
    return run->ok;
}
