#pragma once

#include "OdbcConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

class SchemaMap;
struct DbError;

// Looks up every configured table and column in the database's own catalog (SQLTables,
// SQLColumns) and names those the database lacks, each with the element and attribute that
// configures it. It runs no statement of its own on the tables.
class SchemaCheck {
public:
    // One configured table: its element, its table-name value and its column attributes.
    struct Table {
        QString element;
        QString tableAttribute;
        QString table;
        QList<std::pair<QString, QString>> columns; // attribute, column name
    };

    // The table elements of a schema map.
    static QList<Table> tablesOf(const SchemaMap& schema);

    // One line per missing name, "element / attribute: Table.Column not found", in the order
    // given. False when the catalog cannot be read; error is then filled.
    static bool missingNames(
        OdbcConnection& connection, const QList<Table>& tables, QStringList* lines, DbError* error = nullptr);

    // The listed tables that a configured table name (name, schema.name or catalog.schema.name) names.
    static QList<OdbcConnection::CatalogTable> find(
        const QList<OdbcConnection::CatalogTable>& listed, const QString& configuredName);

    // The lines under their heading, as added to a failure message; empty when nothing is missing.
    static QString report(const QStringList& lines);
};
