#pragma once

#include "OdbcConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

class SchemaMap;

// The indexes the program's searches and joins look up by (the Find box's whole values, a key's
// order line, an order's customer), under the configured names, and the statements that would make
// those a database lacks. Advice for the database's administrator only: the program never changes
// a schema it did not create.
namespace IndexAdvice {

struct Index {
    QString table; // as configured (may name a schema)
    QStringList columns;
};

// The indexes wanted under the names of schema; those whose names are not all configured are left out.
QList<Index> wanted(const SchemaMap& schema);

// For every wanted index the database lacks, the statement that makes it. An index counts as there
// when one of the table's indexes starts with its columns, in order (names compared without regard
// to case); a table the catalog does not list is left to the check of missing names. False when the
// catalog cannot be read, with error filled.
bool missing(OdbcConnection& connection, const QList<Index>& wanted, QStringList* statements,
    DbError* error = nullptr);

// The columns the Find box searches for a text anywhere, one index each.
QList<Index> wantedForText(const SchemaMap& schema);

// For every such column without a trigram index, where the database offers one
// (DriverTraits::indexDefinitionsQuery), the statement that makes it on the expression the search
// compares, after the one that installs the trigram extension. Nothing where the database offers
// none. False when the catalog cannot be read, with error filled.
bool missingForText(OdbcConnection& connection, const QList<Index>& wanted, QStringList* statements,
    DbError* error = nullptr);

// The statements under their heading, as the Database Configuration view shows them.
QString report(const QStringList& statements);

} // namespace IndexAdvice
