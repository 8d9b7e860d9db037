#include "SqliteThreading.h"

#include <sqlite3.h>

#include <mutex>

namespace SqliteThreading {

void preferMultiThread()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        // Nor is the memory statistic needed, which takes a lock for every allocation.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

} // namespace SqliteThreading
