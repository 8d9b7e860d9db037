#pragma once

// The benchmarks' generated database: N License Keys with their orders, customers, statuses and
// frames, built by sqlite3 and copied into PostgreSQL when asked; and the tests' schema names.

#include "BenchTools.h"
#include "config/SchemaMap.h"

#include <QString>

namespace Bench {

// Builds a fresh SQLite database of keys License Keys in file.
void buildDatabase(const QString& file, int keys);
// Copies the generated SQLite database into the PostgreSQL server, table by table through CSV, into
// the tests' PostgreSQL schema: the same rows on both databases. folder holds the CSV files meanwhile.
void loadIntoPostgres(const QString& sqliteFile, const PsqlTarget& target, const QString& folder);
// The lines a PostgreSQL server logged as statements it ran, from a position of its log on.
int loggedStatements(const QString& logFile, qint64 from);
// The table and column names of the test fixtures, as the tests give them to the program.
SchemaMap fixtureSchema();

} // namespace Bench
