/*
 * Turns the first diagnostic record an ODBC handle holds into a DbError, and tells from its
 * SQLSTATE and wording whether the connection is gone. odbcDiagnostic reads the record into a
 * buffer, grows the buffer and reads again when the message was cut short, then fills the number,
 * state and description and asks isConnectionLost for the connectionLost flag. describeLockWait
 * works on such an error afterwards: for a session whose traits wait through a busy timeout, it
 * rewords a SQLite lock error as a busy message and keeps the number.
 */
#include "OdbcHandle.h"

using namespace Qt::StringLiterals;

bool isConnectionLost(const QString& sqlState, const QString& text)
{
    // Class 08 is the standard's; 57P01 to 57P03 are PostgreSQL's for a server shutting down or
    // restarting. psqlODBC does not always give those states, so its words count too.
    if (sqlState.startsWith(u"08"_s) || sqlState == u"57P01" || sqlState == u"57P02" || sqlState == u"57P03")
        return true;
    for (const QString& words : { u"connection is down"_s, u"connection lost"_s,
             u"server closed the connection"_s, u"no connection to the server"_s,
             u"could not send data to server"_s, u"terminating connection"_s, u"connection has been lost"_s })
        if (text.contains(words, Qt::CaseInsensitive))
            return true;
    return false;
}

DbError odbcDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    DbError error;
    error.description = fallback;
    if (handle == SQL_NULL_HANDLE)
        return error;

    // Five SQLSTATE characters and the terminator the driver writes after them.
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT textLength = 0;
    std::vector<SQLWCHAR> message(512);
    SQLRETURN rc = SQLGetDiagRecW(
        handleType, handle, 1, state, &native, message.data(), SQLSMALLINT(message.size()), &textLength);
    // SQL_SUCCESS_WITH_INFO with a length at least the buffer's means the text was truncated:
    // textLength counts characters without the terminator, so the buffer grows to textLength + 1
    // and the record is read again.
    if (rc == SQL_SUCCESS_WITH_INFO && textLength >= SQLSMALLINT(message.size())) {
        message.resize(size_t(textLength) + 1);
        rc = SQLGetDiagRecW(
            handleType, handle, 1, state, &native, message.data(), SQLSMALLINT(message.size()), &textLength);
    }
    if (!SQL_SUCCEEDED(rc))
        return error;

    const QString sqlState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
    // The reported length is clamped to the buffer, less its terminator, and to zero, so a driver
    // that reports a wrong length cannot make fromUtf16 read past the message.
    const qsizetype length = qMin<qsizetype>(textLength, qsizetype(message.size()) - 1);
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()), qMax<qsizetype>(length, 0))
              .trimmed();
    error.number = int(native);
    error.sqlState = sqlState;
    error.connectionLost = isConnectionLost(sqlState, text);
    // The state is put in front in brackets unless the driver's text already holds it, so it
    // appears once; with no text the fallback stands in for it.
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
    // Any error other than a lock wait, or any session whose driver does not wait through a busy
    // timeout, comes back unchanged.
    if (!session.traits.waitsThroughBusyTimeout || !lockWait)
        return error;
    return DbError { error.number,
        u"The database is busy: another program holds a lock on it. Please try again later. ("_s
            + error.description + u')',
        true };
}
