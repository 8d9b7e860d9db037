/*
 * Sends statements and builds their SQL text from the schema's table aliases. Statements go on the
 * data source's shared connection, or on the transaction's connection while a Transaction is open;
 * Transaction begins in its constructor, rolls back in its destructor unless committed, and leaves
 * nested ones to the outer one. query, execute, listQuery and executeTogether each call sending()
 * first, then pass the statement to onStatement, so that the first statement's failure can be
 * checked against the catalog. LIKE and day-range terms are filled as the connection's driver
 * traits need, and text column sizes are read from the catalog once per table and kept.
 */
#include "DataAccess.h"

#include "DataSource.h"
#include "ListReaders.h"
#include "SchemaCheck.h"
#include "SqlNames.h"
#include "config/SchemaMap.h"
#include "core/AppInfo.h"
#include "core/BusyIndicator.h"
#include "core/LogFile.h"
#include "core/Messenger.h"

#include <QLocale>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

DataAccess::DataAccess(
    const SchemaMap& schema_, DataSource& dataSource, Messenger& messenger_, const LogFile& log_)
    : schema(schema_)
    , messenger(messenger_)
    , log(log_)
    , m_dataSource(dataSource)
{
}

DataAccess::~DataAccess() = default;

// While a transaction is open every statement goes on its connection, so that it becomes part of
// that transaction.
std::shared_ptr<OdbcConnection> DataAccess::connection()
{
    return m_transaction ? m_transaction : m_dataSource.sharedConnection();
}

// The traits of the same connection that connection() would pick.
DriverTraits DataAccess::traits() const
{
    return m_transaction ? m_transaction->traits() : m_dataSource.traits();
}

// std::nullopt with error filled when the catalog cannot be listed; otherwise whether SchemaCheck
// finds the configured name among the listed tables.
std::optional<bool> DataAccess::tableExists(const QString& configuredName, DbError* error)
{
    QList<OdbcConnection::CatalogTable> listed;
    const BusyIndicator::Scope waiting;
    // Inside a transaction the catalog is read on its connection, which holds what it made.
    if (!connection()->tables(&listed, error))
        return std::nullopt;
    return !SchemaCheck::find(listed, configuredName).isEmpty();
}

// Records whether the statement now being sent is the pending first one, and clears the pending
// mark, so that at most one statement counts as first.
void DataAccess::sending()
{
    m_lastWasFirst = m_firstPending;
    m_firstPending = false;
}

// A report of the names the catalog lacks, made only when the statement that failed was the first
// one; the mark is cleared, so one failure is checked at most once. Empty when the catalog cannot
// be read.
QString DataAccess::missingNamesAfterFirstFailure(const DbError& failure)
{
    if (!m_lastWasFirst)
        return {};
    m_lastWasFirst = false;
    // A wait given up is no sign of a missing name, and the catalog would only wait again.
    if (failure.gaveUpWaiting)
        return {};
    QStringList lines;
    if (!SchemaCheck::missingNames(*connection(), SchemaCheck::tablesOf(schema), &lines))
        return {};
    return SchemaCheck::report(lines);
}

// error is filled only when no result opened. Outside a transaction a lost connection is tried
// once more through connection().
ResultSet DataAccess::query(const Command& command, DbError* error)
{
    sending();
    if (onStatement)
        onStatement(command);
    const BusyIndicator::Scope waiting;
    DbError failure;
    ResultSet result = connection()->query(command, &failure);
    // A read that found the connection gone (a server restart) is read once more on a new one;
    // inside a transaction never, as what it held is gone with it.
    if (!result.isOpen() && failure.connectionLost && !m_transaction)
        result = connection()->query(command, &failure);
    if (!result.isOpen() && error)
        *error = failure;
    return result;
}

// Returns a reader to run later rather than a result. Without list readers it keeps the connection
// of this moment alive through the captured shared pointer. With them, each run takes a reader,
// tries once more on a lost connection, and fills error only when nothing opened.
DataAccess::ListOpen DataAccess::listQuery(const Command& command)
{
    sending();
    if (onStatement)
        onStatement(command);
    std::shared_ptr<ListReaders> readers = m_dataSource.listReaders();
    if (!readers) {
        // The one connection: the list's reads take turns with the window's statements on its lock.
        return [shared = connection(), command](DbError* error) { return shared->query(command, error); };
    }
    return [readers, command](DbError* error) {
        std::shared_ptr<OdbcConnection> reader = readers->take(error);
        if (!reader)
            return ResultSet();
        DbError failure;
        ResultSet result = reader->query(command, &failure);
        // The reader kept from the last search may have lost its server (a restart): once more on a
        // new one.
        if (!result.isOpen() && failure.connectionLost) {
            reader = readers->take(error);
            if (!reader)
                return ResultSet();
            result = reader->query(command, &failure);
        }
        if (!result.isOpen() && error)
            *error = failure;
        // The result keeps the reader for as long as it stays open.
        result.holdWhileOpen(std::move(reader));
        return result;
    };
}

