#pragma once

#include "DbTypes.h"
#include "HistoryDatabase.h"
#include "ResultSet.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class DataSource;
struct DriverTraits;
class OdbcConnection;
class LogFile;
class Messenger;
class SchemaMap;

// What every read, write and delete operation shares: the schema names, the connection owner,
// the way to tell the user and the log. Statements are sent only through query(), listQuery(),
// execute() and executeTogether(), on the connection connection() chooses.
class DataAccess : public HistoryDatabase {
public:
    DataAccess(const SchemaMap& schema, DataSource& dataSource, Messenger& messenger, const LogFile& log);
    ~DataAccess() override;
    DataAccess(const DataAccess&) = delete;
    DataAccess& operator=(const DataAccess&) = delete;

    const SchemaMap& schema;
    Messenger& messenger;
    const LogFile& log;

    // Tests watch every statement sent, with its parameters, and the moment a commit is sent.
    std::function<void(const Command&)> onStatement;
    std::function<void()> onCommit;

    // A read; one that finds the connection gone is read once more on a new connection.
    ResultSet query(const Command& command, DbError* error = nullptr);
    // A list's statement, opened where the list is read: on a worker thread, so that a search never
    // waits for the database on the window's thread. Where the database asks for it, the list is
    // read on a connection of its own (DataSource::listReaders), which is given back when the result
    // is freed. The opener may be called once, on any thread; a failure is left to its caller.
    using ListOpen = std::function<ResultSet(DbError* error)>;
    ListOpen listQuery(const Command& command);

    // A change; outside a Transaction it is committed on its own. Never sent twice.
    bool execute(const Command& command, DbError* error = nullptr, qint64* rowsAffected = nullptr);

    // Inside a Transaction: locks the record whose key columns (schema keys of the alias's table)
    // hold the values, so that no other desk changes or deletes it before the commit, without
    // changing the row or firing an update trigger (DriverTraits::RowLock), and tells whether the
    // record is there. False with error filled when a statement failed.
    bool lockRecord(
        QChar alias, const QList<std::pair<QString, Param>>& key, bool* exists, DbError* error = nullptr);

    // Statements without parameters sent together in one round trip, inside a Transaction, each with
    // its own row count; only where the database allows it (sendsStatementsTogether()).
    bool sendsStatementsTogether();
    bool executeTogether(const QStringList& statements, QList<qint64>* rowCounts, DbError* error = nullptr);

    // Statements that stand or fall together: every execute() until commit() is part of one
    // transaction, rolled back when the Transaction goes without a commit.
    class Transaction {
    public:
        explicit Transaction(DataAccess& access);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool isOpen() const { return m_open; }
        const DbError& error() const { return m_error; }
        bool commit(DbError* error = nullptr);

    private:
        DataAccess& m_access;
        std::shared_ptr<OdbcConnection> m_connection; // null when nested in another
        DbError m_error;
        bool m_open = false;
    };

    // A range of whole days on a date column: every value from the first moment of the first day
    // to the last moment of the last, whatever time of day it carries and however the database
    // stores it. Appends "col >= ? AND col < ?" and the two bounds (the day after the last is
    // excluded). An empty last day gives the zero date, so that the range is empty.
    void appendDayRange(
        Command& command, const QString& column, const QDate& firstDay, const QDate& lastDay) const;

    // A name filter: "UPPER(col) LIKE UPPER(?) ESCAPE '!'" with the pattern as its parameter. It
    // matches without regard to case, of non-ASCII letters too, and "%" and "_" stay wildcards
    // while every other character, the backslash included, stands for itself on every database.
    void appendLike(Command& command, const QString& column, const QString& pattern) const;
    // "column holds text anywhere, whatever the case of its letters": the text's '%' and '_' stand
    // for themselves.
    void appendContains(Command& command, const QString& column, const QString& text) const;

    // The most characters a configured text column keeps: its size in the database's catalog,
    // looked up once per table, or MaxText where the catalog gives none (or cannot be read).
    static constexpr int MaxText = 32767;
    int textLimit(QChar alias, const QString& key);
    // For a search: the size where the catalog was read before, else MaxSearchText, without reading
    // the catalog, so that the window never waits on one a locked database keeps it from. A search
    // text past MaxSearchText (of up to four bytes a character) also stays clear of SQLite's limit
    // on a LIKE pattern (50,000 bytes).
    static constexpr int MaxSearchText = 4000;
    int knownTextLimit(QChar alias, const QString& key) const;

