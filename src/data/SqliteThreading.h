#pragma once

// SQLite, as the SQLite ODBC driver opens it, locks a mutex around every call on a connection: two
// locks for each cell of a list, a large part of the time a long list takes to read. This program
// already lets one thread at a time use a connection (OdbcSession::mutex), so SQLite can run in its
// multi-thread mode, which drops those locks and keeps the ones that guard what connections share.
namespace SqliteThreading {

// Asks for multi-thread mode. It takes effect only before SQLite is first used in the process;
// called later, SQLite stays as it is, which is safe too.
void preferMultiThread();

} // namespace SqliteThreading
