#pragma once

// Internal to the ODBC layer: handle owners and the helpers shared by OdbcConnection and ResultSet.

#include "DbTypes.h"
#include "DriverTraits.h"
#include "OdbcConnection.h"
#include "ResultSet.h"
#include "StatementCancel.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <utility>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC API must use UTF-16 code units");

// Owns one ODBC handle and frees it.
template <SQLSMALLINT HandleType> class OdbcHandle {
public:
    OdbcHandle() = default;
    ~OdbcHandle() { reset(); }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    OdbcHandle(OdbcHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, SQLHANDLE(nullptr)))
        , m_cancel(std::move(other.m_cancel))
    {
    }
    OdbcHandle& operator=(OdbcHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, SQLHANDLE(nullptr));
            m_cancel = std::move(other.m_cancel);
        }
        return *this;
    }

    SQLHANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }

    SQLRETURN allocate(SQLHANDLE parent)
    {
        reset();
        SQLHANDLE handle = SQL_NULL_HANDLE;
        const SQLRETURN rc = SQLAllocHandle(HandleType, parent, &handle);
        if (SQL_SUCCEEDED(rc))
            m_handle = handle;
        return rc;
    }

    // A statement: lets cancel send it a cancel request until it is freed. False when cancel came
    // first: the statement must not run.
    bool cancelThrough(std::shared_ptr<StatementCancel> cancel)
    {
        static_assert(HandleType == SQL_HANDLE_STMT);
        if (!cancel->attach(m_handle))
            return false;
        m_cancel = std::move(cancel);
        return true;
    }

    void reset()
    {
        if (m_handle == SQL_NULL_HANDLE)
            return;
        if (m_cancel) {
            m_cancel->detach(m_handle); // waits for a cancel request on its way to this handle
            m_cancel.reset();
        }
        if constexpr (HandleType == SQL_HANDLE_DBC) {
            // A connected handle cannot be freed; an open transaction keeps it from disconnecting.
            if (SQLDisconnect(m_handle) == SQL_ERROR) {
                SQLEndTran(SQL_HANDLE_DBC, m_handle, SQL_ROLLBACK);
                SQLDisconnect(m_handle);
            }
        }
        SQLFreeHandle(HandleType, m_handle);
        m_handle = SQL_NULL_HANDLE;
    }

private:
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
    std::shared_ptr<StatementCancel> m_cancel; // a statement's, while one may be sent
};

using EnvHandle = OdbcHandle<SQL_HANDLE_ENV>;
using DbcHandle = OdbcHandle<SQL_HANDLE_DBC>;
using StmtHandle = OdbcHandle<SQL_HANDLE_STMT>;

// An environment with its connected connection handle. Shared by the connection and every result
// still being read, so that closing the connection never pulls a statement from under a reader.
struct OdbcSession {
    EnvHandle env;
    DbcHandle dbc; // declared last: disconnected and freed before its environment
    DriverTraits traits; // filled once the connection is open
    // Seconds a statement may take before it is given up; 0 leaves the wait to the driver (SQLite,
    // whose busy timeout bounds the wait for a lock).
    int queryTimeout = 0;
    // Set when a statement did not come back in time: the connection is then left to the thread
    // still waiting on it, and the next statement opens a new one.
    std::atomic<bool> abandoned { false };
    // Set when a statement found the connection gone (a server restarted, a network cut): the next
    // statement opens a new one.
    std::atomic<bool> dead { false };
    // The server as the connection string names it ("127.0.0.1:5432"), for messages about a server
    // that does not answer; empty for a database that is a file.
    QString serverName;
    // The database file and its identity when it was opened (DriverTraits::databaseIsAFile).
    QString databaseFile;
    quint64 fileDevice = 0;
    quint64 fileInode = 0;
    // Rows each fetch of a server-side cursor brings (DriverTraits::cursorFetchRowsKey); 0 when the
    // driver reads a whole result at once.
    int cursorFetchRows = 0;
    // Whether the session's cursors are planned for their whole result (DriverTraits::
    // wholeResultPlan), until the next cursor that is not restores the plan for first rows.
    bool wholeResultPlanned = false;
    // Whether an explicit transaction is open (autocommit off), and on which thread it is used.
    bool inTransaction = false;
    // A list may go on reading its result on a worker thread while the window runs other
    // statements; every call on the connection or one of its statements holds this, so that the
    // handles are used by one thread at a time.
    std::recursive_mutex mutex;
};

// The state behind an OdbcConnection: the session it shares with its open results, and why its
// last open failed, for the statements that follow it.
struct OdbcConnection::Handles {
    std::shared_ptr<OdbcSession> session;
    DbError openError;
};

// Whether a driver's failure says that the connection is gone.
bool isConnectionLost(const QString& sqlState, const QString& text);

// The first diagnostic record of a handle as a DbError; fallback describes the failure when the
// driver left no record.
DbError odbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);

// Storage bound to the input parameters of one statement; it must outlive the execution.
struct ParamBuffers {
    std::vector<SQLLEN> indicators;
    std::vector<SQL_TIMESTAMP_STRUCT> timestamps;
};

// Binds the parameters in order. The text and integer values are bound in place, so params must
// also outlive the execution.
bool bindParameters(SQLHSTMT statement, const QList<Param>& params, ParamBuffers& buffers, DbError* error);

// Prepares (when there are parameters) and executes the statement. SQL_NO_DATA (a searched
// UPDATE or DELETE that touched no row) counts as success.
bool executeStatement(SQLHSTMT statement, const Command& command, DbError* error);

// A SQLite lock held past the busy timeout, told as "The database is busy"; any other error as it is.
DbError describeLockWait(const OdbcSession& session, const DbError& error);

// How runStatement runs a statement.
struct StatementOptions {
    // A transaction of its own: committed when the statement succeeds, rolled back otherwise, and
    // rolled back too when it was given up, so that a change reported as failed never happens later.
    bool ownTransaction = false;
    // Statement attributes set before execution (the cursor type).
    std::function<void(SQLHSTMT)> prepare;
};

// Allocates a statement on the session, binds and executes it within the session's time bound, and
// resets its parameters; on success statement holds it, for its result or row count. Each run holds
// the session's lock on the thread that runs it. On the window thread the run waits on a thread of
// its own while the window keeps answering (BusyIndicator::wait); a statement that does not come
// back in time, or whose wait the user cancels, is cancelled and left to that thread (which rolls it
// back when the driver returns), the session is marked abandoned and statement is left empty. A
// statement that finds the connection gone marks the session dead. A SQLite lock that outlasts the
// busy timeout is reported as "The database is busy".
bool runStatement(const std::shared_ptr<OdbcSession>& session, StmtHandle& statement, const Command& command,
    const StatementOptions& options, DbError* error, qint64* rowsAffected = nullptr);

// Runs other work on the session (catalog calls) the same way: under its lock, within its time
// bound, on the window thread while the window keeps answering.
bool runOnSession(
    const std::shared_ptr<OdbcSession>& session, std::function<bool(DbError&)> task, DbError* error);

// Commits or rolls back the session's open transaction within its time bound.
bool endTransaction(const std::shared_ptr<OdbcSession>& session, bool commit, DbError* error);

// Runs a query on the session and opens its result.
ResultSet openResultSet(const std::shared_ptr<OdbcSession>& session, const Command& command);

inline SQLWCHAR* sqlText(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(text.constData()));
}
