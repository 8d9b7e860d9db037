#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A failure reported by the database client: the native error number and its description.
struct DbError {
    DbError() = default;
    DbError(int number_, QString description_, bool gaveUpWaiting_ = false, bool connectionLost_ = false)
        : number(number_)
        , description(std::move(description_))
        , gaveUpWaiting(gaveUpWaiting_)
        , connectionLost(connectionLost_)
    {
    }

    int number = 0;
    QString description;
    // The statement gave up waiting (a lock held elsewhere, a server that does not answer), which
    // says nothing about the statement itself.
    bool gaveUpWaiting = false;
    // The connection was gone (the server restarted or went away): the next statement opens a new one.
    bool connectionLost = false;
    QString sqlState; // the five-character SQLSTATE, where the driver gave one
    // A commit sent and not answered in time: the change may have been saved or not.
    bool outcomeUnknown = false;
};

// One positional input parameter of a statement. Binding is by position only; the name is kept
// because statements give their parameters names, but it carries no meaning.
struct Param {
    enum class Kind { Integer, Text, DateTime, Null };

    Kind kind = Kind::Null;
    qint32 integer = 0;
    QString text;
    int declaredSize = 1;
    QDateTime dateTime;

    static Param Int(qint32 value);
    // Text declared with the number of its characters.
    static Param Text(const QString& value);
    // Text of an optional field: an empty value is declared with size 1.
    static Param OptionalText(const QString& value);
    static Param DateTime(const QDateTime& value);
    static Param Null();
};

// A statement text with its parameters in the order of its "?" marks.
struct Command {
    QString text;
    QList<Param> params;
    // Result columns (by position) read as the text the database holds, whatever their declared
    // type: SQLite keeps a flag's text "True" in a column declared as an integer, which a numeric
    // read would turn into 0.
    QList<int> textColumns;
    // Expected to match few of the rows it reads (a Find box's search for a text anywhere): a
    // server-side cursor is then planned for its whole result rather than for its first rows, which
    // would walk the rows in their order and test each one (DriverTraits::wholeResultPlan).
    bool fewRows = false;

    Command() = default;
    explicit Command(QString statement)
        : text(std::move(statement))
    {
    }
    Command& operator<<(const Param& param)
    {
        params.append(param);
        return *this;
    }
};
