// The building of ODBC connection strings: pairs built from the input (keys and values split at
// 0x1F and 0x1E) are joined with quoted() and must parse back to the same pairs; any path must
// give a SQLite Database value that names it, in ASCII where the path leaves Latin-1.
#include "config/ConnectionString.h"

#include <QUrl>

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    QList<std::pair<QString, QString>> pairs;
    for (const QString& item : input.split(u'\x1e')) {
        const qsizetype cut = item.indexOf(u'\x1f');
        QString key = cut < 0 ? item : item.left(cut);
        // A key holds neither '=', ';' nor braces, and no blanks at its ends.
        key = key.remove(u'=').remove(u';').remove(u'{').remove(u'}').trimmed();
        if (key.isEmpty() || key.contains(u'\x1f'))
            continue;
        pairs.append({ key, cut < 0 ? QString() : item.mid(cut + 1) });
    }
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts << key + u'=' + ConnectionString::quoted(value);
    const QString built = parts.join(u';');
    const QList<ConnectionString::Pair> parsed = ConnectionString::parse(built);
    require(parsed.size() == pairs.size());
    for (qsizetype i = 0; i < pairs.size(); ++i)
        require(parsed.at(i).key == pairs.at(i).first && parsed.at(i).value == pairs.at(i).second);

    const QString database = ConnectionString::sqliteDatabaseValue(input);
    if (database.startsWith(QStringLiteral("file:"))) {
        for (QChar c : database)
            require(c.unicode() < 0x80);
        require(QUrl::fromPercentEncoding(database.mid(5).toUtf8()) == input);
    } else {
        require(database == input);
    }
    return 0;
}
