#include "OdbcConnection.h"

#include "OdbcHandle.h"
#include "SqliteFunctions.h"
#include "SqliteThreading.h"
#include "config/ConnectionString.h"
#include "core/Background.h"
#include "core/BusyIndicator.h"
#include "core/NumericLocale.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <future>
#include <sys/stat.h>
#include <thread>

#include <algorithm>

using namespace Qt::StringLiterals;

static void report(DbError* error, const DbError& value)
{
    if (error)
        *error = value;
}

// The database file's device and inode, to tell the file opened from one put in its place.
static bool fileIdentity(const QString& path, quint64* device, quint64* inode)
{
    struct stat now { };
    if (::stat(QFile::encodeName(path).constData(), &now) != 0)
        return false;
    *device = quint64(now.st_dev);
    *inode = quint64(now.st_ino);
    return true;
}

// Whether the session's database file is still the one it opened. A file deleted while the program
// runs would go on being read from the open handle without a word, and one put in its place would
// never be read: either ends the session, so that the next statement opens the file that is there
// now or says that there is none.
static bool databaseFileStillThere(OdbcSession& session, DbError* error)
{
    if (session.databaseFile.isEmpty())
        return true;
    quint64 device = 0;
    quint64 inode = 0;
    const bool there = fileIdentity(session.databaseFile, &device, &inode);
    if (there && device == session.fileDevice && inode == session.fileInode)
        return true;
    session.dead = true;
    const QString path = QDir::toNativeSeparators(session.databaseFile);
    report(error,
        there ? DbError { 0,
            u"The database file %1 was replaced while the program was running; the statement was not run."_s
                .arg(path),
            false, true }
              : DbError { 0,
                  u"The database file %1 no longer exists: it was deleted or moved while the program was running."_s
                      .arg(path) });
    return false;
}

OdbcConnection::OdbcConnection()
    : m_handles(std::make_unique<Handles>())
{
}

OdbcConnection::~OdbcConnection() = default;

static QString infoText(SQLHDBC connection, SQLUSMALLINT type)
{
    SQLWCHAR text[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, type, text, sizeof(text), &length)))
        return {};
    const qsizetype units = std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, 127);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), units);
}

static QString dbmsName(SQLHDBC connection)
{
    return infoText(connection, SQL_DBMS_NAME);
}

