#include "OdbcConnection.h"

#include "OdbcHandle.h"
#include "SqliteFunctions.h"
#include "SqliteThreading.h"
#include "config/ConnectionString.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

DbError odbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    DbError error;
    error.description = fallback;
    if (handle == SQL_NULL_HANDLE)
        return error;

    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT textLength = 0;
    std::vector<SQLWCHAR> message(512);
    SQLRETURN rc = SQLGetDiagRecW(
        handleType, handle, 1, state, &native, message.data(), SQLSMALLINT(message.size()), &textLength);
    if (rc == SQL_SUCCESS_WITH_INFO && textLength >= SQLSMALLINT(message.size())) {
        message.resize(size_t(textLength) + 1);
        rc = SQLGetDiagRecW(
            handleType, handle, 1, state, &native, message.data(), SQLSMALLINT(message.size()), &textLength);
    }
    if (!SQL_SUCCEEDED(rc))
        return error;

    const QString sqlState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
    const qsizetype length = qMin<qsizetype>(textLength, qsizetype(message.size()) - 1);
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()), qMax<qsizetype>(length, 0))
              .trimmed();
    error.number = int(native);
    if (text.isEmpty())
        error.description = u'[' + sqlState + u"] "_s + fallback;
    else if (text.contains(sqlState))
        error.description = text;
    else
        error.description = u'[' + sqlState + u"] "_s + text;
    return error;
}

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

DbError describeLockWait(const OdbcSession& session, const DbError& error)
{
    // The SQLite driver's words for a lock that another connection held past the busy timeout
    // (SQLITE_BUSY, SQLITE_LOCKED).
    const bool lockWait = error.number == 5 || error.number == 6
        || error.description.contains(u"database is locked"_s, Qt::CaseInsensitive)
        || error.description.contains(u"database table is locked"_s, Qt::CaseInsensitive);
    if (session.enforcesColumnSizes || !lockWait)
        return error;
    return DbError { error.number,
        u"The database is busy: another program holds a lock on it. Please try again later. ("_s
            + error.description + u')',
        true };
}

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

struct OdbcConnection::Handles {
    std::shared_ptr<OdbcSession> session;
    DbError openError; // why the last open failed, for the statements that follow it
};

OdbcConnection::OdbcConnection()
    : m_handles(std::make_unique<Handles>())
{
}

OdbcConnection::~OdbcConnection() = default;

static QString dbmsName(SQLHDBC connection)
{
    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof(name), &length)))
        return {};
    const qsizetype units = std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, 63);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), units);
}

static bool isSqlite(SQLHDBC connection)
{
    return dbmsName(connection).startsWith(u"SQLite"_s, Qt::CaseInsensitive);
}

