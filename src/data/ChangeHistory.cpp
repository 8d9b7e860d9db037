/*
 * Keeps a history of changes in a database table. It creates the table and its indexes, and tells
 * whether recording is on from the table's newest History row. It writes each change as rows
 * stamped with a time, a batch id, the users and the host. refresh(), turnOn() and turnOff() set
 * the state that record() checks before inserting, and insert() groups entries that share a kind
 * and a table into multi-row statements. listCommand() builds the filtered, newest-first query for
 * viewing, and a failure to read the table is shown to the user once, until the history is
 * readable or turned on again.
 */
#include "ChangeHistory.h"

#include "HistoryDatabase.h"
#include "SqlNames.h"
#include "config/SchemaMap.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "core/Messenger.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// These are the texts written into the record-table column; HistoryTable marks the rows that turn
// recording on and off, and refresh() reads those rows.
const QString ChangeHistory::LicenseKeyTable = u"License Key"_s;
const QString ChangeHistory::OrderTable = u"Order"_s;
const QString ChangeHistory::LicenseFrameTable = u"License Frame"_s;
const QString ChangeHistory::ParameterSetTable = u"License Parameter Set"_s;
const QString ChangeHistory::PasswordTable = u"License Password"_s;
const QString ChangeHistory::ProductTable = u"Product"_s;
const QString ChangeHistory::UserTable = u"User"_s;
const QString ChangeHistory::HistoryTable = u"History"_s;
// Written as the new value, with an empty old value, in place of a secret field's real values.
const QString ChangeHistory::PasswordChanged = u"(changed)"_s;

namespace {

// Passed as the first argument to every tableName() and columnName() lookup in this file, so the
// table and all its columns are named from the same entry.
constexpr QChar H = u'z';

// The columns in the order every insert writes them.
const QStringList& columnKeys()
{
    // insert() binds its seven shared values to the first seven keys and its four per-row values
    // to the last four. refresh() reads index 5, change-kind (0 change-time, 1 batch-id, 2
    // desktop-user, 3 os-user, 4 host, 5 change-kind).
    static const QStringList keys { u"change-time"_s, u"batch-id"_s, u"desktop-user"_s, u"os-user"_s,
        u"host"_s, u"change-kind"_s, u"record-table"_s, u"record-key"_s, u"field-name"_s, u"old-value"_s,
        u"new-value"_s };
    return keys;
}

// Rows per insert: one statement carries many rows, within every driver's limit of parameters.
constexpr int RowsPerInsert = 250;

} // namespace

ChangeHistory::ChangeHistory(
    HistoryDatabase& database, Messenger& messenger, const LogFile& log, const Clock& clock)
    : m_database(database)
    , m_messenger(messenger)
    , m_log(log)
    , m_clock(clock)
{
}

// These texts are stored in the change-kind column and compared by refresh(), so a changed
// HistoryOn text would no longer match the rows already written. A value outside the enum gives an
// empty text.
QString ChangeHistory::kindText(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Edit:
        return u"Edit"_s;
    case ChangeKind::StatusChange:
        return u"Status change"_s;
    case ChangeKind::Undo:
        return u"Undo"_s;
    case ChangeKind::Delete:
        return u"Delete"_s;
    case ChangeKind::Add:
        return u"Add"_s;
    case ChangeKind::Association:
        return u"Association"_s;
    case ChangeKind::HistoryOn:
        return u"History on"_s;
    case ChangeKind::HistoryOff:
        return u"History off"_s;
    }
    return {};
}

// The License Key's dates, as its editor names them.
const QStringList ChangeHistory::DateFields { u"Date DSN Obtained"_s, u"Date Key Generated"_s,
    u"Date Key Updated"_s, u"License Start Date"_s, u"License End Date"_s };

