// The one hand-written escaping on the way into the database: a statement whose parameters
// SqlLiterals writes in as literals must select on SQLite exactly the rows it selects with the same
// values bound. The input is a text (UTF-8, or UTF-16 code units, lone surrogates included, when
// its first byte is odd) and an integer; the table holds the text, variants of it and fixed rows.
#include "data/DbTypes.h"
#include "data/SqlLiterals.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        require(sqlite3_open(":memory:", &opened) == SQLITE_OK);
        require(sqlite3_exec(opened, "CREATE TABLE t (id INTEGER, v TEXT)", nullptr, nullptr, nullptr)
            == SQLITE_OK);
        return opened;
    }();
    return db;
}

void bind(sqlite3_stmt* statement, int index, const Param& param)
{
    switch (param.kind) {
    case Param::Kind::Integer:
        require(sqlite3_bind_int64(statement, index, param.integer) == SQLITE_OK);
        break;
    case Param::Kind::Text: {
        const QByteArray utf8 = param.text.toUtf8();
        require(sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
            == SQLITE_OK);
        break;
    }
    default:
        require(sqlite3_bind_null(statement, index) == SQLITE_OK);
    }
}

// The ids the statement selects, in order; with bound true its parameters are bound, else the text
// is run as it is.
QList<qint64> ids(const QString& text, const QList<Param>& params, bool bound)
{
    const QByteArray sql = text.toUtf8();
    sqlite3_stmt* statement = nullptr;
    require(
        sqlite3_prepare_v2(database(), sql.constData(), int(sql.size()), &statement, nullptr) == SQLITE_OK);
    if (bound) {
        for (int i = 0; i < params.size(); ++i)
            bind(statement, i + 1, params.at(i));
    }
    QList<qint64> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        found << sqlite3_column_int64(statement, 0);
    require(step == SQLITE_DONE);
    sqlite3_finalize(statement);
    return found;
}

void insert(qint64 id, const QString& value)
{
    ids(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"), { Param::Int(id), Param::Text(value) }, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    qint32 number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    const char* rest = reinterpret_cast<const char*>(data + 5);
    const size_t length = size - 5;
    const QString value = (data[0] & 1) ? QString(reinterpret_cast<const QChar*>(rest), qsizetype(length / 2))
                                        : QString::fromUtf8(rest, qsizetype(length));

    require(sqlite3_exec(database(), "DELETE FROM t", nullptr, nullptr, nullptr) == SQLITE_OK);
    insert(1, value);
    insert(2, value.toUpper());
    insert(3, value + QStringLiteral("x"));
    insert(4, value.left(value.size() / 2));
    insert(5, QStringLiteral("plain"));
    insert(6, QStringLiteral("O'Brien"));
    insert(7, QString());
    insert(number, QStringLiteral("numbered"));

    // The forms the program's statements take: equality, the Find box's LIKE with its escape, and
    // an integer key beside a text.
    const QList<Command> commands {
        Command(QStringLiteral("SELECT id FROM t WHERE v = ? ORDER BY id")) << Param::Text(value),
        Command(QStringLiteral("SELECT id FROM t WHERE UPPER(v) LIKE UPPER(?) ESCAPE '!' ORDER BY id"))
            << Param::Text(QLatin1Char('%') + value + QLatin1Char('%')),
        Command(QStringLiteral("SELECT id FROM t WHERE id = ? OR v = ? ORDER BY id"))
            << Param::Int(number) << Param::Text(value),
    };
    for (const Command& command : commands) {
        QString inlined;
        // A value that cannot be written as a literal is bound instead: nothing to compare.
        if (!SqlLiterals::inlineParameters(command, &inlined))
            continue;
        require(ids(inlined, {}, false) == ids(command.text, command.params, true));
    }
    return 0;
}
