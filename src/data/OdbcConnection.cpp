#include "OdbcConnection.h"

#include "OdbcHandle.h"

#include <algorithm>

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

struct OdbcConnection::Handles {
    std::shared_ptr<OdbcSession> session;
};

OdbcConnection::OdbcConnection()
    : m_handles(std::make_unique<Handles>())
{
}

OdbcConnection::~OdbcConnection() = default;

static bool isSqlite(SQLHDBC connection)
{
    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof(name), &length)))
        return false;
    const qsizetype units = std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, 63);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), units)
        .startsWith(u"SQLite"_s, Qt::CaseInsensitive);
}

// Whether a connection string names an option (keys compared without regard to case).
static bool hasOption(const QString& connectionString, const QString& key)
{
    for (const QString& pair : connectionString.split(u';', Qt::SkipEmptyParts)) {
        if (pair.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool OdbcConnection::open(const QString& connectionString, DbError* error)
{
    close();
    auto session = std::make_shared<OdbcSession>();

    if (!SQL_SUCCEEDED(session->env.allocate(SQL_NULL_HANDLE))) {
        report(error,
            DbError { 0, u"Cannot allocate an ODBC environment (is the ODBC driver manager installed?)"_s });
        return false;
    }
    SQLRETURN rc = SQLSetEnvAttr(
        session->env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(rc)) {
        report(error, odbcDiagnostic(SQL_HANDLE_ENV, session->env.get(), u"Cannot select ODBC version 3"_s));
        return false;
    }
    if (!SQL_SUCCEEDED(session->dbc.allocate(session->env.get()))) {
        report(error,
            odbcDiagnostic(
                SQL_HANDLE_ENV, session->env.get(), u"Cannot allocate an ODBC connection handle"_s));
        return false;
    }

    rc = SQLDriverConnectW(session->dbc.get(), nullptr, sqlText(connectionString),
        SQLSMALLINT(connectionString.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        report(error,
            odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
                u"Cannot connect to the database (return code %1)"_s.arg(rc)));
        return false;
    }
    session->enforcesColumnSizes = !isSqlite(session->dbc.get());
    if (!session->enforcesColumnSizes && !hasOption(connectionString, u"StepAPI"_s)) {
        // Unless told otherwise the SQLite driver copies every result whole before the first row;
        // stepping through the rows keeps long lists from taking their size twice in memory.
        const QString stepping = connectionString + u";StepAPI=1"_s;
        SQLDisconnect(session->dbc.get());
        rc = SQLDriverConnectW(session->dbc.get(), nullptr, sqlText(stepping), SQLSMALLINT(stepping.size()),
            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            report(error,
                odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
                    u"Cannot connect to the database (return code %1)"_s.arg(rc)));
            return false;
        }
    }
    m_handles->session = std::move(session);
    return true;
}

bool OdbcConnection::isOpen() const
{
    const auto& session = m_handles->session;
    if (!session)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const std::lock_guard lock(session->mutex);
    // A driver without the attribute gives no answer; the connection then counts as alive.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(session->dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return true;
    return dead != SQL_CD_TRUE;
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
    const auto& session = m_handles->session;
    if (!session) {
        report(error, DbError { 0, u"The database connection is not open"_s });
        return false;
    }
    const std::lock_guard lock(session->mutex);
    StmtHandle statement;
    if (!SQL_SUCCEEDED(statement.allocate(session->dbc.get()))) {
        report(error,
            odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(), u"Cannot allocate a statement handle"_s));
        return false;
    }
    ParamBuffers buffers;
    if (!bindParameters(statement.get(), command.params, buffers, error))
        return false;
    if (!executeStatement(statement.get(), command, error))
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
        report(error, result.error());
    return result;
}
