// The floor a list fill is measured against: a minimal ODBC program, no Qt and nothing of the
// program's, that runs one SELECT and reads every row with block fetch, each column bound as the
// program binds it (whole numbers as 64-bit integers, dates and times as timestamps, everything
// else as UTF-16 text, or as UTF-8 on SQLite, whose driver holds it so), and throws the values away.
//
//   bench_odbc_reader CONNECTION_STRING SELECT
//
// Prints the rows read to standard output; exits non-zero, with the driver's message on standard
// error, when the statement fails.

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr SQLULEN BlockRows = 1000; // divides the cursor fetch the program sets (10,000)
constexpr SQLULEN MaxTextUnits = 4096;

struct Bound {
    SQLSMALLINT cType;
    SQLLEN elementBytes;
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

int failWith(SQLSMALLINT handleType, SQLHANDLE handle, const char* what)
{
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof message, &length);
    std::fprintf(
        stderr, "%s: [%s] %s\n", what, reinterpret_cast<char*>(state), reinterpret_cast<char*>(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONNECTION_STRING SELECT\n", argv[0]);
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(argv[1]), SQL_NTS, nullptr,
            0, nullptr, SQL_DRIVER_NOPROMPT)))
        return failWith(SQL_HANDLE_DBC, dbc, "connect");
    char dbms[64] = {};
    SQLGetInfo(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, nullptr);
    const bool utf8Text = std::strncmp(dbms, "SQLite", 6) == 0;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(argv[2]), SQL_NTS)))
        return failWith(SQL_HANDLE_STMT, stmt, "execute");

    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(stmt, &columnCount);
    std::vector<Bound> columns(static_cast<size_t>(columnCount));
    SQLULEN fetched = 0;
    SQLSetStmtAttr(
        stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(BlockRows), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(
            stmt, SQLUSMALLINT(i + 1), name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        Bound& column = columns[size_t(i)];
        switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            column.cType = SQL_C_SBIGINT;
            column.elementBytes = sizeof(SQLBIGINT);
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            column.cType = SQL_C_TYPE_TIMESTAMP;
            column.elementBytes = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        default: {
            const SQLULEN units = size == 0 || size >= MaxTextUnits ? MaxTextUnits : size + 1;
            column.cType = utf8Text ? SQL_C_CHAR : SQL_C_WCHAR;
            column.elementBytes = SQLLEN(utf8Text ? units * 4 : units * sizeof(SQLWCHAR));
            break;
        }
        }
        column.data.resize(size_t(column.elementBytes) * BlockRows);
        column.indicators.resize(BlockRows);
        if (!SQL_SUCCEEDED(SQLBindCol(stmt, SQLUSMALLINT(i + 1), column.cType, column.data.data(),
                column.elementBytes, column.indicators.data())))
            return failWith(SQL_HANDLE_STMT, stmt, "bind");
    }

    unsigned long long rows = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt)))
        rows += fetched;
    if (rc != SQL_NO_DATA)
        return failWith(SQL_HANDLE_STMT, stmt, "fetch");
    std::printf("%llu\n", rows);

    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