// Returns an empty text for an invalid time; otherwise the date and the clock time as the
// QDateTime holds them, to the second.
QString ChangeHistory::dateValue(const QDateTime& at)
{
    if (!at.isValid())
        return {};
    // Written from its parts, so that neither a locale nor a time zone enters the text.
    const QDate day = at.date();
    const QTime time = at.time();
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", day.year(), day.month(), day.day(),
        time.hour(), time.minute(), time.second());
    // Milliseconds are added only when non-zero: 250 ms gives ".250", and 0 ms gives no fraction,
    // which readDateValue() accepts either way.
    if (time.msec() != 0)
        text += QString::asprintf(".%03d", time.msec());
    return text;
}

// Reads back only the exact form dateValue() writes; any other text gives an invalid QDateTime.
QDateTime ChangeHistory::readDateValue(const QString& value)
{
    static const QRegularExpression form(
        u"^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{3}))?$"_s);
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return {};
    const auto part = [&match](int index) { return match.captured(index).toInt(); };
    const QDate day(part(1), part(2), part(3));
    // Without a fraction, group 7 is not captured and the time gets 0 ms.
    const QTime time(part(4), part(5), part(6), match.hasCaptured(7) ? part(7) : 0);
    // The pattern checks only the number of digits, so a month of 13 or an hour of 25 is rejected
    // here.
    if (!day.isValid() || !time.isValid())
        return {};
    // The result carries no zone, so QDateTime's default of local time applies.
    return QDateTime(day, time);
}

bool ChangeHistory::isDateField(const QString& field)
{
    return DateFields.contains(field);
}

QList<ChangeKind> ChangeHistory::recordedKinds()
{
    return { ChangeKind::Edit, ChangeKind::StatusChange, ChangeKind::Undo, ChangeKind::Delete,
        ChangeKind::Add, ChangeKind::Association, ChangeKind::HistoryOn, ChangeKind::HistoryOff };
}

// Case-insensitive: "License Password" keeps no value, while "Password Hint" does, since hints are
// shown.
bool ChangeHistory::keepsNoValue(const QString& field)
{
    return field.contains(u"Password"_s, Qt::CaseInsensitive)
        && !field.contains(u"Hint"_s, Qt::CaseInsensitive);
}

QString ChangeHistory::osUser()
{
    // The account the program runs under, as the system knows it; the environment may not say
    // (a service, a shell started without a login).
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name && *account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return user;
}

QString ChangeHistory::hostName()
{
    return QSysInfo::machineHostName();
}

// Gives a UUID without braces, 36 characters, which fits the VARCHAR(40) batch-id column.
QString ChangeHistory::newBatchId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList ChangeHistory::createStatements() const
{
    const HistoryDatabase& x = m_database;
    const QString table = x.tableName(H);
    // The index names stand beside the table, in its schema: the name's last part only.
    const QList<SqlNames::Part> parts = SqlNames::split(table);
    // A qualified table name gives its last part only, so the index names become "<name>_record"
    // and "<name>_time". An empty split falls back to change_history.
    const QString base = parts.isEmpty() ? u"change_history"_s : parts.last().text;
    const auto c = [&](const QString& key) { return x.columnName(H, key); };
    // Types both databases take alike; the values are of any length.
    return {
        u"CREATE TABLE "_s + table + u" ("_s + c(u"change-time"_s) + u" TIMESTAMP NOT NULL, "_s
            + c(u"batch-id"_s) + u" VARCHAR(40) NOT NULL, "_s + c(u"desktop-user"_s) + u" VARCHAR(255), "_s
            + c(u"os-user"_s) + u" VARCHAR(255), "_s + c(u"host"_s) + u" VARCHAR(255), "_s
            + c(u"change-kind"_s) + u" VARCHAR(40) NOT NULL, "_s + c(u"record-table"_s)
            + u" VARCHAR(100) NOT NULL, "_s + c(u"record-key"_s) + u" TEXT NOT NULL, "_s + c(u"field-name"_s)
            + u" VARCHAR(255), "_s + c(u"old-value"_s) + u" TEXT, "_s + c(u"new-value"_s) + u" TEXT)"_s,
        u"CREATE INDEX "_s + base + u"_record ON "_s + table + u" ("_s + c(u"record-table"_s) + u", "_s
            + c(u"record-key"_s) + u", "_s + c(u"change-time"_s) + u')',
        u"CREATE INDEX "_s + base + u"_time ON "_s + table + u" ("_s + c(u"change-time"_s) + u')',
    };
}

