#pragma once

#include "DbTypes.h"

#include <QString>

// Statements with their parameters written in as SQL literals, for a driver that copies a whole
// parameterised result before its first row but steps through one without (SQLite). The literals
// compare exactly as the bound values do: integers as integers, text as text, date-times as the text
// the driver makes of a bound timestamp. This is the one piece of hand-written escaping on the way
// into the database.
namespace SqlLiterals {

// SQLite takes at most 127 arguments in a function call and 1,000 levels in an expression: a run of
// characters beyond ASCII is written in calls of at most MaxCharArguments, and a text that would
// take more than MaxPieces pieces joined with || is not inlined at all (it is bound instead).
constexpr int MaxCharArguments = 100;
constexpr int MaxPieces = 200;

// A text as a literal that reaches SQLite whole: quotes doubled, and anything beyond ASCII (which
// the driver would take through a narrow character set) written as code points with char(). pieces,
// when given, receives how many pieces the literal joins with ||.
QString sqliteText(const QString& value, int* pieces = nullptr);

// The statement with each "?" replaced by its parameter's literal; false when a value cannot be
// written so (a NUL, a lone surrogate, too many pieces), or the statement holds a comment, an
// unterminated quote or a count of "?" marks other than the parameters', so that it is then run
// with bound parameters instead.
bool inlineParameters(const Command& command, QString* text);

} // namespace SqlLiterals
