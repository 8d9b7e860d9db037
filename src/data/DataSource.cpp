/*
 * Keeps the process's shared connection and its connection string. The connection opens in Init
 * and is reopened lazily by sharedConnection whenever it is absent or closed. The traits of each
 * successful open are kept, so statements can be built without reaching the server. One
 * ListReaders object lives as long as this owner. Its connection string is cleared whenever the
 * main string changes or the connection closes, and listReaders() builds it again from the main
 * string and the driver's options.
 */
#include "DataSource.h"

#include "ListReaders.h"
#include "config/ConnectionString.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"

using namespace Qt::StringLiterals;

DataSource::DataSource(Messenger& messenger, QString appRoot)
    : m_messenger(messenger)
    , m_appRoot(std::move(appRoot))
    , m_readers(std::make_shared<ListReaders>())
{
}

void DataSource::setConnectionString(const QString& text)
{
    m_connectionString = text;
    // An empty string drops the readers built on the old connection string; listReaders() sets a
    // new one when a list is next read.
    m_readers->reset(QString());
}

bool DataSource::Init(const QString& connectionString)
{
    setConnectionString(connectionString);
    // A new object rather than a reopened one: a transaction still holding the old shared pointer
    // keeps its own connection.
    m_connection = std::make_shared<OdbcConnection>();
    DbError error;
    if (m_connection->open(m_connectionString, &error)) {
        // Traits change only on a successful open; after a failure the earlier ones, or the
        // defaults, remain.
        m_traits = m_connection->traits();
        return true;
    }
    m_messenger.critical(AppInfo::AppTitle, connectionFailureText(error, m_appRoot));
    return false;
}

OdbcConnection& DataSource::GetConnection()
{
    return *sharedConnection();
}

std::shared_ptr<OdbcConnection> DataSource::sharedConnection()
{
    if (m_connection && m_connection->isOpen())
        return m_connection;
    // One attempt, bounded by the login timeout; a failure is left for the statement to report.
    m_connection = std::make_shared<OdbcConnection>();
    // No error is taken here: the unopened object is still stored and returned, so the statement
    // run on it reports the failure and the next call tries again.
    if (m_connection->open(m_connectionString))
        m_traits = m_connection->traits();
    return m_connection;
}

bool DataSource::isConnectionOpen() const
{
    return m_connection && m_connection->isOpen();
}

std::shared_ptr<ListReaders> DataSource::listReaders()
{
    // This may open the main connection, since only it can tell the driver's traits.
    const DriverTraits traits = GetConnection().traits();
    // No options means lists share the main connection, and the caller gets null.
    if (traits.listReaderOptions.isEmpty())
        return {};
    QString readerString = m_connectionString;
    // The options are added only when their key is not already in the string. "DSN=x" becomes
    // "DSN=x;" plus the options, while "DSN=x;" gets no second separator.
    if (!ConnectionString::has(readerString, traits.listReaderOptionKey))
        readerString += (readerString.endsWith(u';') ? QString() : u";"_s) + traits.listReaderOptions;
    // A list is read for as long as the server works on it: the user stops it, no time-out does.
    readerString = ConnectionString::without(readerString, { u"QueryTimeout"_s }) + u";QueryTimeout=0"_s;
    // An unchanged string keeps the existing readers; a changed one replaces them.
    if (m_readers->connectionString() != readerString)
        m_readers->reset(readerString);
    return m_readers;
}

void DataSource::CloseConnection()
{
    m_readers->reset(QString());
    if (m_connection)
        m_connection->close();
    // Dropping the pointer makes the next sharedConnection() open a fresh connection.
    m_connection.reset();
}

QString DataSource::connectionFailureText(const DbError& error, const QString& appRoot)
{
    return u"Fatal Error: There was a problem in connecting to the database:"_s + u'\n'
        + QString::number(error.number) + u": "_s + error.description + u'\n' + u"Can not continue to run"_s
        + AppInfo::AppTitle
        + u". Make sure that your database is running and a connection can be made to it. "_s
        + u"If you misconfigured your database connection string, try replacing the configuration file, "
          u"config.xml with config.xml.bak. "_s
        + u"This will revert your configuration to previous configuration. If this does not work, try "
          u"replacing "
          u"config.xml with config.xml.org. "_s
        + u"This will make an attempt to connect to your local SQLite database in application folder ("_s
        + appRoot + u"/database/Tessaly.db ). "_s
        + u"You can then enter proper connection string, test configuration and save changes."_s;
}