    // A text about to be saved into a column, with the name the user knows it by.
    struct TextField {
        QChar alias;
        QString key;
        QString label;
        QString value;
    };
    // Refuses texts longer than their columns keep, showing one message that names each of them;
    // true when all fit. A text is never saved cut.
    bool textsFit(const QList<TextField>& fields, const QString& heading);

    // The next identifier of a table: its largest primary key plus 1, or 1 for an empty table.
    // std::nullopt when the maximum cannot be read.
    std::optional<qint32> nextId(QChar alias, DbError* error = nullptr);

    // Tells the user that something was saved: at once outside a transaction, else once the
    // transaction is committed, and never when it is rolled back.
    void informWhenSaved(const QString& text);

    // Shows a failure as "<first line>\n<number>: <description>" and writes the same to the log.
    void reportFailure(const QString& firstLine, const DbError& error);

    // At start-up and after a reload the first statement shows whether the configured names fit the
    // database: when it fails, the tables and columns the catalog lacks are named with the failure.
    void expectFirstStatement()
    {
        m_firstPending = true;
        m_textSizes.clear(); // the names, or the database, may be others now
    }
    // The list of missing names when the statement that just failed was the first one; else empty.
    QString missingNamesAfterFirstFailure(const DbError& failure);

    // Whether a Transaction is open.
    bool inTransaction() const { return bool(m_transaction); }
    // After a failed statement inside a Transaction: whether the database still holds the
    // transaction open, or ended it by itself (DriverTraits::inTransactionQuery), so that nothing
    // more may run in it. False also when the question cannot be answered.
    bool databaseKeptTransaction();

    // Whether the catalog lists a table of the configured name; std::nullopt (error filled) when the
    // catalog cannot be read, which says nothing of the table.
    std::optional<bool> tableExists(const QString& configuredName, DbError* error = nullptr);

    // "x.column" and "{x} x", as statements write them.
    QString col(QChar alias, const QString& key) const;
    QString bare(QChar alias, const QString& key) const;
    QString table(QChar alias) const;
    QString from(QChar alias) const;

    // HistoryDatabase, for the history of changes.
    ResultSet runQuery(const Command& command, DbError* error) override { return query(command, error); }
    bool runChange(const Command& command, DbError* error) override { return execute(command, error); }
    bool runTransaction(const std::function<bool(DbError*)>& work, DbError* error) override;
    std::optional<bool> hasTable(const QString& configuredName, DbError* error) override
    {
        return tableExists(configuredName, error);
    }
    void addContains(Command& command, const QString& column, const QString& text) const override
    {
        appendContains(command, column, text);
    }
    QString tableName(QChar alias) const override { return table(alias); }
    QString columnName(QChar alias, const QString& key) const override { return bare(alias, key); }

private:
    void sending();
    // The one rule for where a statement goes: the open transaction's connection, alive or not,
    // else the shared one, opened again when it was lost. A list is read there too unless the
    // database wants it read apart (listQuery()).
    std::shared_ptr<OdbcConnection> connection();
    // How the connected database writes what statements build, as known when it was last opened:
    // building a statement never opens a connection.
    DriverTraits traits() const;

    DataSource& m_dataSource;
    std::shared_ptr<OdbcConnection> m_transaction; // the connection of the open transaction
    QStringList m_afterCommit; // what informWhenSaved() keeps until the commit
    QHash<QString, QHash<QString, int>> m_textSizes; // table -> lower-case column -> characters
    bool m_firstPending = true;
    bool m_lastWasFirst = false;
};

// Whether a date's text form counts as no date: empty, blanks, "12:00:00 AM" or the
// "1900-01-01 00:00:00.000" some databases return for an unset column. The text is trimmed.
bool IsEmptyDate(QString& text);
// The same rule for a date-time value: invalid, the zero date (1899-12-30 00:00) or 1900-01-01 00:00.
bool IsEmptyDate(const QDateTime& value);

// A date-time parameter, or a NULL one for an empty date.
Param dateOrNull(const QDateTime& value);

// The LIKE pattern of a filter box: trimmed, every "**" made "*", then every "*" made "%".
QString likePattern(const QString& filterText);
