#pragma once

#include "DbTypes.h"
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

    // Runs a statement that returns no rows. rowsAffected receives the count when given.
    bool execute(const Command& command, DbError* error = nullptr, qint64* rowsAffected = nullptr);

    // Runs a statement that returns rows. The result is forward-only and read-only; on failure it
    // is not open and error is filled.
    ResultSet query(const Command& command, DbError* error = nullptr);

private:
    DbError notOpenError() const;
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};