namespace {

// Bounds of the waits on the database, in seconds unless said otherwise; a connection string
// may set its own (README, "Waiting on the database").
constexpr int DefaultLoginTimeout = 30;
constexpr int DefaultQueryTimeout = 30;
constexpr int DefaultSqliteBusyTimeoutMs = 3000;
// Our own keys: read here and removed before the driver sees the string.
const QString LoginTimeoutKey = u"LoginTimeout"_s;
const QString QueryTimeoutKey = u"QueryTimeout"_s;

bool namesSqliteDriver(const QString& connectionString)
{
    return ConnectionString::value(connectionString, u"Driver"_s).contains(u"sqlite"_s, Qt::CaseInsensitive);
}

bool namesPostgresDriver(const QString& connectionString)
{
    return ConnectionString::value(connectionString, u"Driver"_s)
        .contains(u"postgres"_s, Qt::CaseInsensitive);
}

int secondsOption(const QString& connectionString, const QString& key, int fallback)
{
    bool ok = false;
    const int value = ConnectionString::value(connectionString, key).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

SQLRETURN driverConnect(SQLHDBC dbc, const QString& connectionString, bool utf8)
{
    if (utf8) {
        // The SQLite driver takes only narrow strings and opens the file by the bytes it gets,
        // which must be UTF-8; the driver manager's own conversion would not give them.
        QByteArray bytes = connectionString.toUtf8();
        return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(bytes.data()),
            SQLSMALLINT(bytes.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    return SQLDriverConnectW(dbc, nullptr, sqlText(connectionString), SQLSMALLINT(connectionString.size()),
        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

} // namespace

bool OdbcConnection::open(const QString& givenConnectionString, DbError* error)
{
    close();
    m_handles->openError = DbError {};
    const auto failed = [&](const DbError& value) {
        m_handles->openError = value;
        report(error, value);
        return false;
    };
    auto session = std::make_shared<OdbcSession>();

    const int loginTimeout = secondsOption(givenConnectionString, LoginTimeoutKey, DefaultLoginTimeout);
    const int queryTimeout = secondsOption(givenConnectionString, QueryTimeoutKey, DefaultQueryTimeout);
    QString connectionString = givenConnectionString;
    if (ConnectionString::has(connectionString, LoginTimeoutKey)
        || ConnectionString::has(connectionString, QueryTimeoutKey))
        connectionString = ConnectionString::without(connectionString, { LoginTimeoutKey, QueryTimeoutKey });
    const bool sqliteDriver = namesSqliteDriver(connectionString);
    SqliteThreading::preferMultiThread(); // a data source name may lead to SQLite too
    SqliteFunctions::install();
    if (sqliteDriver && !ConnectionString::has(connectionString, u"Timeout"_s))
        connectionString += u";Timeout="_s + QString::number(DefaultSqliteBusyTimeoutMs);
    const QString libpqOptions = ConnectionString::value(connectionString, u"pqopt"_s);
    if (namesPostgresDriver(connectionString) && !ConnectionString::has(connectionString, u"pqopt"_s)) {
        // Finds a server that has gone away (host down, network cut) while a statement waits.
        connectionString
            += u";pqopt={keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3}"_s;
    }

    if (!SQL_SUCCEEDED(session->env.allocate(SQL_NULL_HANDLE)))
        return failed(
            DbError { 0, u"Cannot allocate an ODBC environment (is the ODBC driver manager installed?)"_s });
    SQLRETURN rc = SQLSetEnvAttr(
        session->env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(rc))
        return failed(odbcDiagnostic(SQL_HANDLE_ENV, session->env.get(), u"Cannot select ODBC version 3"_s));
    if (!SQL_SUCCEEDED(session->dbc.allocate(session->env.get())))
        return failed(odbcDiagnostic(
            SQL_HANDLE_ENV, session->env.get(), u"Cannot allocate an ODBC connection handle"_s));
    // psqlODBC turns this into libpq's connect_timeout, and refuses both at once.
    if (!libpqOptions.contains(u"connect_timeout"_s))
        SQLSetConnectAttr(session->dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);

    rc = driverConnect(session->dbc.get(), connectionString, sqliteDriver);
    if (!SQL_SUCCEEDED(rc))
        return failed(odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
            u"Cannot connect to the database (return code %1)"_s.arg(rc)));
    session->enforcesColumnSizes = !isSqlite(session->dbc.get());
    session->datesAsText = !session->enforcesColumnSizes;
    if (!session->enforcesColumnSizes && !ConnectionString::has(connectionString, u"StepAPI"_s)) {
        // Unless told otherwise the SQLite driver copies every result whole before the first row;
        // stepping through the rows keeps long lists from taking their size twice in memory.
        const QString stepping = connectionString + u";StepAPI=1"_s;
        SQLDisconnect(session->dbc.get());
        rc = driverConnect(session->dbc.get(), stepping, sqliteDriver);
        if (!SQL_SUCCEEDED(rc))
            return failed(odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
                u"Cannot connect to the database (return code %1)"_s.arg(rc)));
    }
    // SQLite waits for a lock through its busy timeout; elsewhere a statement is bounded here.
    session->queryTimeout = session->enforcesColumnSizes ? queryTimeout : 0;
    const bool postgres = dbmsName(session->dbc.get()).startsWith(u"PostgreSQL"_s, Qt::CaseInsensitive);
    m_handles->session = std::move(session);
    if (postgres) {
        // A server in the C locale upper-cases ASCII letters only; its ICU collation, where it has
        // one, upper-cases them all.
        ResultSet icu = openResultSet(m_handles->session,
            Command(u"SELECT collname FROM pg_collation WHERE collname = 'und-x-icu'"_s));
        if (icu.next())
            m_handles->session->caseCollation = u"und-x-icu"_s;
    }
    return true;
}

bool OdbcConnection::isOpen() const
{
    const auto& session = m_handles->session;
    if (!session || session->abandoned)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const std::lock_guard lock(session->mutex);
    // A driver without the attribute gives no answer; the connection then counts as alive.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(session->dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return true;
    return dead != SQL_CD_TRUE;
}

bool OdbcConnection::datesAsText() const
{
    return m_handles->session && m_handles->session->datesAsText;
}

QString OdbcConnection::caseCollation() const
{
    return m_handles->session ? m_handles->session->caseCollation : QString();
}

void OdbcConnection::close()
{
    // Results still being read hold the session; it is disconnected when the last of them ends.
    m_handles->session.reset();
}

bool OdbcConnection::execute(const Command& command, DbError* error, qint64* rowsAffected)
{
    if (rowsAffected)
        *rowsAffected = 0;
    const auto session = m_handles->session;
    if (!session) {
        report(error, notOpenError());
        return false;
    }
    const std::lock_guard lock(session->mutex);
    StmtHandle statement;
    if (!SQL_SUCCEEDED(statement.allocate(session->dbc.get()))) {
        report(error,
            odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(), u"Cannot allocate a statement handle"_s));
        return false;
    }
    if (!runStatement(session, statement, command, error))
        return false;
    if (rowsAffected) {
        SQLLEN count = 0;
        if (SQL_SUCCEEDED(SQLRowCount(statement.get(), &count)) && count > 0)
            *rowsAffected = count;
    }
    return true;
}

ResultSet OdbcConnection::query(const Command& command, DbError* error)
{
    ResultSet result = openResultSet(m_handles->session, command);
    if (!result.isOpen())
        report(error, m_handles->session ? result.error() : notOpenError());
    return result;
}

// The text of a character column of a catalog result; empty for NULL.
static QString catalogText(SQLHSTMT statement, SQLUSMALLINT column)
{
    std::vector<SQLWCHAR> buffer(256);
    SQLLEN length = 0;
    SQLRETURN rc = SQLGetData(
        statement, column, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &length);
    if (!SQL_SUCCEEDED(rc) || length == SQL_NULL_DATA)
        return {};
    if (rc == SQL_SUCCESS_WITH_INFO && length > SQLLEN((buffer.size() - 1) * sizeof(SQLWCHAR))) {
        buffer.resize(size_t(length) / sizeof(SQLWCHAR) + 1);
        SQLGetData(
            statement, column, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &length);
    }
    const qsizetype units
        = qMin<qsizetype>(qsizetype(length) / qsizetype(sizeof(SQLWCHAR)), qsizetype(buffer.size()) - 1);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), qMax<qsizetype>(units, 0));
}