Command ChangeHistory::listCommand(const HistoryFilter& filter) const
{
    const HistoryDatabase& x = m_database;
    QStringList columns;
    for (const QString& key :
        { u"change-time"_s, u"desktop-user"_s, u"os-user"_s, u"host"_s, u"change-kind"_s, u"record-table"_s,
            u"record-key"_s, u"field-name"_s, u"old-value"_s, u"new-value"_s })
        columns << x.columnName(H, key);
    // The columns are listed here without batch-id; each filter value below adds its term and its
    // parameter in the same order, so the placeholders and parameters stay aligned.
    Command command(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + x.tableName(H));
    QStringList terms;
    const auto equals = [&](const QString& key, const QString& value) {
        // An empty filter value adds no term, so an empty filter lists every row.
        if (value.isEmpty())
            return;
        terms << x.columnName(H, key) + u" = ?"_s;
        command << Param::Text(value);
    };
    equals(u"record-table"_s, filter.table);
    equals(u"record-key"_s, filter.record);
    equals(u"desktop-user"_s, filter.user);
    equals(u"change-kind"_s, filter.kind);
    // Entries are stamped in UTC; the days asked for are the user's own.
    const QString time = x.columnName(H, u"change-time"_s);
    if (filter.from.isValid()) {
        terms << time + u" >= ?"_s;
        // The from day starts at local midnight, converted to UTC.
        command << Param::DateTime(QDateTime(filter.from, QTime(0, 0)).toUTC());
    }
    if (filter.to.isValid()) {
        terms << time + u" < ?"_s;
        // The to day is included whole: the bound is the next day's local midnight, exclusive, so
        // from equal to to covers one local day.
        command << Param::DateTime(QDateTime(filter.to.addDays(1), QTime(0, 0)).toUTC());
    }
    const QString text = filter.text.trimmed();
    if (!text.isEmpty()) {
        const auto contains = [&](const QStringList& keys) {
            QStringList any;
            for (const QString& key : keys) {
                Command part;
                // Each column's condition text is gathered into an OR group, and its parameters
                // are appended in the same order.
                m_database.addContains(part, x.columnName(H, key), text);
                any << part.text;
                command.params += part.params;
            }
            return u'(' + any.join(u" OR "_s) + u')';
        };
        QString term = contains({ u"record-key"_s, u"field-name"_s });
        QString values = contains({ u"old-value"_s, u"new-value"_s });
        // A value that is not shown must not be found either: a search would tell what it holds.
        if (filter.hidePasswords)
            values += u" AND NOT (UPPER("_s + x.columnName(H, u"field-name"_s)
                + u") LIKE '%PASSWORD%' OR UPPER("_s + x.columnName(H, u"record-table"_s)
                + u") LIKE '%PASSWORD%')"_s;
        terms << u'(' + term + u" OR ("_s + values + u"))"_s;
    }
    if (!terms.isEmpty())
        command.text += u" WHERE "_s + terms.join(u" AND "_s);
    command.text += u" ORDER BY "_s + time + u" DESC"_s;
    return command;
}

std::optional<bool> ChangeHistory::tableExists(DbError* error)
{
    // An empty optional means the catalog could not answer, and error says why.
    return m_database.hasTable(m_database.tableName(H), error);
}

void ChangeHistory::reportOnce(const QString& text, const DbError& error)
{
    // Only the first failure is shown and logged; refresh() and turnOn() clear the flag once the
    // history works again.
    if (m_reported)
        return;
    m_reported = true;
    QString full = text;
    if (!error.description.isEmpty())
        full += u"\n"_s + QString::number(error.number) + u": "_s + error.description;
    m_messenger.warn(AppInfo::AppTitle, full);
    // The log line gets the same text on one line, with its newlines turned into spaces.
    m_log.LogEntry(QString(full).replace(u'\n', u' '));
}

