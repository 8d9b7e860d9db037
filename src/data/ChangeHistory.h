#pragma once

#include "DbTypes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Clock;
class LogFile;
class Messenger;
class HistoryDatabase;

// What kind of change an entry records.
enum class ChangeKind { Edit, StatusChange, Undo, Delete, Add, Association, HistoryOn, HistoryOff };

// One field of a record, with its value before and after the change, each in its stored form:
// text as it is, a date or time as ChangeHistory::dateValue() writes it, a number as a plain
// decimal with "." (never a locale's form), so that every desk reads the same value.
struct FieldChange {
    QString field;
    QString before;
    QString after;
    bool secret = false; // recorded as changed, never with its values
};

// One record's change: its table and key as the user knows them ("License Key", "17"), and its
// changed fields (none for an add or a delete that names the record only).
struct HistoryEntry {
    ChangeKind kind = ChangeKind::Edit;
    QString table;
    QString record;
    QList<FieldChange> fields;
};

// What the history's list shows: every filter left empty lets all entries through.
struct HistoryFilter {
    QString user; // the desktop user, exactly
    QDate from; // the first and last days, in local time
    QDate to;
    QString kind; // kindText()
    QString table; // as users know it
    QString record; // with table: one record's entries
    QString text; // anywhere in the record's key, the field's name, or its old or new value
    // The values of password fields are not shown, and so not searched either (restricted sessions).
    bool hidePasswords = false;
};

// The history list's columns, in the order its statement selects them.
namespace HistoryColumn {
enum { Time, DesktopUser, OsUser, Host, Kind, Table, Record, Field, OldValue, NewValue, Count };
}

// The history of changes kept in the connected database: who changed which record, when, and what
// each changed field held before and after. Entries are written inside the transaction of the
// change they record, so that neither stands without the other; nothing here changes or deletes
// an entry once written.
//
// The history is on while its table exists and its newest switch entry does not turn it off. A
// desk whose table went missing or cannot be read says so once and goes on without recording.
class ChangeHistory {
public:
    // The names users know the tables by.
    static const QString LicenseKeyTable;
    static const QString OrderTable;
    static const QString LicenseFrameTable;
    static const QString ParameterSetTable;
    static const QString PasswordTable;
    static const QString ProductTable;
    static const QString UserTable;
    static const QString HistoryTable;
    // What a License Password's value is recorded as: never the value itself.
    static const QString PasswordChanged;

    // Statements go through database, which DataAccess implements; failures are told once to the
    // user and the log. Entries are stamped with clock's time, in UTC.
    ChangeHistory(HistoryDatabase& database, Messenger& messenger, const LogFile& log, const Clock& clock);

    static QString kindText(ChangeKind kind);
    // A date's stored form: ISO 8601 as the column holds it, with no time zone added or converted
    // ("2028-12-13T00:00:00", milliseconds only when there are any).
    static QString dateValue(const QDateTime& at);
    // The date of a value in that form; invalid for any other text (an entry written before dates
    // were kept this way holds the writer's screen text, which is shown as it is).
    static QDateTime readDateValue(const QString& value);
    // Whether the program records the field's values as dates (dateValue()).
    static bool isDateField(const QString& field);
    static const QStringList DateFields;
    // Whether a field is named as a password, whose values are never written (only that it
    // changed), even where its control was not described as secret.
    static bool keepsNoValue(const QString& field);
    static QList<ChangeKind> recordedKinds(); // the kinds a filter offers

    // Who changes: the signed-in desktop user, and the operating system's user and host.
    void setDesktopUser(const QString& userName) { m_desktopUser = userName; }
    const QString& desktopUser() const { return m_desktopUser; }
    static QString osUser();
    static QString hostName();

    enum class State { Off, On, Unreadable };
    // Reads whether the history is on, outside any transaction; a table that was there and is gone,
    // or one that cannot be read, is reported once (and logged) and counts as off. Given
    // unanswered, a database that did not answer is not reported but left there for a change about
    // to be made to report once and stop: it would only wait again.
    State refresh(DbError* unanswered = nullptr);
    // refresh() ahead of a change: false, with the error, when the database did not answer, so that
    // the change is not begun and the user is told once.
    bool readyForChange(DbError* unanswered)
    {
        *unanswered = DbError();
        refresh(unanswered);
        return unanswered->description.isEmpty();
    }
    State state() const { return m_state; }
    bool isRecording() const { return m_state == State::On; }
    // Whether the table exists, as the catalog lists it; std::nullopt (error filled) when the
    // catalog cannot be read.
    std::optional<bool> tableExists(DbError* error = nullptr);

    // Creates the table and its indexes when missing, and turns the history on or off with an entry
    // of its own. False with error filled on failure; nothing is then changed.
    bool turnOn(DbError* error);
    bool turnOff(DbError* error);

    // A new batch id: the entries of one change, or of one bulk change, share it.
    static QString newBatchId();

    // Writes the entries under one batch id; does nothing while the history is off. Call it inside
    // the transaction of the change. False with error filled when a statement failed.
    bool record(const QList<HistoryEntry>& entries, const QString& batchId, DbError* error);

    // The list of entries, newest first.
    Command listCommand(const HistoryFilter& filter) const;

    // The statements, for tests and the benchmark to compare.
    QStringList createStatements() const;

private:
    bool insert(const QList<HistoryEntry>& entries, const QString& batchId, DbError* error);
    void reportOnce(const QString& text, const DbError& error);

    HistoryDatabase& m_database;
    Messenger& m_messenger;
    const LogFile& m_log;
    const Clock& m_clock;
    QString m_desktopUser;
    State m_state = State::Off;
    bool m_reported = false;
    QDateTime m_lastTime; // of the last entries written
};
