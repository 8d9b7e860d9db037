/*
 * Compares the configured schema map with the database catalog. tablesOf turns each table element
 * into a Table holding its table name and its column attributes. missingNames reads the catalog's
 * table list once and resolves each configured table name with find. It fetches the columns of
 * each matched table only once, through a cache, and adds a line for each table or column that is
 * not found. report then puts those lines under one heading.
 */
#include "SchemaCheck.h"

#include "OdbcConnection.h"
#include "SqlNames.h"
#include "config/SchemaMap.h"

#include <QHash>

using namespace Qt::StringLiterals;

QList<SchemaCheck::Table> SchemaCheck::tablesOf(const SchemaMap& schema)
{
    QList<Table> tables;
    for (const SchemaMap::TableElement& element : SchemaMap::tableElements()) {
        // The table-name attribute becomes the table itself; every other attribute of the element
        // is taken as a column, in the element's attribute order.
        Table table { element.element, u"table-name"_s, schema.value(element.element, u"table-name"_s), {} };
        for (const QString& attribute : element.attributes) {
            if (attribute != u"table-name")
                table.columns.append({ attribute, schema.value(element.element, attribute) });
        }
        tables.append(table);
    }
    return tables;
}

QList<OdbcConnection::CatalogTable> SchemaCheck::find(
    const QList<OdbcConnection::CatalogTable>& listed, const QString& configuredName)
{
    QList<OdbcConnection::CatalogTable> found;
    const QList<SqlNames::Part> parts = SqlNames::split(configuredName);
    if (parts.isEmpty())
        return found;
    // name, or schema.name, or catalog.schema.name
    for (const OdbcConnection::CatalogTable& candidate : listed) {
        const qsizetype n = parts.size();
        // Parts are matched from the right, and the last one is always the table name, so "Orders"
        // matches Orders in any schema or catalog and can yield several candidates.
        if (!SqlNames::matches(parts.at(n - 1), candidate.name))
            continue;
        // A two-part name may also be catalog.name for a table listed without a schema. With both
        // parts plain, "Sales.Orders" matches schema sales with name ORDERS, or catalog Sales with
        // an empty schema.
        if (n >= 2 && !SqlNames::matches(parts.at(n - 2), candidate.schema)
            && !(n == 2 && candidate.schema.isEmpty() && SqlNames::matches(parts.at(0), candidate.catalog)))
            continue;
        if (n >= 3 && !SqlNames::matches(parts.at(n - 3), candidate.catalog))
            continue;
        found.append(candidate);
    }
    return found;
}

bool SchemaCheck::missingNames(
    OdbcConnection& connection, const QList<Table>& tables, QStringList* lines, DbError* error)
{
    // Lines are cleared first, so on a false return they hold only what was found before the
    // failing catalog call.
    lines->clear();
    QList<OdbcConnection::CatalogTable> listed;
    if (!connection.tables(&listed, error))
        return false;

    QHash<QString, QStringList> columnCache; // catalog/schema/table -> its columns
    for (const Table& table : tables) {
        const QString where = table.element + u" / "_s;
        const QList<OdbcConnection::CatalogTable> found = find(listed, table.table);
        if (found.isEmpty()) {
            *lines << where + table.tableAttribute + u": "_s + table.table + u" not found"_s;
            continue;
        }
        QStringList available;
        for (const OdbcConnection::CatalogTable& candidate : found) {
            // The unit separator keeps the parts of the key apart, so catalog "a" with schema
            // "b.c" and catalog "a.b" with schema "c" give different keys.
            const QString key = candidate.catalog + u'\x1f' + candidate.schema + u'\x1f' + candidate.name;
            if (!columnCache.contains(key)) {
                QList<OdbcConnection::CatalogColumn> columns;
                if (!connection.columns(candidate, &columns, error))
                    return false;
                QStringList names;
                for (const OdbcConnection::CatalogColumn& column : std::as_const(columns))
                    names << column.name;
                columnCache.insert(key, names);
            }
            // The columns of all matched tables are pooled, so a configured column counts as
            // present when any of them has it.
            available += columnCache.value(key);
        }
        for (const auto& [attribute, column] : table.columns) {
            const QList<SqlNames::Part> columnParts = SqlNames::split(column);
            bool present = false;
            if (!columnParts.isEmpty()) {
                for (const QString& name : available) {
                    // Only the last part of a configured column is compared, so "o.Total" is
                    // checked as Total. A column that splits into no parts is always reported.
                    if (SqlNames::matches(columnParts.constLast(), name)) {
                        present = true;
                        break;
                    }
                }
            }
            if (!present)
                *lines << where + attribute + u": "_s + table.table + u'.' + column + u" not found"_s;
        }
    }
    return true;
}

QString SchemaCheck::report(const QStringList& lines)
{
    if (lines.isEmpty())
        return {};
    return u"The database lacks these configured tables and columns:\n"_s + lines.join(u'\n');
}