// Locks the connection for a catalog call (a list may be reading on a worker thread) and allocates
// its statement; false, reported, when the connection is not open or gives no statement.
static bool startCatalogCall(const std::shared_ptr<OdbcSession>& session, const DbError& notOpen,
    std::unique_lock<std::recursive_mutex>& lock, StmtHandle& statement, DbError* error)
{
    if (!session) {
        report(error, notOpen);
        return false;
    }
    lock = std::unique_lock(session->mutex);
    if (SQL_SUCCEEDED(statement.allocate(session->dbc.get())))
        return true;
    report(error, odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(), u"Cannot allocate a statement handle"_s));
    return false;
}

bool OdbcConnection::tables(QList<CatalogTable>* result, DbError* error)
{
    result->clear();
    std::unique_lock<std::recursive_mutex> lock;
    StmtHandle statement;
    if (!startCatalogCall(m_handles->session, notOpenError(), lock, statement, error))
        return false;
    QString types = u"TABLE,VIEW"_s;
    SQLRETURN rc = SQLTablesW(
        statement.get(), nullptr, 0, nullptr, 0, nullptr, 0, sqlText(types), SQLSMALLINT(types.size()));
    if (!SQL_SUCCEEDED(rc)) {
        report(error, odbcDiagnostic(SQL_HANDLE_STMT, statement.get(), u"The tables could not be listed"_s));
        return false;
    }
    while (SQL_SUCCEEDED(rc = SQLFetch(statement.get())))
        result->append({ catalogText(statement.get(), 1), catalogText(statement.get(), 2),
            catalogText(statement.get(), 3) });
    if (rc != SQL_NO_DATA) {
        report(error, odbcDiagnostic(SQL_HANDLE_STMT, statement.get(), u"The tables could not be listed"_s));
        return false;
    }
    return true;
}

bool OdbcConnection::columns(const CatalogTable& table, QStringList* result, DbError* error)
{
    result->clear();
    std::unique_lock<std::recursive_mutex> lock;
    StmtHandle statement;
    if (!startCatalogCall(m_handles->session, notOpenError(), lock, statement, error))
        return false;
    QString catalog = table.catalog, schema = table.schema, name = table.name;
    // The names are patterns to the driver ('_' matches any character), so rows of look-alike
    // tables are dropped below by comparing the names each row carries.
    SQLRETURN rc = SQLColumnsW(statement.get(), catalog.isEmpty() ? nullptr : sqlText(catalog),
        SQLSMALLINT(catalog.size()), schema.isEmpty() ? nullptr : sqlText(schema), SQLSMALLINT(schema.size()),
        sqlText(name), SQLSMALLINT(name.size()), nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) {
        report(error, odbcDiagnostic(SQL_HANDLE_STMT, statement.get(), u"The columns could not be listed"_s));
        return false;
    }
    while (SQL_SUCCEEDED(rc = SQLFetch(statement.get()))) {
        const QString rowSchema = catalogText(statement.get(), 2);
        const QString rowTable = catalogText(statement.get(), 3);
        const QString column = catalogText(statement.get(), 4);
        if (rowTable == table.name && (table.schema.isEmpty() || rowSchema == table.schema))
            result->append(column);
    }
    if (rc != SQL_NO_DATA) {
        report(error, odbcDiagnostic(SQL_HANDLE_STMT, statement.get(), u"The columns could not be listed"_s));
        return false;
    }
    return true;
}

DbError OdbcConnection::notOpenError() const
{
    // A reconnect that failed says why, in the driver's words.
    if (!m_handles->openError.description.isEmpty())
        return m_handles->openError;
    return DbError { 0, u"The database connection is not open"_s };
}
