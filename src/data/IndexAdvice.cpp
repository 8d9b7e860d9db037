/*
 * Lists the indexes that the program's lookups and Find searches would use, built from the
 * configured table and column names, and compares them with the database catalog to produce CREATE
 * statements for the administrator. wanted and wantedForText give the lists. missing and
 * missingForText read the catalog through eachListed and fill the statements, and report puts
 * those statements under a heading. Plain indexes count as present when an existing index starts
 * with their columns; trigram indexes are found by reading index definitions through the driver's
 * indexDefinitionsQuery.
 */
#include "IndexAdvice.h"

#include "ReadQueries.h"
#include "SchemaCheck.h"
#include "config/SchemaMap.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace IndexAdvice {

namespace {

    // This is a prefix match without regard to case: columns (A, b, c) start with (a, B) but not
    // with (b), and a list shorter than leading never matches.
    bool startsWith(const QStringList& columns, const QStringList& leading)
    {
        if (columns.size() < leading.size())
            return false;
        for (qsizetype i = 0; i < leading.size(); ++i) {
            if (columns.at(i).compare(leading.at(i), Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    }

    // "<table>_<column>_..._idx" in small letters, within PostgreSQL's 63 characters.
    QString indexName(const Index& index)
    {
        // section(u'.', -1) drops any schema part: table "s.Orders" with column "Order ID" becomes
        // "orders_order_id_idx" once the letters are lowered and the space is replaced.
        QString name = index.table.section(u'.', -1) + u'_' + index.columns.join(u'_') + u"_idx"_s;
        name = name.toLower();
        for (QChar& c : name) {
            // Every character other than an ASCII letter, an ASCII digit or an underscore becomes
            // an underscore, so only those characters remain before the cut to 63.
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
                c = u'_';
        }
        return name.left(63);
    }

    // Calls check with each wanted index and the table the catalog lists under its configured name;
    // an index of a table the catalog does not list is left to the check of missing names. False
    // when the catalog cannot be read or check fails.
    bool eachListed(OdbcConnection& connection, const QList<Index>& wanted, DbError* error,
        const std::function<bool(const Index&, const OdbcConnection::CatalogTable&)>& check)
    {
        QList<OdbcConnection::CatalogTable> listed;
        if (!connection.tables(&listed, error))
            return false;
        for (const Index& index : wanted) {
            // Only the first catalog table that matches the configured name is passed to check.
            const QList<OdbcConnection::CatalogTable> tables = SchemaCheck::find(listed, index.table);
            if (!tables.isEmpty() && !check(index, tables.constFirst()))
                return false;
        }
        return true;
    }

} // namespace

QList<Index> wanted(const SchemaMap& schema)
{
    // Alias letter and the column keys of each index, as the statements name them.
    const QList<std::pair<QChar, QStringList>> indexes {
        { u'a', { u"disk-serial-number"_s } }, // Find: a Disk Serial Number quoted whole
        { u'a', { u"license-key"_s } }, // Find: a License Key quoted whole
        { u'a', { u"order-foreign-key"_s, u"product-foreign-key"_s } }, // the keys of an order line
        { u'e', { u"customer-foreign-key"_s } }, // an order's customer
    };
    QList<Index> result;
    for (const auto& [alias, keys] : indexes) {
        Index index { schema.table(alias), {} };
        for (const QString& key : keys)
            index.columns << schema.column(alias, key);
        // An index is kept only when its table and all its columns are configured; one empty
        // column name drops the whole index.
        if (!index.table.isEmpty() && !index.columns.contains(QString()))
            result << index;
    }
    return result;
}

bool missing(OdbcConnection& connection, const QList<Index>& wanted, QStringList* statements, DbError* error)
{
    statements->clear();
    return eachListed(
        connection, wanted, error, [&](const Index& index, const OdbcConnection::CatalogTable& table) {
            QList<OdbcConnection::CatalogIndex> present;
            if (!connection.indexes(table, &present, error))
                return false;
            // Any existing index whose columns begin with the wanted ones serves it, so an index
            // on (order, product, x) covers the order-line index.
            const bool there = std::any_of(
                present.begin(), present.end(), [&index](const OdbcConnection::CatalogIndex& found) {
                    return startsWith(found.columns, index.columns);
                });
            if (!there)
                *statements << u"CREATE INDEX %1 ON %2 (%3);"_s.arg(
                    indexName(index), index.table, index.columns.join(u", "_s));
            return true;
        });
}

QList<Index> wantedForText(const SchemaMap& schema)
{
    QList<Index> result;
    for (const ReadQueries::Columns& find : { ReadQueries::licenseKeysFindColumns(),
             ReadQueries::ordersFindColumns(), ReadQueries::frameDetailsFindColumns() }) {
        for (const auto& [alias, key] : find) {
            const Index index { schema.table(alias), { schema.column(alias, key) } };
            // A column searched by more than one Find list is wanted only once; duplicates are
            // recognised by an equal table and an equal column list.
            const bool listed = std::any_of(result.begin(), result.end(), [&index](const Index& other) {
                return other.table == index.table && other.columns == index.columns;
            });
            if (!listed && !index.table.isEmpty() && !index.columns.constFirst().isEmpty())
                result << index;
        }
    }
    return result;
}

bool missingForText(
    OdbcConnection& connection, const QList<Index>& wanted, QStringList* statements, DbError* error)
{
    statements->clear();
    const DriverTraits traits = connection.traits();
    // Without a definitions query the database offers no trigram check, so the result is true with
    // no statements.
    if (traits.indexDefinitionsQuery.isEmpty())
        return true;
    const bool read = eachListed(
        connection, wanted, error, [&](const Index& index, const OdbcConnection::CatalogTable& table) {
            ResultSet definitions = connection.query(
                Command(traits.indexDefinitionsQuery) << Param::Text(table.schema) << Param::Text(table.name),
                error);
            if (!definitions.isOpen())
                return false;
            // The word boundaries stop a column named name from matching inside username or
            // user_name, because an underscore counts as a word character.
            const QRegularExpression column(
                u"\\b"_s + QRegularExpression::escape(index.columns.constFirst()) + u"\\b"_s,
                QRegularExpression::CaseInsensitiveOption);
            bool there = false;
            while (definitions.next()) {
                const QString definition = definitions.text(0);
                // An index counts only when one definition both uses gin_trgm_ops and names the
                // column; the loop still reads every row, so failed() covers the whole read.
                there = there
                    || (definition.contains(u"gin_trgm_ops"_s, Qt::CaseInsensitive)
                        && column.match(definition).hasMatch());
            }
            if (definitions.failed()) {
                if (error)
                    *error = definitions.error();
                return false;
            }
            if (!there)
                *statements << u"CREATE INDEX %1 ON %2 USING gin (%3 gin_trgm_ops);"_s.arg(
                    indexName(index).replace(u"_idx"_s, u"_trgm_idx"_s), index.table,
                    traits.caseFolded(index.columns.constFirst()));
            return true;
        });
    // The extension statement goes first, and only when some index is missing, since gin_trgm_ops
    // comes from pg_trgm.
    if (read && !statements->isEmpty())
        statements->prepend(u"CREATE EXTENSION IF NOT EXISTS pg_trgm;"_s);
    return read;
}

QString report(const QStringList& statements)
{
    // No statements gives an empty report.
    if (statements.isEmpty())
        return {};
    return u"Searches would be faster with these indexes, which the database lacks. The program does not "
           "make them; the database's administrator can:"_s
        + u'\n' + statements.join(u'\n');
}

} // namespace IndexAdvice