// Unlike query, a failed change is never sent again; a lost connection adds a sentence telling the
// user that the change was not saved.
bool DataAccess::execute(const Command& command, DbError* error, qint64* rowsAffected)
{
    sending();
    if (onStatement)
        onStatement(command);
    const BusyIndicator::Scope waiting;
    DbError failure;
    const bool ok = connection()->execute(command, &failure, rowsAffected);
    // A connection given up on goes at once, so that the server ends its session (and rolls back
    // what it still held) as soon as the driver lets go of it.
    if (!ok && failure.gaveUpWaiting && !m_transaction && !m_dataSource.isConnectionOpen())
        m_dataSource.CloseConnection();
    // A change is never sent twice: the user is told that it did not happen.
    if (!ok && failure.connectionLost)
        failure.description += u" The connection to the database was lost, and the change was not saved."_s;
    if (!ok && error)
        *error = failure;
    return ok;
}

// Locks one record by its key columns and sets exists to whether it was found. An empty key sends
// nothing and returns true with exists false. For key {("primary-key", 17)} the read is "SELECT
// <column> FROM <table> WHERE <column> = ?" with 17 bound. " FOR UPDATE" is added unless the
// driver locks the whole database through a write, in which case a no-op update runs first.
bool DataAccess::lockRecord(
    QChar alias, const QList<std::pair<QString, Param>>& key, bool* exists, DbError* error)
{
    *exists = false;
    if (key.isEmpty())
        return true;
    Command read;
    QStringList terms;
    for (const auto& [column, value] : key) {
        terms << bare(alias, column) + u" = ?"_s;
        read << value;
    }
    const QString first = bare(alias, key.constFirst().first);
    read.text = u"SELECT "_s + first + u" FROM "_s + table(alias) + u" WHERE "_s + terms.join(u" AND "_s);
    if (traits().rowLock == DriverTraits::RowLock::DatabaseWriteLock) {
        // The write lock of the whole database, taken by an update that matches no row.
        const Command lock(
            u"UPDATE "_s + table(alias) + u" SET "_s + first + u" = "_s + first + u" WHERE 1 = 0"_s);
        if (!execute(lock, error))
            return false;
    } else {
        read.text += u" FOR UPDATE"_s;
    }
    DbError failure;
    ResultSet row = query(read, &failure);
    if (!row.isOpen()) {
        if (error)
            *error = failure;
        return false;
    }
    *exists = row.next();
    // No row and a failed result is a read error, not a missing record.
    if (!*exists && row.failed()) {
        if (error)
            *error = row.error();
        return false;
    }
    return true;
}

// False when no transaction is open. True when the driver offers no probe statement, which leaves
// nothing to ask. Otherwise the probe's first column must read 1.
bool DataAccess::databaseKeptTransaction()
{
    if (!m_transaction)
        return false;
    const QString probe = m_transaction->traits().inTransactionQuery;
    if (probe.isEmpty())
        return true;
    ResultSet answer = m_transaction->query(Command(probe));
    return answer.next() && answer.value(0).toLongLong() == 1;
}

bool DataAccess::sendsStatementsTogether()
{
    return traits().sendsStatementsTogether;
}

// onStatement sees each statement on its own. Outside a transaction the call is refused with error
// number 0, since the statements are sent only on the transaction's connection.
bool DataAccess::executeTogether(const QStringList& statements, QList<qint64>* rowCounts, DbError* error)
{
    sending();
    if (onStatement) {
        for (const QString& statement : statements)
            onStatement(Command(statement));
    }
    if (!m_transaction) {
        if (error)
            *error = DbError { 0, u"Statements are sent together only inside a transaction."_s };
        return false;
    }
    const BusyIndicator::Scope waiting;
    DbError failure;
    const bool ok = m_transaction->executeTogether(statements, rowCounts, &failure);
    if (!ok && failure.connectionLost)
        failure.description += u" The connection to the database was lost, and the change was not saved."_s;
    if (!ok && error)
        *error = failure;
    return ok;
}

// Nested: m_connection stays null and m_open false, so commit() returns true and the destructor
// does nothing. Otherwise the transaction begins on the shared connection, which becomes the
// access's transaction only if beginning succeeded.
DataAccess::Transaction::Transaction(DataAccess& access)
    : m_access(access)
{
    if (m_access.m_transaction)
        return; // nested: part of the one already open
    m_connection = m_access.m_dataSource.sharedConnection();
    m_open = m_connection->beginTransaction(&m_error);
    if (m_open)
        m_access.m_transaction = m_connection;
}

