#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading and building ODBC connection strings: "key=value" pairs separated by ';', where a value
// in braces ("{a;b}") may hold ';' and '}' is written "}}" inside it. Keys compare without regard
// to case, as drivers compare them.
namespace ConnectionString {

struct Pair {
    QString key; // trimmed
    QString value; // unquoted
    qsizetype start = 0; // where the pair's text begins in the string
    qsizetype valueStart = 0; // where the value's text (braces included) lies in the string
    qsizetype valueLength = 0;
};

QList<Pair> parse(const QString& connectionString);
bool has(const QString& connectionString, const QString& key);
QString value(const QString& connectionString, const QString& key);
// The string without the pairs of the given keys; the others are kept as written.
QString without(const QString& connectionString, const QStringList& keys);

// A value as data: in braces when it holds ';', '{' or '}' (or blanks at either end).
QString quoted(const QString& value);

// The string with the value of every password key (Pwd, Password) replaced by asterisks.
QString maskPasswords(const QString& connectionString);

// The Database value of the SQLite driver for a file. Its parser takes neither braces nor
// anything after a ';', and config.xml keeps Latin-1 only, so a path holding ';', '{', '}' or
// anything beyond Latin-1 is given as a "file:" URI, in which such characters are percent-encoded.
QString sqliteDatabaseValue(const QString& path);

} // namespace ConnectionString
