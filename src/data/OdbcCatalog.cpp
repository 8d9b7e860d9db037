#include "OdbcConnection.h"

#include "OdbcHandle.h"

using namespace Qt::StringLiterals;

static void report(DbError* error, const DbError& value)
{
    if (error)
        *error = value;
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
    report(
        error, odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(), u"Cannot allocate a statement handle"_s));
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
