/*
 * Lists a connection's tables, the columns of a table, and its indexes through the ODBC catalog
 * functions. Each public method clears its result and builds a lambda that fills rows from one
 * catalog call on a statement of its own. catalogCall runs that lambda through runOnSession, which
 * bounds the wait, and copies the rows out only when the call succeeded in time. catalogText reads
 * the character cells as wide text into a growable buffer. A call that fails, or a connection that
 * is not open, leaves the result empty with the error reported.
 */
#include "OdbcConnection.h"

#include "OdbcHandle.h"

#include <functional>

using namespace Qt::StringLiterals;

static void report(DbError* error, const DbError& value)
{
    if (error)
        *error = value;
}

// The text of a character column of a catalog result; empty for NULL.
static QString catalogText(SQLHSTMT statement, SQLUSMALLINT column)
{
    // 256 wide characters cover most catalog names in one read.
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
    // The count is capped at the buffer less its last unit and kept from going negative, so a
    // misreported length cannot read past the buffer.
    const qsizetype units
        = qMin<qsizetype>(qsizetype(length) / qsizetype(sizeof(SQLWCHAR)), qsizetype(buffer.size()) - 1);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), qMax<qsizetype>(units, 0));
}

// Runs a catalog call on its own statement, bounded like any statement; false, reported, when the
// connection is not open or the call fails. The call may go on after a wait was given up, so it
// fills a list of its own, which is handed over only when the call came back in time.
template <typename Row>
static bool catalogCall(const std::shared_ptr<OdbcSession>& session, const DbError& notOpen,
    std::function<bool(SQLHSTMT, QList<Row>&, DbError&)> call, QList<Row>* result, DbError* error)
{
    // With no session there is nothing to run on; the caller's not-open error says why, including
    // a failed reconnect.
    if (!session) {
        report(error, notOpen);
        return false;
    }
    // The rows live in shared storage captured by the lambda, so a call that ends after the wait
    // was given up writes into a list that is still alive, never into result.
    auto rows = std::make_shared<QList<Row>>();
    const bool ok = runOnSession(
        session,
        [session, call = std::move(call), rows](DbError& failure) {
            StmtHandle statement;
            if (!SQL_SUCCEEDED(statement.allocate(session->dbc.get()))) {
                failure = odbcDiagnostic(
                    SQL_HANDLE_DBC, session->dbc.get(), u"Cannot allocate a statement handle"_s);
                return false;
            }
            return call(statement.get(), *rows, failure);
        },
        error);
    // result is written only on success, so it stays empty after a failure or a wait given up.
    if (ok)
        *result = *rows;
    return ok;
}

bool OdbcConnection::tables(QList<CatalogTable>* result, DbError* error)
{
    // Cleared before the call, so a failure leaves no rows from an earlier listing.
    result->clear();
    std::function<bool(SQLHSTMT, QList<CatalogTable>&, DbError&)> call = [](SQLHSTMT statement,
                                                                             QList<CatalogTable>& rows,
                                                                             DbError& failure) {
        // Only tables and views are listed, not system tables or synonyms.
        QString types = u"TABLE,VIEW"_s;
        SQLRETURN rc = SQLTablesW(
            statement, nullptr, 0, nullptr, 0, nullptr, 0, sqlText(types), SQLSMALLINT(types.size()));
        // The loop ends when the call or a fetch fails; a normal end leaves rc at SQL_NO_DATA, so
        // any other value is an error from the call or the fetch.
        while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = SQLFetch(statement)))
            rows.append({ catalogText(statement, 1), catalogText(statement, 2), catalogText(statement, 3) });
        if (rc != SQL_NO_DATA) {
            failure = odbcDiagnostic(SQL_HANDLE_STMT, statement, u"The tables could not be listed"_s);
            return false;
        }
        return true;
    };
    return catalogCall(m_handles->session, notOpenError(), std::move(call), result, error);
}

