#pragma once

#include <QString>

// What the program must know of the database behind a connection, one named trait per behaviour,
// filled once when the connection opens. Each place that behaves differently for a database reads
// the trait it means, never the database's name.
struct DriverTraits {
    // Values can be longer than their column's declared size (SQLite): a block whose text outgrew
    // its buffers is read again with larger ones, which takes a scrollable cursor.
    bool valuesMayOutgrowColumns = false;
    // Dates are kept as text and compared as text (SQLite): a day range is bound as bare days, so
    // that every stored form of a day ("YYYY-MM-DD", "... HH:MM:SS", "...THH:MM") falls in it.
    bool datesCompareAsText = false;
    // Text is read as the UTF-8 the database keeps (SQLite), sparing a conversion per cell.
    bool textAsUtf8 = false;
    // The driver copies a whole parameterised result before its first row but steps through one
    // without parameters (SQLite with StepAPI): parameters are written in as literals (SqlLiterals).
    bool inlinesParameters = false;
    // A lock held by another program is waited for through the driver's busy timeout and reported
    // as "database is busy" (SQLite); elsewhere the query timeout bounds every statement.
    bool waitsThroughBusyTimeout = false;
    // The time bound of a statement is set once for the session (PostgreSQL's statement_timeout),
    // so that the driver does not send it before and after every statement.
    bool statementTimeoutPerSession = false;
    // Statements without parameters can be sent together in one round trip, each with its own row
    // count (PostgreSQL): a bulk change sends a batch's statements so.
    bool sendsStatementsTogether = false;
    // A list is read on a connection of its own, opened with these options added unless the
    // connection string sets them (PostgreSQL: a cursor fetched in bounded blocks, where the driver
    // would copy the whole result before its first row). Empty: lists share the one connection
    // (SQLite, where a second connection would wait on the first one's locks).
    QString listReaderOptions;
    // The option whose presence in the connection string means the user chose the fetch mode.
    QString listReaderOptionKey;
    // With that option on ("1"), the option that sets how many rows each cursor fetch brings, and
    // the driver's number when it is not given: a result's blocks are made to divide it, so that
    // every fetch is one full round trip.
    QString cursorFetchRowsKey;
    int defaultCursorFetchRows = 0;
    // Around a cursor's statement that matches few rows (Command::fewRows): the setting that plans
    // it for its whole result, and the statement that restores the plan for first rows. PostgreSQL
    // plans a cursor to bring its first tenth soon, which for a search of a million rows matching a
    // handful is a walk of them all in their order, several times slower than the plain query.
    QString wholeResultPlan;
    QString firstRowsPlan;
    // The collation under which UPPER changes every letter, not ASCII alone, where the database's
    // own may not (PostgreSQL in the C locale); empty when none is needed or none is there.
    QString caseCollation;

    // The database may end a transaction by itself when a statement fails (SQLite on a full disk or
    // an I/O error); whether it did is asked with this statement, whose one value is 1 inside a
    // transaction. Empty: a failed statement leaves the transaction open until it is rolled back.
    QString inTransactionQuery;
    // The database is one file named in the connection string (SQLite): a file deleted or replaced
    // while the program runs is noticed at the next statement instead of being read on unseen.
    bool databaseIsAFile = false;
    // A running statement is stopped by SQLCancel from another thread. SQLite's driver must not be
    // called while it runs a statement on another thread: its statements stop themselves, through
    // SQLite's progress check of the work's stop flag (StatementCancel).
    bool cancelsFromAnotherThread = true;
    // How a save takes the lock on a record before it compares and writes it, without changing the
    // row or firing an update trigger: SELECT ... FOR UPDATE locks the row itself; SQLite, which
    // locks the whole database, takes the transaction's write lock with an update that matches no row.
    enum class RowLock { SelectForUpdate, DatabaseWriteLock };
    RowLock rowLock = RowLock::SelectForUpdate;

    // The query that lists the definitions of one table's indexes, given the table's schema and
    // name (PostgreSQL's pg_indexes): there a trigram index (pg_trgm) serves the Find box's search
    // for a text anywhere, and its absence is advised. Empty where no index serves that search.
    QString indexDefinitionsQuery;

    // A column as searches compare it without regard to case: UPPER, under caseCollation when there
    // is one. A trigram index must be made on exactly this expression to serve the search.
    QString caseFolded(const QString& expression) const;

    // The traits of a database management system by the name the driver gives it (SQL_DBMS_NAME).
    static DriverTraits forDbms(const QString& dbmsName);
};
