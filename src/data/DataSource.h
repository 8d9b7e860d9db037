#pragma once

#include "OdbcConnection.h"

#include <QString>
#include <memory>

class ListReaders;
class LogFile;
class Messenger;

// Owns the database connection of the process, on which every statement but a list's runs. Every
// statement asks it for the connection just before running; a connection that was closed is
// reopened at that moment. Used on the window thread, but for the list readers it hands out.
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

    // The connections lists are read on, where the database wants them apart from this one (see
    // DriverTraits::listReaderOptions); null where lists share this connection. Opens this
    // connection first when it is not open, as its traits decide.
    std::shared_ptr<ListReaders> listReaders();

    // How the database connected to writes statements, as its last opened connection told; the
    // defaults before any opened. Never opens one: statements are built without waiting on a server.
    const DriverTraits& traits() const { return m_traits; }

    void CloseConnection();
    // Whether the connection is open now, without opening one.
    bool isConnectionOpen() const;

    QString ConnectionString() const { return m_connectionString; }
    void setConnectionString(const QString& text);

    // The text of the fatal message for a connection that cannot be opened.
    static QString connectionFailureText(const DbError& error, const QString& appRoot);

private:
    Messenger& m_messenger;
    QString m_appRoot;
    QString m_connectionString;
    std::shared_ptr<OdbcConnection> m_connection;
    std::shared_ptr<ListReaders> m_readers;
    DriverTraits m_traits;
};
