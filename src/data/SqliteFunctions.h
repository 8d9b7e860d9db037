#pragma once

// SQL functions that the SQLite connections of this process get as they open, whichever library
// opens them (the SQLite ODBC driver links the same SQLite as this program).
namespace SqliteFunctions {

// Replaces SQLite's UPPER, which changes ASCII letters only, by one that upper-cases every letter
// as PostgreSQL's UPPER does under a Unicode collation, so that a name filter ignores the case of
// "Dvořák" as it does that of "Smith". Takes effect for connections opened afterwards; calling it
// again does nothing.
void install();

// The statement whose one value tells whether the connection is inside a transaction (1) or not (0).
inline constexpr char InTransactionQuery[] = "SELECT tessaly_in_transaction()";

} // namespace SqliteFunctions