// Missing table: Off. Newest History row is HistoryOn: On. No such row, or a newest row of another
// kind: Off. A catalog or query failure: Unreadable.
ChangeHistory::State ChangeHistory::refresh(DbError* unanswered)
{
    const State before = m_state;
    const QString table = m_database.tableName(H);
    const auto unreadable = [&](const DbError& error) {
        m_state = State::Unreadable;
        // A lost connection is opened again by the next statement; a server that does not answer
        // would only keep the change waiting once more.
        if (unanswered && error.gaveUpWaiting) {
            *unanswered = error;
            return m_state;
        }
        reportOnce(u"The history of changes cannot be recorded: its table %1 cannot be read. Changes are "
                   "saved without it."_s.arg(table),
            error);
        return m_state;
    };
    DbError catalogError;
    const std::optional<bool> exists = tableExists(&catalogError);
    if (!exists)
        return unreadable(catalogError);
    if (!*exists) {
        m_state = State::Off;
        // The missing table is reported only when the state was not already Off, so repeated
        // refreshes stay silent.
        if (before != State::Off)
            reportOnce(
                u"The history of changes is no longer recorded: its table %1 is missing from the database. "
                "Changes are saved without it."_s.arg(table),
                {});
        return m_state;
    }
    // Every configured column, so that a table that does not fit the names shows here and not in
    // the middle of a save.
    const HistoryDatabase& x = m_database;
    QStringList columns;
    for (const QString& key : columnKeys())
        columns << x.columnName(H, key);
    Command command(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table + u" WHERE "_s
        + x.columnName(H, u"record-table"_s) + u" = ? ORDER BY "_s + x.columnName(H, u"change-time"_s)
        + u" DESC"_s);
    command << Param::Text(HistoryTable);
    command.textColumns = { 5 };
    DbError error;
    // The query names every configured column, so a mismatched column name fails here rather than
    // during a save.
    ResultSet rows = m_database.runQuery(command, &error);
    bool on = false;
    // Only the newest row is read; its change-kind decides the state.
    if (rows.isOpen() && rows.next())
        on = rows.text(5) == kindText(ChangeKind::HistoryOn);
    // Checked after next(), because a failure can also appear while rows are fetched.
    if (!rows.isOpen() || rows.failed())
        return unreadable(rows.isOpen() ? rows.error() : error);
    m_state = on ? State::On : State::Off;
    if (on)
        m_reported = false; // readable again: a later loss is worth a message of its own
    return m_state;
}

bool ChangeHistory::turnOn(DbError* error)
{
    // A table the catalog cannot tell of is never made blindly.
    const std::optional<bool> exists = tableExists(error);
    // The catalog's error is left in error and nothing is created.
    if (!exists)
        return false;
    // Creating the table and writing the HistoryOn row share one transaction, so a failure leaves
    // neither behind.
    const bool done = m_database.runTransaction(
        [&](DbError* failure) {
            if (!*exists) {
                for (const QString& statement : createStatements()) {
                    if (!m_database.runChange(Command(statement), failure))
                        return false;
                }
            }
            // insert() is called directly because record() writes nothing while the state is not
            // yet On.
            return insert({ { ChangeKind::HistoryOn, HistoryTable, QString(), {} } }, newBatchId(), failure);
        },
        error);
    if (!done)
        return false;
    m_state = State::On;
    m_reported = false;
    return true;
}

bool ChangeHistory::turnOff(DbError* error)
{
    const std::optional<bool> exists = tableExists(error);
    if (!exists)
        return false;
    // With no table, nothing is written and the state simply becomes Off.
    if (!*exists) {
        m_state = State::Off;
        return true;
    }
    const bool done = m_database.runTransaction(
        [&](DbError* failure) {
            // This row becomes the newest History row, which refresh() later reads as Off.
            return insert({ { ChangeKind::HistoryOff, HistoryTable, QString(), {} } }, newBatchId(), failure);
        },
        error);
    if (!done)
        return false;
    m_state = State::Off;
    return true;
}

