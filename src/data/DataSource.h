#pragma once

#include "OdbcConnection.h"

#include <QString>
#include <memory>

class LogFile;
class Messenger;

// Owns the one database connection of the process. Every statement asks it for the connection
// just before running; a connection that was closed is reopened at that moment.
class DataSource {
public:
    DataSource(Messenger& messenger, QString appRoot);

    // Stores the connection string and opens the connection. A connection that cannot be opened is
    // reported with the fatal message; the result is then false and the caller ends the process.
    bool Init(const QString& connectionString);

    // The open connection, reopened when there is none or it is not open (closed, gone with a server
    // restart, or given up on). When the attempt fails it is the unopened connection, and the next
    // statement reports the failure.
    OdbcConnection& GetConnection();
    // The same, shared: a transaction keeps the connection it began on, even when another
    // statement replaces it meanwhile.
    std::shared_ptr<OdbcConnection> sharedConnection();

    void CloseConnection();
    // Whether the connection is open now, without opening one.
    bool isConnectionOpen() const;

    QString ConnectionString() const { return m_connectionString; }
    void setConnectionString(const QString& text) { m_connectionString = text; }

    // The text of the fatal message for a connection that cannot be opened.
    static QString connectionFailureText(const DbError& error, const QString& appRoot);

private:
    Messenger& m_messenger;
    QString m_appRoot;
    QString m_connectionString;
    std::shared_ptr<OdbcConnection> m_connection;
};
