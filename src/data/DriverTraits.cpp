/*
 * Fills DriverTraits from the name the driver reports for its database: a name starting with
 * SQLite or PostgreSQL turns on that database's traits, and any other name keeps the struct's
 * defaults; it also builds the case-folded expression that searches compare.
 */
#include "DriverTraits.h"

#include "SqliteFunctions.h"

using namespace Qt::StringLiterals;

DriverTraits DriverTraits::forDbms(const QString& dbmsName)
{
    DriverTraits traits;
    // Both tests run, each matching a prefix without regard to case, so a name that starts with
    // neither keeps, for example, the SELECT ... FOR UPDATE row lock and cancelling from another
    // thread.
    if (dbmsName.startsWith(u"SQLite"_s, Qt::CaseInsensitive)) {
        traits.valuesMayOutgrowColumns = true;
        traits.datesCompareAsText = true;
        traits.textAsUtf8 = true;
        traits.inlinesParameters = true;
        traits.waitsThroughBusyTimeout = true;
        traits.rowLock = RowLock::DatabaseWriteLock;
        traits.databaseIsAFile = true;
        traits.cancelsFromAnotherThread = false;
        traits.inTransactionQuery = QString::fromLatin1(SqliteFunctions::InTransactionQuery);
    }
    if (dbmsName.startsWith(u"PostgreSQL"_s, Qt::CaseInsensitive)) {
        traits.statementTimeoutPerSession = true;
        traits.sendsStatementsTogether = true;
        traits.listReaderOptions = u"UseDeclareFetch=1;Fetch=10000"_s;
        traits.listReaderOptionKey = u"UseDeclareFetch"_s;
        traits.indexDefinitionsQuery
            = u"SELECT indexdef FROM pg_indexes WHERE schemaname = ? AND tablename = ?"_s;
        traits.cursorFetchRowsKey = u"Fetch"_s;
        traits.defaultCursorFetchRows = 100;
        traits.wholeResultPlan = u"SET cursor_tuple_fraction = 1"_s;
        traits.firstRowsPlan = u"RESET cursor_tuple_fraction"_s;
    }
    return traits;
}

QString DriverTraits::caseFolded(const QString& expression) const
{
    // Example: expression k with no collation gives UPPER(k); with collation c it gives UPPER(k
    // COLLATE "c").
    const QString collate = caseCollation.isEmpty() ? QString() : u" COLLATE \""_s + caseCollation + u'"';
    return u"UPPER("_s + expression + collate + u')';
}