// Still open means commit() never ran: rolls back, detaches the connection and drops the texts
// queued by informWhenSaved.
DataAccess::Transaction::~Transaction()
{
    if (!m_open)
        return;
    m_connection->endTransaction(false);
    m_access.m_transaction.reset();
    m_access.m_afterCommit.clear();
}

// The access is detached before the transaction ends, so onCommit and any later statement go on
// the shared connection outside it. The queued texts are taken first and shown only after a
// successful commit; on failure they are dropped, and because m_open is already false the
// destructor does not roll back.
bool DataAccess::Transaction::commit(DbError* error)
{
    if (!m_connection)
        return true; // nested: the outer one commits
    if (!m_open) {
        if (error)
            *error = m_error;
        return false;
    }
    m_open = false;
    m_access.m_transaction.reset();
    const QStringList saved = std::exchange(m_access.m_afterCommit, {});
    if (m_access.onCommit)
        m_access.onCommit();
    if (!m_connection->endTransaction(true, error))
        return false;
    for (const QString& text : saved)
        m_access.messenger.inform(AppInfo::AppTitle, text);
    return true;
}

// Nested, work runs inside the outer transaction and the inner commit always succeeds. If an outer
// transaction cannot begin, work never runs. If work returns false, nothing is committed and the
// destructor rolls back. error is filled only when not done.
bool DataAccess::runTransaction(const std::function<bool(DbError*)>& work, DbError* error)
{
    const bool nested = inTransaction();
    Transaction transaction(*this);
    DbError failure;
    bool done = false;
    if (!nested && !transaction.isOpen())
        failure = transaction.error();
    else
        done = work(&failure) && transaction.commit(&failure);
    if (!done && error)
        *error = failure;
    return done;
}

// Inside a transaction the text waits for commit() and is lost on rollback; outside one it is
// shown at once.
void DataAccess::informWhenSaved(const QString& text)
{
    if (m_transaction)
        m_afterCommit << text;
    else
        messenger.inform(AppInfo::AppTitle, text);
}

// Appends a half-open range with no joining word: days 2026-03-01 to 2026-03-04 give column >=
// 2026-03-01 AND column < 2026-03-05, so every time on the last day is included. An invalid last
// day puts the end at 1899-12-30.
void DataAccess::appendDayRange(
    Command& command, const QString& column, const QDate& firstDay, const QDate& lastDay) const
{
    const QDate end = lastDay.isValid() ? lastDay.addDays(1) : QDate(1899, 12, 30);
    command.text += column + u" >= ? AND "_s + column + u" < ?"_s;
    // A text comparison must see bare days: "2026-03-04" sorts before every stored form of that
    // day ("2026-03-04", "2026-03-04 00:00:00", "2026-03-04T09:00") and after the day before.
    if (traits().datesCompareAsText)
        command << Param::Text(firstDay.toString(Qt::ISODate)) << Param::Text(end.toString(Qt::ISODate));
    else
        command << Param::DateTime(QDateTime(firstDay, QTime(0, 0)))
                << Param::DateTime(QDateTime(end, QTime(0, 0)));
}

// The pattern is used as given, so % and _ keep their wildcard meaning; only the escape character
// is doubled. Column and parameter both go through caseFolded, so they are compared in the same
// form.
void DataAccess::appendLike(Command& command, const QString& column, const QString& pattern) const
{
    // An explicit escape character takes the backslash's special meaning away where the database
    // gives it one; the escape character itself is doubled so that it too stands for itself.
    command.text
        += traits().caseFolded(column) + u" LIKE "_s + traits().caseFolded(u"?"_s) + u" ESCAPE '!'"_s;
    command << Param::Text(QString(pattern).replace(u'!', u"!!"_s));
}