namespace {

// Bounds of the waits on the database, in seconds unless said otherwise; a connection string
// may set its own (README, "Waiting on the database").
constexpr int DefaultLoginTimeout = 30;
constexpr int DefaultQueryTimeout = 30;
constexpr int DefaultSqliteBusyTimeoutMs = 3000;
// Our own keys: read here and removed before the driver sees the string.
const QString LoginTimeoutKey = u"LoginTimeout"_s;
const QString QueryTimeoutKey = u"QueryTimeout"_s;

bool namesSqliteDriver(const QString& connectionString)
{
    return ConnectionString::value(connectionString, u"Driver"_s).contains(u"sqlite"_s, Qt::CaseInsensitive);
}

bool namesPostgresDriver(const QString& connectionString)
{
    return ConnectionString::value(connectionString, u"Driver"_s)
        .contains(u"postgres"_s, Qt::CaseInsensitive);
}

// A whole number the connection string gives (seconds, rows), or fallback.
int wholeNumberOption(const QString& connectionString, const QString& key, int fallback)
{
    bool ok = false;
    const int value = ConnectionString::value(connectionString, key).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

SQLRETURN driverConnect(SQLHDBC dbc, const QString& connectionString, bool utf8)
{
    if (utf8) {
        // The SQLite driver takes only narrow strings and opens the file by the bytes it gets,
        // which must be UTF-8; the driver manager's own conversion would not give them.
        QByteArray bytes = connectionString.toUtf8();
        return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(bytes.data()),
            SQLSMALLINT(bytes.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    return SQLDriverConnectW(dbc, nullptr, sqlText(connectionString), SQLSMALLINT(connectionString.size()),
        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

} // namespace

namespace {

// Connects as the connection string says, with the program's own options added; fills error and
// gives no session on failure. Runs on whichever thread calls it.
std::shared_ptr<OdbcSession> connectSession(const QString& givenConnectionString, DbError* error)
{
    const auto failed = [&](const DbError& value) {
        report(error, value);
        return std::shared_ptr<OdbcSession>();
    };
    auto session = std::make_shared<OdbcSession>();

    const int loginTimeout = wholeNumberOption(givenConnectionString, LoginTimeoutKey, DefaultLoginTimeout);
    const int queryTimeout = wholeNumberOption(givenConnectionString, QueryTimeoutKey, DefaultQueryTimeout);
    QString connectionString = givenConnectionString;
    if (ConnectionString::has(connectionString, LoginTimeoutKey)
        || ConnectionString::has(connectionString, QueryTimeoutKey))
        connectionString = ConnectionString::without(connectionString, { LoginTimeoutKey, QueryTimeoutKey });
    const bool sqliteDriver = namesSqliteDriver(connectionString);
    SqliteThreading::preferMultiThread(); // a data source name may lead to SQLite too
    SqliteFunctions::install();
    if (sqliteDriver && !ConnectionString::has(connectionString, u"Timeout"_s))
        connectionString += u";Timeout="_s + QString::number(DefaultSqliteBusyTimeoutMs);
    const QString libpqOptions = ConnectionString::value(connectionString, u"pqopt"_s);
    if (namesPostgresDriver(connectionString) && !ConnectionString::has(connectionString, u"pqopt"_s)) {
        // Finds a server that has gone away (host down, network cut) while a statement waits.
        connectionString
            += u";pqopt={keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3}"_s;
    }
    if (namesPostgresDriver(connectionString)) {
        // One round trip per statement: the driver writes the parameters in itself instead of
        // preparing and freeing a plan each time, and a failed statement rolls back its whole
        // transaction (every transaction of the program stands or falls whole) instead of the
        // driver wrapping each statement in a savepoint.
        if (!ConnectionString::has(connectionString, u"UseServerSidePrepare"_s))
            connectionString += u";UseServerSidePrepare=0"_s;
        if (!ConnectionString::has(connectionString, u"Protocol"_s))
            connectionString += u";Protocol=7.4-1"_s;
    }

    if (!SQL_SUCCEEDED(session->env.allocate(SQL_NULL_HANDLE)))
        return failed(
            DbError { 0, u"Cannot allocate an ODBC environment (is the ODBC driver manager installed?)"_s });
    SQLRETURN rc = SQLSetEnvAttr(
        session->env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(rc))
        return failed(odbcDiagnostic(SQL_HANDLE_ENV, session->env.get(), u"Cannot select ODBC version 3"_s));
    if (!SQL_SUCCEEDED(session->dbc.allocate(session->env.get())))
        return failed(odbcDiagnostic(
            SQL_HANDLE_ENV, session->env.get(), u"Cannot allocate an ODBC connection handle"_s));
    // psqlODBC turns this into libpq's connect_timeout, and refuses both at once.
    if (!libpqOptions.contains(u"connect_timeout"_s))
        SQLSetConnectAttr(session->dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);

    rc = driverConnect(session->dbc.get(), connectionString, sqliteDriver);
    if (!SQL_SUCCEEDED(rc))
        return failed(odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
            u"Cannot connect to the database (return code %1)"_s.arg(rc)));
    const QString dbms = dbmsName(session->dbc.get());
    session->traits = DriverTraits::forDbms(dbms);
    if (session->traits.inlinesParameters && !ConnectionString::has(connectionString, u"StepAPI"_s)) {
        // Unless told otherwise the SQLite driver copies every result whole before the first row;
        // stepping through the rows keeps long lists from taking their size twice in memory.
        const QString stepping = connectionString + u";StepAPI=1"_s;
        SQLDisconnect(session->dbc.get());
        rc = driverConnect(session->dbc.get(), stepping, sqliteDriver);
        if (!SQL_SUCCEEDED(rc))
            return failed(odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(),
                u"Cannot connect to the database (return code %1)"_s.arg(rc)));
    }
    const QString server = ConnectionString::value(connectionString, u"Server"_s);
    if (!server.isEmpty()) {
        const QString port = ConnectionString::value(connectionString, u"Port"_s);
        session->serverName = port.isEmpty() ? server : server + u':' + port;
    }
    if (session->traits.databaseIsAFile) {
        // The Database value is a path, or a "file:" URI (ConnectionString::sqliteDatabaseValue).
        QString file = ConnectionString::value(connectionString, u"Database"_s);
        if (file.startsWith(u"file:"_s, Qt::CaseInsensitive))
            file = QUrl(file).toLocalFile();
        if (!file.isEmpty() && fileIdentity(file, &session->fileDevice, &session->fileInode))
            session->databaseFile = file;
    }
    if (!session->traits.cursorFetchRowsKey.isEmpty()
        && ConnectionString::value(connectionString, session->traits.listReaderOptionKey).trimmed() == u"1"_s)
        session->cursorFetchRows = wholeNumberOption(
            connectionString, session->traits.cursorFetchRowsKey, session->traits.defaultCursorFetchRows);
    // SQLite waits for a lock through its busy timeout; elsewhere a statement is bounded here.
    session->queryTimeout = session->traits.waitsThroughBusyTimeout ? 0 : queryTimeout;
    StmtHandle statement;
    if (session->traits.statementTimeoutPerSession) {
        // Once for the session, instead of the driver's SET before and after every statement.
        if (!runStatement(session, statement,
                Command(u"SET statement_timeout = "_s + QString::number(session->queryTimeout * 1000)), {},
                error))
            return {};
    }
    if (dbms.startsWith(u"PostgreSQL"_s, Qt::CaseInsensitive)) {
        // A server in the C locale upper-cases ASCII letters only; its ICU collation, where it has
        // one, upper-cases them all.
        ResultSet icu = openResultSet(
            session, Command(u"SELECT collname FROM pg_collation WHERE collname = 'und-x-icu'"_s));
        if (icu.next())
            session->traits.caseCollation = u"und-x-icu"_s;
    }
    return session;
}

} // namespace

bool OdbcConnection::open(const QString& givenConnectionString, DbError* error)
{
    // The drivers convert numbers through the C library's locale, which must be the "C" one.
    NumericLocale::pin();
    close();
    m_handles->openError = DbError {};
    DbError failure;
    std::shared_ptr<OdbcSession> session;
    if (!BusyIndicator::onWindowThread()) {
        session = connectSession(givenConnectionString, &failure);
    } else {
        // The window keeps answering while the connection is made, and the user may stop waiting;
        // one attempt, bounded by the login timeout.
        auto outcome = std::make_shared<std::pair<std::shared_ptr<OdbcSession>, DbError>>();
        auto task = std::make_shared<std::packaged_task<void()>>([outcome, givenConnectionString] {
            outcome->first = connectSession(givenConnectionString, &outcome->second);
        });
        std::shared_future<void> done = task->get_future().share();
        Background::detach([task] { (*task)(); });
        const int seconds
            = wholeNumberOption(givenConnectionString, LoginTimeoutKey, DefaultLoginTimeout) + 5;
        switch (BusyIndicator::wait(done, std::chrono::seconds(seconds))) {
        case BusyIndicator::WaitEnd::Ready:
            session = outcome->first;
            failure = outcome->second;
            break;
        case BusyIndicator::WaitEnd::Cancelled:
            failure = DbError { 0, u"The wait for a connection to the database was cancelled."_s, true };
            break;
        case BusyIndicator::WaitEnd::TimedOut:
            failure = DbError { 0,
                u"The database does not answer: no connection could be made in %1 seconds."_s.arg(seconds),
                true };
            break;
        }
    }
    if (!session) {
        m_handles->openError = failure;
        report(error, failure);
        return false;
    }
    m_handles->session = std::move(session);
    return true;
}

bool OdbcConnection::isOpen() const
{
    const auto& session = m_handles->session;
    if (!session || session->abandoned || session->dead)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const std::lock_guard lock(session->mutex);
    // A driver without the attribute gives no answer; the connection then counts as alive.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(session->dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return true;
    return dead != SQL_CD_TRUE;
}

DriverTraits OdbcConnection::traits() const
{
    return m_handles->session ? m_handles->session->traits : DriverTraits();
}

void OdbcConnection::close()
{
    // Results still being read hold the session; it is disconnected when the last of them ends.
    m_handles->session.reset();
}

bool OdbcConnection::execute(const Command& command, DbError* error, qint64* rowsAffected)
{
    if (rowsAffected)
        *rowsAffected = 0;
    const auto session = m_handles->session;
    if (!session) {
        report(error, notOpenError());
        return false;
    }
    if (!databaseFileStillThere(*session, error))
        return false;
    // A change outside an explicit transaction is one of its own, so that it is either done and
    // committed or not done at all, even when the wait for it was given up.
    StatementOptions options;
    options.ownTransaction = !session->inTransaction;
    StmtHandle statement;
    return runStatement(session, statement, command, options, error, rowsAffected);
}

bool OdbcConnection::executeTogether(const QStringList& statements, QList<qint64>* rowCounts, DbError* error)
{
    rowCounts->clear();
    const auto session = m_handles->session;
    if (!session) {
        report(error, notOpenError());
        return false;
    }
    const QString text = statements.join(u";\n"_s);
    auto counts = std::make_shared<QList<qint64>>();
    const bool ran = runOnSession(
        session,
        [session, text, counts](DbError& failure) {
            StmtHandle statement;
            if (!SQL_SUCCEEDED(statement.allocate(session->dbc.get()))) {
                failure = odbcDiagnostic(
                    SQL_HANDLE_DBC, session->dbc.get(), u"Cannot allocate a statement handle"_s);
                return false;
            }
            // One result per statement: its row count, SQL_NO_DATA standing for none changed.
            SQLRETURN rc = SQLExecDirectW(statement.get(), sqlText(text), SQLINTEGER(text.size()));
            while (true) {
                if (rc == SQL_NO_DATA) {
                    counts->append(0);
                } else if (SQL_SUCCEEDED(rc)) {
                    SQLLEN count = 0;
                    SQLRowCount(statement.get(), &count);
                    counts->append(count > 0 ? count : 0);
                } else {
                    failure = odbcDiagnostic(SQL_HANDLE_STMT, statement.get(),
                        u"The statements failed (return code %1)"_s.arg(rc));
                    return false;
                }
                rc = SQLMoreResults(statement.get());
                if (rc == SQL_NO_DATA)
                    return true;
            }
        },
        error);
    if (!ran)
        return false;
    if (counts->size() != statements.size()) {
        report(error,
            DbError { 0,
                u"The database gave %1 results for %2 statements sent together."_s.arg(counts->size())
                    .arg(statements.size()) });
        return false;
    }
    *rowCounts = *counts;
    return true;
}

bool OdbcConnection::beginTransaction(DbError* error)
{
    const auto session = m_handles->session;
    if (!session) {
        report(error, notOpenError());
        return false;
    }
    const std::lock_guard lock(session->mutex);
    if (session->inTransaction)
        return true;
    if (!databaseFileStillThere(*session, error))
        return false;
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(session->dbc.get(), SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0))) {
        report(error, odbcDiagnostic(SQL_HANDLE_DBC, session->dbc.get(), u"Cannot start a transaction"_s));
        return false;
    }
    session->inTransaction = true;
    return true;
}

bool OdbcConnection::endTransaction(bool commit, DbError* error)
{
    const auto session = m_handles->session;
    if (!session || !session->inTransaction) {
        if (commit)
            report(error, notOpenError());
        return !commit;
    }
    DbError failure;
    bool ok = !session->abandoned && !session->dead && ::endTransaction(session, commit, &failure);
    if (!ok && commit && failure.description.isEmpty())
        failure = DbError { 0, u"The connection to the database was lost: the change was not saved."_s, false,
            true };
    // A commit that failed (a full disk) may leave the transaction open; switching autocommit on
    // would commit it, so it is rolled back first and nothing of it is kept.
    if (!ok && commit && !session->abandoned && !session->dead) {
        DbError ignored;
        ::endTransaction(session, false, &ignored);
    }
    if (!session->abandoned) {
        const std::lock_guard lock(session->mutex);
        SQLSetConnectAttr(session->dbc.get(), SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
    }
    session->inTransaction = false;
    if (!ok)
        report(error, failure);
    return ok;
}

bool OdbcConnection::inTransaction() const
{
    return m_handles->session && m_handles->session->inTransaction;
}

ResultSet OdbcConnection::query(const Command& command, DbError* error)
{
    if (m_handles->session && !databaseFileStillThere(*m_handles->session, error))
        return ResultSet();
    ResultSet result = openResultSet(m_handles->session, command);
    if (!result.isOpen())
        report(error, m_handles->session ? result.error() : notOpenError());
    return result;
}

DbError OdbcConnection::notOpenError() const
{
    // A reconnect that failed says why, in the driver's words.
    if (!m_handles->openError.description.isEmpty())
        return m_handles->openError;
    return DbError { 0, u"The database connection is not open"_s };
}

OdbcConnection::Description OdbcConnection::describe()
{
    Description description;
    const std::shared_ptr<OdbcSession> session = m_handles->session;
    if (!session || !isOpen())
        return description;
    std::lock_guard<std::recursive_mutex> lock(session->mutex);
    const SQLHDBC dbc = session->dbc.get();
    description.driver = (infoText(dbc, SQL_DRIVER_NAME) + u' ' + infoText(dbc, SQL_DRIVER_VER)).trimmed();
    description.server = (infoText(dbc, SQL_DBMS_NAME) + u' ' + infoText(dbc, SQL_DBMS_VER)).trimmed();
    return description;
}

QString OdbcConnection::driverManager()
{
    EnvHandle env;
    DbcHandle dbc;
    if (!SQL_SUCCEEDED(env.allocate(SQL_NULL_HANDLE))
        || !SQL_SUCCEEDED(SQLSetEnvAttr(
            env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_OV_ODBC3)), 0))
        || !SQL_SUCCEEDED(dbc.allocate(env.get())))
        return u"unknown"_s;
    // "03.52.0002.0003": the ODBC version, then the driver manager's major and minor version.
    const QStringList parts = infoText(dbc.get(), SQL_DM_VER).split(u'.');
    if (parts.size() < 4)
        return u"unknown"_s;
    return u"unixODBC %1.%2 (ODBC %3.%4)"_s.arg(parts[2].toInt())
        .arg(parts[3].toInt())
        .arg(parts[0].toInt())
        .arg(parts[1], 2, u'0');
}
