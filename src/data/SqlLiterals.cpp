/*
 * Writes statement parameters into the statement text as SQLite literals. inlineParameters walks
 * the statement, copies quoted runs unchanged, and replaces each "?" in turn with its parameter's
 * literal. Text parameters go through sqliteText, which joins quoted ASCII runs and char() calls
 * with ||. Any case that cannot be written returns false and leaves the output untouched.
 */
#include "SqlLiterals.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace SqlLiterals {

QString sqliteText(const QString& value, int* pieces)
{
    QString out = u"("_s;
    bool inText = false, inChar = false;
    int count = 0; // pieces joined with ||
    int arguments = 0; // of the char() call being written
    // Closes whatever piece is open and adds the || that joins it to the next one. It is called
    // only right before a new piece starts, so no trailing || is ever left.
    const auto end = [&] {
        if (inText)
            out += u'\'';
        if (inChar)
            out += u')';
        if (inText || inChar)
            out += u" || "_s;
        inText = inChar = false;
    };
    for (const char32_t code : value.toUcs4()) {
        if (code < 0x80) {
            if (!inText) {
                end();
                out += u'\'';
                inText = true;
                ++count;
            }
            if (code == U'\'')
                out += u'\'';
            out += QChar(char16_t(code));
        } else {
            // A run beyond ASCII is split into calls of at most MaxCharArguments: 101 such
            // characters give char(...100 numbers...) || char(...).
            if (inChar && arguments == MaxCharArguments)
                end();
            if (!inChar) {
                end();
                out += u"char("_s;
                inChar = true;
                arguments = 0;
                ++count;
            } else {
                out += u',';
            }
            out += QString::number(quint32(code));
            ++arguments;
        }
    }
    if (inText)
        out += u'\'';
    if (inChar)
        out += u')';
    // An empty text has no pieces of its own, so it is written as ('') and counted as one piece.
    // For example, "O'é" gives ('O''' || char(233)) with two pieces.
    if (value.isEmpty()) {
        out += u"''"_s;
        count = 1;
    }
    if (pieces)
        *pieces = count;
    return out + u')';
}

bool inlineParameters(const Command& command, QString* text)
{
    QString out;
    out.reserve(command.text.size() + 32 * command.params.size());
    qsizetype next = 0;
    const QString& sql = command.text;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // Quoted names and texts, and comments, are copied as they are.
        QChar close;
        if (c == u'\'' || c == u'"' || c == u'`')
            close = c;
        else if (c == u'[')
            close = u']';
        if (!close.isNull()) {
            // A doubled quote inside a text needs no special case: 'it''s' is copied as two quoted
            // runs, 'it' and then 's', with nothing between them. A "?" inside quotes is never
            // taken as a parameter.
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                return false;
            out += QStringView(sql).sliced(i, end - i + 1);
            i = end;
            continue;
        }
        // Comments are not copied over: the statement is refused here and is then run with bound
        // parameters.
        if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-')
            return false;
        if (c == u'/' && i + 1 < sql.size() && sql.at(i + 1) == u'*')
            return false;
        if (c != u'?') {
            out += c;
            continue;
        }
        if (next >= command.params.size())
            return false;
        const Param& param = command.params.at(next++);
        switch (param.kind) {
        case Param::Kind::Integer:
            out += QString::number(param.integer);
            break;
        case Param::Kind::Text: {
            // NUL would end the statement; a lone surrogate has no code point that char() and the
            // bound value's UTF-8 agree on.
            if (param.text.contains(QChar(0)) || !param.text.isValidUtf16())
                return false;
            int pieces = 0;
            out += sqliteText(param.text, &pieces);
            if (pieces > MaxPieces)
                return false;
            break;
        }
        case Param::Kind::DateTime: {
            const QDateTime at
                = param.dateTime.isValid() ? param.dateTime : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
            out += u'\'' + at.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) + u'\'';
            break;
        }
        case Param::Kind::Null:
            out += u"NULL"_s;
            break;
        }
    }
    // Fewer "?" marks than parameters also refuses the statement; the output is written only when
    // the counts agree.
    if (next != command.params.size())
        return false;
    *text = out;
    return true;
}

} // namespace SqlLiterals
