#pragma once

#include "DbTypes.h"

#include <QString>

// Statements with their parameters written in as SQL literals, for a driver that copies a whole
// parameterised result before its first row but steps through one without (SQLite). The literals
// compare exactly as the bound values do: integers as integers, text as text, date-times as the text
// the driver makes of a bound timestamp. This is the one piece of hand-written escaping on the way
// into the database.
namespace SqlLiterals {

// A text as a literal that reaches SQLite whole: quotes doubled, and anything beyond ASCII (which
// the driver would take through a narrow character set) written as code points with char().
QString sqliteText(const QString& value);

// The statement with each "?" replaced by its parameter's literal; false when a value cannot be
// written so, or the statement holds a comment, an unterminated quote or a count of "?" marks other
// than the parameters', so that it is then run with bound parameters instead.
bool inlineParameters(const Command& command, QString* text);

} // namespace SqlLiterals
