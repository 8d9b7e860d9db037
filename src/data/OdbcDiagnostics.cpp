#include "OdbcHandle.h"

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

DbError describeLockWait(const OdbcSession& session, const DbError& error)
{
    // The SQLite driver's words for a lock that another connection held past the busy timeout
    // (SQLITE_BUSY, SQLITE_LOCKED).
    const bool lockWait = error.number == 5 || error.number == 6
        || error.description.contains(u"database is locked"_s, Qt::CaseInsensitive)
        || error.description.contains(u"database table is locked"_s, Qt::CaseInsensitive);
    if (!session.traits.waitsThroughBusyTimeout || !lockWait)
        return error;
    return DbError { error.number,
        u"The database is busy: another program holds a lock on it. Please try again later. ("_s
            + error.description + u')',
        true };
}