bool OdbcConnection::columns(const CatalogTable& table, QList<CatalogColumn>* result, DbError* error)
{
    result->clear();
    std::function<bool(SQLHSTMT, QList<CatalogColumn>&, DbError&)> call
        = [table](SQLHSTMT statement, QList<CatalogColumn>& rows, DbError& failure) {
              QString catalog = table.catalog, schema = table.schema, name = table.name;
              // The names are patterns to the driver ('_' matches any character), so rows of look-alike
              // tables are dropped below by comparing the names each row carries.
              SQLRETURN rc = SQLColumnsW(statement, catalog.isEmpty() ? nullptr : sqlText(catalog),
                  SQLSMALLINT(catalog.size()), schema.isEmpty() ? nullptr : sqlText(schema),
                  SQLSMALLINT(schema.size()), sqlText(name), SQLSMALLINT(name.size()), nullptr, 0);
              while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = SQLFetch(statement))) {
                  const QString rowSchema = catalogText(statement, 2);
                  const QString rowTable = catalogText(statement, 3);
                  // When the table has no schema, rows are matched by name alone.
                  if (rowTable != table.name || (!table.schema.isEmpty() && rowSchema != table.schema))
                      continue;
                  CatalogColumn column;
                  column.name = catalogText(statement, 4);
                  SQLSMALLINT type = 0;
                  SQLLEN indicator = 0;
                  // Column 5 is the column's SQL data type.
                  SQLGetData(statement, 5, SQL_C_SSHORT, &type, sizeof(type), &indicator);
                  const bool text = type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR
                      || type == SQL_WCHAR || type == SQL_WVARCHAR || type == SQL_WLONGVARCHAR;
                  SQLINTEGER size = 0;
                  // Column 7, the column size, is read only for character types; for other types,
                  // or a NULL size, textSize keeps its default.
                  if (text
                      && SQL_SUCCEEDED(SQLGetData(statement, 7, SQL_C_SLONG, &size, sizeof(size), &indicator))
                      && indicator != SQL_NULL_DATA)
                      column.textSize = size;
                  rows.append(column);
              }
              if (rc != SQL_NO_DATA) {
                  failure = odbcDiagnostic(SQL_HANDLE_STMT, statement, u"The columns could not be listed"_s);
                  return false;
              }
              return true;
          };
    return catalogCall(m_handles->session, notOpenError(), std::move(call), result, error);
}

bool OdbcConnection::indexes(const CatalogTable& table, QList<CatalogIndex>* result, DbError* error)
{
    result->clear();
    std::function<bool(SQLHSTMT, QList<CatalogIndex>&, DbError&)> call
        = [table](SQLHSTMT statement, QList<CatalogIndex>& rows, DbError& failure) {
              QString catalog = table.catalog, schema = table.schema, name = table.name;
              // SQL_INDEX_ALL lists non-unique indexes as well as unique ones; SQL_QUICK lets the
              // driver skip computing table statistics.
              SQLRETURN rc = SQLStatisticsW(statement, catalog.isEmpty() ? nullptr : sqlText(catalog),
                  SQLSMALLINT(catalog.size()), schema.isEmpty() ? nullptr : sqlText(schema),
                  SQLSMALLINT(schema.size()), sqlText(name), SQLSMALLINT(name.size()), SQL_INDEX_ALL,
                  SQL_QUICK);
              // One row per column of each index, in the index's column order.
              while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = SQLFetch(statement))) {
                  SQLSMALLINT type = 0;
                  SQLLEN indicator = 0;
                  SQLGetData(statement, 7, SQL_C_SSHORT, &type, sizeof(type), &indicator);
                  const QString index = catalogText(statement, 6);
                  // A SQL_TABLE_STAT row describes the table itself rather than an index, and a
                  // row with no index name belongs to no index.
                  if (type == SQL_TABLE_STAT || index.isEmpty())
                      continue;
                  // Consecutive rows of one index are gathered into one entry: rows (ix_a, id),
                  // (ix_a, name), (ix_b, id) give ix_a with [id, name] and ix_b with [id].
                  if (rows.isEmpty() || rows.constLast().name != index)
                      rows.append({ index, {} });
                  rows.last().columns.append(catalogText(statement, 9));
              }
              if (rc != SQL_NO_DATA) {
                  failure = odbcDiagnostic(SQL_HANDLE_STMT, statement, u"The indexes could not be listed"_s);
                  return false;
              }
              return true;
          };
    return catalogCall(m_handles->session, notOpenError(), std::move(call), result, error);
}
