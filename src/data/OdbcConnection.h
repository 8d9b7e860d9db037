#pragma once

#include "DbTypes.h"
#include "DriverTraits.h"
#include "ResultSet.h"

#include <memory>

// One ODBC connection with its own environment handle, both freed by the owner.
class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Connects with SQLDriverConnect, without prompting. On failure fills error and returns false.
    bool open(const QString& connectionString, DbError* error = nullptr);
    // Whether the connection is open and not known to be dead.
    bool isOpen() const;
    void close();
    // What the program must know of the database behind the connection (a closed one has none).
    DriverTraits traits() const;

    // Runs a statement that returns no rows. rowsAffected receives the count when given. Outside an
    // explicit transaction the statement is a transaction of its own.
    bool execute(const Command& command, DbError* error = nullptr, qint64* rowsAffected = nullptr);

    // Statements without parameters sent together in one round trip, inside an explicit
    // transaction, each with its own row count in rowCounts (in order). False when any of them
    // failed (the transaction must then be rolled back) or the driver did not give every count.
    bool executeTogether(const QStringList& statements, QList<qint64>* rowCounts, DbError* error = nullptr);

    // An explicit transaction: every statement until endTransaction() is part of it. A statement
    // given up on rolls it back; a commit that cannot be done leaves nothing of it.
    bool beginTransaction(DbError* error = nullptr);
    bool endTransaction(bool commit, DbError* error = nullptr);
    bool inTransaction() const;

    // Runs a statement that returns rows. The result is forward-only and read-only; on failure it
    // is not open and error is filled.
    ResultSet query(const Command& command, DbError* error = nullptr);

    // A table or view as the driver's catalog (SQLTables) lists it.
    struct CatalogTable {
        QString catalog;
        QString schema;
        QString name;
    };
    // Every table and view of the database. False on failure, with error filled.
    bool tables(QList<CatalogTable>* result, DbError* error = nullptr);
    // A column as the catalog lists it: its name and, for a text column, the most characters it
    // keeps (0 when it is no text column or the catalog gives no size).
    struct CatalogColumn {
        QString name;
        int textSize = 0;
    };
    // The columns of one listed table (SQLColumns). False on failure, with error filled.
    bool columns(const CatalogTable& table, QList<CatalogColumn>* result, DbError* error = nullptr);

    // An index of a listed table (SQLStatistics): its name and its columns in order.
    struct CatalogIndex {
        QString name;
        QStringList columns;
    };
    // The indexes of one listed table. False on failure, with error filled.
    bool indexes(const CatalogTable& table, QList<CatalogIndex>* result, DbError* error = nullptr);

    // What support asks about the connection (SQLGetInfo): the driver's file and version, and the
    // database server's name and version. Empty when the connection is not open.
    struct Description {
        QString driver;
        QString server;
    };
    Description describe();
    // The ODBC driver manager and the ODBC version it speaks, which need no connection.
    static QString driverManager();

private:
    DbError notOpenError() const;
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};
