#include "OdbcConnection.h"

#include "OdbcHandle.h"
#include "SqliteFunctions.h"
#include "SqliteThreading.h"
#include "config/ConnectionString.h"

#include <algorithm>

using namespace Qt::StringLiterals;

static void report(DbError* error, const DbError& value)
{
    if (error)
        *error = value;
}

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
    session->traits = DriverTraits::forDbms(dbmsName(session->dbc.get()));
    if (session->traits.inlinesParameters && !ConnectionString::has(connectionString, u"StepAPI"_s)) {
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
    session->queryTimeout = session->traits.waitsThroughBusyTimeout ? 0 : queryTimeout;
    const bool postgres = dbmsName(session->dbc.get()).startsWith(u"PostgreSQL"_s, Qt::CaseInsensitive);
    m_handles->session = std::move(session);
    if (postgres) {
        // A server in the C locale upper-cases ASCII letters only; its ICU collation, where it has
        // one, upper-cases them all.
        ResultSet icu = openResultSet(
            m_handles->session, Command(u"SELECT collname FROM pg_collation WHERE collname = 'und-x-icu'"_s));
        if (icu.next())
            m_handles->session->traits.caseCollation = u"und-x-icu"_s;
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

DriverTraits OdbcConnection::traits() const
{
    return m_handles->session ? m_handles->session->traits : DriverTraits();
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

DbError OdbcConnection::notOpenError() const
{
    // A reconnect that failed says why, in the driver's words.
    if (!m_handles->openError.description.isEmpty())
        return m_handles->openError;
    return DbError { 0, u"The database connection is not open"_s };
}