// Escapes !, % and _ so that the text matches literally anywhere: "50%_a" becomes "%50!%!_a%".
void DataAccess::appendContains(Command& command, const QString& column, const QString& text) const
{
    QString escaped;
    for (QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    command.text
        += traits().caseFolded(column) + u" LIKE "_s + traits().caseFolded(u"?"_s) + u" ESCAPE '!'"_s;
    command << Param::Text(u'%' + escaped + u'%');
}

// MAX of the key plus one. An empty table, or a NULL maximum, gives 1. A failed read gives
// std::nullopt with error filled, and so does a missing row that carries an error.
std::optional<qint32> DataAccess::nextId(QChar alias, DbError* error)
{
    ResultSet max = query(
        Command(u"SELECT MAX("_s + bare(alias, u"primary-key"_s) + u") FROM "_s + table(alias)), error);
    if (!max.isOpen())
        return std::nullopt;
    if (!max.next()) {
        if (max.error().number != 0 || !max.error().description.isEmpty()) {
            if (error)
                *error = max.error();
            return std::nullopt;
        }
        return 1;
    }
    if (max.isNull(0))
        return 1;
    return qint32(max.value(0).toLongLong() + 1);
}

// Never reads the catalog: it uses only the sizes textLimit cached, and gives MaxSearchText when
// the table is not cached or the column's size is unknown (0). The column is the last part of its
// possibly qualified name, lowercased, to match the cached keys.
int DataAccess::knownTextLimit(QChar alias, const QString& key) const
{
    const QString table = schema.table(alias);
    const auto sizes = m_textSizes.constFind(table);
    if (sizes == m_textSizes.constEnd())
        return MaxSearchText;
    const QList<SqlNames::Part> parts = SqlNames::split(schema.column(alias, key));
    const QString column = parts.isEmpty() ? QString() : parts.constLast().text.toLower();
    const int size = sizes->value(column, 0);
    return size > 0 ? qMin(size, MaxSearchText) : MaxSearchText;
}

// The first call for a table reads the catalog and caches its sizes, an empty map too, so that a
// failed read is not repeated. The sizes come from every table SchemaCheck matches, and a later
// match overwrites an earlier one. The result is capped at MaxText.
int DataAccess::textLimit(QChar alias, const QString& key)
{
    const QString table = schema.table(alias);
    if (!m_textSizes.contains(table)) {
        QHash<QString, int> sizes;
        const std::shared_ptr<OdbcConnection> catalog = connection();
        QList<OdbcConnection::CatalogTable> listed;
        if (catalog->tables(&listed)) {
            for (const OdbcConnection::CatalogTable& found : SchemaCheck::find(listed, table)) {
                QList<OdbcConnection::CatalogColumn> columns;
                if (!catalog->columns(found, &columns))
                    continue;
                for (const OdbcConnection::CatalogColumn& column : std::as_const(columns))
                    sizes.insert(column.name.toLower(), column.textSize);
            }
        }
        m_textSizes.insert(table, sizes);
    }
    const QList<SqlNames::Part> parts = SqlNames::split(schema.column(alias, key));
    const QString column = parts.isEmpty() ? QString() : parts.constLast().text.toLower();
    const int size = m_textSizes.value(table).value(column, 0);
    return size > 0 ? qMin(size, MaxText) : MaxText;
}

// Collects every field that is too long into one message under heading, for example "Name: 300
// characters, where the database keeps at most 255." It returns false after showing the message.
bool DataAccess::textsFit(const QList<TextField>& fields, const QString& heading)
{
    QStringList lines;
    for (const TextField& field : fields) {
        const int limit = textLimit(field.alias, field.key);
        if (field.value.size() > limit)
            lines << u"%1: %2 characters, where the database keeps at most %3."_s.arg(
                field.label, QLocale().toString(field.value.size()), QLocale().toString(limit));
    }
    if (lines.isEmpty())
        return true;
    messenger.critical(AppInfo::AppTitle, heading + u'\n' + lines.join(u'\n'));
    return false;
}

// Shows and logs the same text: the first line, then "number: description".
void DataAccess::reportFailure(const QString& firstLine, const DbError& error)
{
    const QString text = firstLine + u'\n' + QString::number(error.number) + u": "_s + error.description;
    messenger.critical(AppInfo::AppTitle, text);
    log.LogEntry(text);
}

// Alias-qualified column, as "k.<column>"; bare() gives the column alone and from() gives "<table>
// k".
QString DataAccess::col(QChar alias, const QString& key) const
{
    return QString(alias) + u'.' + schema.column(alias, key);
}

QString DataAccess::bare(QChar alias, const QString& key) const
{
    return schema.column(alias, key);
}

QString DataAccess::table(QChar alias) const
{
    return schema.table(alias);
}

QString DataAccess::from(QChar alias) const
{
    return schema.table(alias) + u' ' + alias;
}

// Trims text in place, so the caller keeps the trimmed form, and treats an empty text or either of
// two fixed texts as no date.
bool IsEmptyDate(QString& text)
{
    text = text.trimmed();
    return text.isEmpty() || text == u"12:00:00 AM" || text == u"1900-01-01 00:00:00.000";
}

// An invalid value, or either of two fixed date-times, counts as no date.
bool IsEmptyDate(const QDateTime& value)
{
    if (!value.isValid())
        return true;
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    static const QDateTime unset(QDate(1900, 1, 1), QTime(0, 0));
    return value == zero || value == unset;
}

// Dates that IsEmptyDate treats as none are bound as NULL.
Param dateOrNull(const QDateTime& value)
{
    return IsEmptyDate(value) ? Param::Null() : Param::DateTime(value);
}

// Turns a user's * wildcards into %: "ab**c*" becomes "ab*c*" and then "ab%c%".
QString likePattern(const QString& filterText)
{
    QString pattern = filterText.trimmed();
    return pattern.replace(u"**"_s, u"*"_s).replace(u'*', u'%');
}
