/*
 * Splits and checks configured SQL names. scan reads a name into plain or quoted parts separated
 * by '.', stops at the first fault and classifies it. unsafeReason first checks for
 * statement-ending markers and then turns scan's verdict into a reason. split keeps whatever parts
 * scan read, and matches compares one part with a catalog name.
 */
#include "SqlNames.h"

using namespace Qt::StringLiterals;

namespace {

bool isPlainChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

QChar closingQuote(QChar open)
{
    if (open == u'[')
        return u']';
    if (open == u'"' || open == u'`')
        return open;
    return {};
}

enum class Scan { Ok, Unbalanced, NotAName };

// Reads the parts; stops at the first fault.
Scan scan(const QString& name, QList<SqlNames::Part>* parts)
{
    const QString text = name.trimmed();
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (true) {
        SqlNames::Part part;
        // Reached at the start or right after a '.', so an empty name, or a trailing dot as in
        // "dbo.", is not a name.
        if (pos >= n)
            return Scan::NotAName;
        const QChar close = closingQuote(text.at(pos));
        if (!close.isNull()) {
            ++pos;
            while (true) {
                if (pos >= n)
                    return Scan::Unbalanced;
                if (text.at(pos) == close) {
                    // A doubled closing quote stands for itself inside the name.
                    if (pos + 1 < n && text.at(pos + 1) == close) {
                        part.text += close;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                part.text += text.at(pos++);
            }
            part.quoted = true;
            // An empty quoted part such as [] or "" is refused.
            if (part.text.isEmpty())
                return Scan::NotAName;
        } else {
            while (pos < n && isPlainChar(text.at(pos)))
                part.text += text.at(pos++);
            if (part.text.isEmpty())
                break;
        }
        parts->append(part);
        if (pos >= n)
            return Scan::Ok;
        if (text.at(pos) != u'.')
            break;
        ++pos;
    }
    // Something other than a name part follows: is it a lone quote or bracket, or other text?
    const auto count = [&text](QChar c) { return text.count(c); };
    // In "a b" the part a is followed by a blank, and since every quote and bracket is balanced
    // the name is NotAName. In "a'b" the lone quote makes it Unbalanced.
    if (count(u'\'') % 2 || count(u'"') % 2 || count(u'`') % 2 || count(u'[') != count(u']')
        || count(u'(') != count(u')'))
        return Scan::Unbalanced;
    return Scan::NotAName;
}

} // namespace

namespace SqlNames {

QString unsafeReason(const QString& name)
{
    if (name.trimmed().isEmpty())
        return {};
    // These markers are looked for anywhere, quoted parts included, before the name is scanned:
    // "[a;b]" is refused even though it would scan as one part.
    if (name.contains(u';'))
        return u"contains ';'"_s;
    if (name.contains(u"--"_s) || name.contains(u"/*"_s) || name.contains(u"*/"_s) || name.contains(u'{')
        || name.contains(u'}'))
        return u"contains a comment or escape marker"_s;
    QList<Part> parts;
    switch (scan(name, &parts)) {
    case Scan::Ok:
        return {};
    case Scan::Unbalanced:
        return u"has an unbalanced quote or bracket"_s;
    case Scan::NotAName:
        break;
    }
    return u"is not a plain or quoted name"_s;
}

QList<Part> split(const QString& name)
{
    QList<Part> parts;
    // The verdict is dropped, so on a fault the parts read before it are returned: "a b" gives the
    // single part a.
    scan(name, &parts);
    return parts;
}

bool matches(const Part& part, const QString& catalogName)
{
    return part.quoted ? part.text == catalogName : part.text.compare(catalogName, Qt::CaseInsensitive) == 0;
}

} // namespace SqlNames