bool ChangeHistory::record(const QList<HistoryEntry>& entries, const QString& batchId, DbError* error)
{
    // Not recording, or nothing to write, counts as success.
    if (!isRecording() || entries.isEmpty())
        return true;
    return insert(entries, batchId, error);
}

// No transaction is opened here: callers wrap the call (turnOn(), turnOff(), and a bulk change's
// batch), so a statement that fails after earlier ones have run relies on that transaction to undo
// them.
bool ChangeHistory::insert(const QList<HistoryEntry>& entries, const QString& batchId, DbError* error)
{
    const HistoryDatabase& x = m_database;
    QStringList columns;
    for (const QString& key : columnKeys())
        columns << x.columnName(H, key);
    // What entries written together share is sent once per statement, and only what differs per
    // row (record, field, values) once per row: a bulk change writes thousands of rows.
    const QString head = u"INSERT INTO "_s + x.tableName(H) + u" ("_s + columns.join(u", "_s)
        + u") SELECT ?, ?, ?, ?, ?, ?, ?, v.column1, v.column2, v.column3, v.column4 FROM (VALUES "_s;
    // Strictly later than this desk's last entry, so that newest first is the order they were made in.
    QDateTime at = m_clock.now().toUTC();
    if (m_lastTime.isValid() && at <= m_lastTime)
        at = m_lastTime.addMSecs(1);
    m_lastTime = at;
    const QString os = osUser();
    const QString host = hostName();

    Command command;
    int rows = 0;
    // Points into entries, which outlives every use of it inside this call.
    const HistoryEntry* shared = nullptr; // the entry whose kind and table the statement writes
    const auto flush = [&]() {
        if (rows == 0)
            return true;
        command.text += u") v"_s;
        const bool ok = m_database.runChange(command, error);
        rows = 0;
        return ok;
    };
    const auto add = [&](const HistoryEntry& entry, const FieldChange* field) {
        // A new statement starts when the kind or the table changes or the row limit is reached.
        // For example, 600 field changes of one kind and table go as 250, 250 and 100 rows.
        if (rows > 0 && (entry.kind != shared->kind || entry.table != shared->table || rows >= RowsPerInsert)
            && !flush())
            return false;
        if (rows == 0) {
            shared = &entry;
            command = Command(head);
            // Seven values shared by every row, sent once; each row below adds four parameters for
            // its record, field, old value and new value.
            command << Param::DateTime(at) << Param::Text(batchId) << Param::OptionalText(m_desktopUser)
                    << Param::OptionalText(os) << Param::OptionalText(host)
                    << Param::Text(kindText(entry.kind)) << Param::Text(entry.table);
        } else {
            command.text += u", "_s;
        }
        command.text += u"(?, ?, ?, ?)"_s;
        command << Param::OptionalText(entry.record);
        // Secret fields, and fields whose name marks a password, keep no values: the old value is
        // empty and the new value is PasswordChanged.
        if (field && (field->secret || keepsNoValue(field->field)))
            command << Param::OptionalText(field->field) << Param::OptionalText(QString())
                    << Param::OptionalText(PasswordChanged);
        else if (field)
            command << Param::OptionalText(field->field) << Param::OptionalText(field->before)
                    << Param::OptionalText(field->after);
        else
            command << Param::Null() << Param::Null() << Param::Null();
        ++rows;
        return true;
    };
    for (const HistoryEntry& entry : entries) {
        // An entry with n fields gives n rows that share its record key.
        if (entry.fields.isEmpty()) {
            if (!add(entry, nullptr))
                return false;
        } else {
            for (const FieldChange& field : entry.fields) {
                if (!add(entry, &field))
                    return false;
            }
        }
    }
    // Sends the last partial statement; when no row was added, it returns true without running
    // anything.
    return flush();
}
