/*
 * Parses ODBC connection strings into pairs that keep the unquoted value and its place in the
 * text. has, value, without and maskPasswords all work from those places on the string as written.
 * quoted and sqliteDatabaseValue build values for such strings.
 */
#include "ConnectionString.h"

#include <algorithm>

#include <QUrl>

using namespace Qt::StringLiterals;

namespace ConnectionString {

QList<Pair> parse(const QString& text)
{
    QList<Pair> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(u'=', i);
        const qsizetype semicolon = text.indexOf(u';', i);
        // This is a fragment with no '=' before the next ';'. In "junk;Uid=a", "junk" is passed
        // over and parsing resumes at "Uid".
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A fragment without a value: skipped, as drivers skip it.
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        Pair pair;
        pair.start = i;
        pair.key = text.mid(i, equals - i).trimmed();
        qsizetype start = equals + 1;
        while (start < n && text.at(start) == u' ')
            ++start;
        qsizetype end = start;
        // "Pwd={a}}b;c};X=1" gives value "a}b;c", and valueStart/valueLength cover "{a}}b;c}".
        // Text between the closing brace and the next ';' is dropped, and an unclosed brace takes
        // the rest of the string.
        if (start < n && text.at(start) == u'{') {
            end = start + 1;
            QString value;
            while (end < n) {
                if (text.at(end) == u'}') {
                    if (end + 1 < n && text.at(end + 1) == u'}') {
                        value += u'}';
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                value += text.at(end++);
            }
            pair.value = value;
            pair.valueStart = start;
            pair.valueLength = end - start;
            const qsizetype next = text.indexOf(u';', end);
            i = next < 0 ? n : next + 1;
        } else {
            // An unbraced value runs to the next ';' or the end and keeps trailing blanks; leading
            // blanks were skipped above.
            end = text.indexOf(u';', start);
            if (end < 0)
                end = n;
            pair.value = text.mid(start, end - start);
            pair.valueStart = start;
            pair.valueLength = end - start;
            i = end + 1;
        }
        pairs.append(pair);
    }
    return pairs;
}

bool has(const QString& connectionString, const QString& key)
{
    for (const Pair& pair : parse(connectionString)) {
        if (pair.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString value(const QString& connectionString, const QString& key)
{
    for (const Pair& pair : parse(connectionString)) {
        if (pair.key.compare(key, Qt::CaseInsensitive) == 0)
            return pair.value;
    }
    return {};
}

// Each kept pair is cut from its start to its value's end and trimmed, so "Driver=x; Pwd=y; Uid=z"
// without Pwd gives "Driver=x;Uid=z".
QString without(const QString& text, const QStringList& keys)
{
    QStringList kept;
    for (const Pair& pair : parse(text)) {
        if (!keys.contains(pair.key, Qt::CaseInsensitive))
            kept << text.mid(pair.start, pair.valueStart + pair.valueLength - pair.start).trimmed();
    }
    return kept.join(u';');
}

QString quoted(const QString& value)
{
    // "a}b" becomes "{a}}b}", which parse reads back as "a}b". " x" is braced because of its
    // leading blank.
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
        && value.trimmed().size() == value.size();
    if (plain)
        return value;
    return u'{' + QString(value).replace(u"}"_s, u"}}"_s) + u'}';
}

QString maskPasswords(const QString& connectionString)
{
    QString masked = connectionString;
    const QList<Pair> pairs = parse(connectionString);
    // From the end, so that earlier positions stay valid.
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        if (it->key.compare(u"pwd"_s, Qt::CaseInsensitive) == 0
            || it->key.compare(u"password"_s, Qt::CaseInsensitive) == 0) {
            // valueLength includes any braces, so a braced password is replaced whole; an empty
            // one stays empty.
            if (it->valueLength > 0)
                masked.replace(it->valueStart, it->valueLength, u"********"_s);
        }
    }
    return masked;
}

QString sqliteDatabaseValue(const QString& path)
{
    // Beyond Latin-1 too: the configuration cipher keeps Latin-1 only, and the URI is plain ASCII.
    const bool latin1 = std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    // "/data/a;b.db" becomes "file:/data/a%3Bb.db". Slashes stay, and other characters are encoded
    // as UTF-8 bytes.
    if (latin1 && !path.contains(u';') && !path.contains(u'{') && !path.contains(u'}'))
        return path;
    return u"file:"_s + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

} // namespace ConnectionString
