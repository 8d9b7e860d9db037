#include "SqliteFunctions.h"

#include "StatementCancel.h"

#include <QString>

#include <mutex>
#include <sqlite3.h>

namespace SqliteFunctions {

namespace {

    void unicodeUpper(sqlite3_context* context, int, sqlite3_value** argv)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!text) {
            sqlite3_result_null(context);
            return;
        }
        const int bytes = sqlite3_value_bytes(argv[0]);
        bool ascii = true;
        for (int i = 0; i < bytes && ascii; ++i)
            ascii = (uchar(text[i]) & 0x80) == 0;
        if (ascii) {
            // Most names are ASCII: no conversion through UTF-16 for them.
            auto* upper = static_cast<char*>(sqlite3_malloc(bytes + 1));
            if (!upper) {
                sqlite3_result_error_nomem(context);
                return;
            }
            for (int i = 0; i < bytes; ++i)
                upper[i] = (text[i] >= 'a' && text[i] <= 'z') ? char(text[i] - 'a' + 'A') : text[i];
            upper[bytes] = '\0';
            sqlite3_result_text(context, upper, bytes, sqlite3_free);
            return;
        }
        const QByteArray upper = QString::fromUtf8(text, bytes).toUpper().toUtf8();
        sqlite3_result_text(context, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
    }

    // Whether the connection is inside a transaction: SQLite ends one by itself on a full disk or an
    // I/O error, and what follows would then run outside it, each statement committed at once.
    void inTransaction(sqlite3_context* context, int, sqlite3_value**)
    {
        sqlite3_result_int(context, sqlite3_get_autocommit(sqlite3_context_db_handle(context)) ? 0 : 1);
    }

    // SQLite's driver must not be called from a second thread while it runs a statement, so a
    // statement whose work was cancelled ends itself: SQLite asks this every so many steps, on the
    // thread running the statement, and ends it as interrupted.
    int stopWhenCancelled(void*)
    {
        return StatementCancel::currentIsCancelled() ? 1 : 0;
    }
    constexpr int StepsBetweenStopChecks = 10000;

    int registerFunctions(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_progress_handler(db, StepsBetweenStopChecks, stopWhenCancelled, nullptr);
        sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            nullptr, unicodeUpper, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(
            db, "tessaly_in_transaction", 0, SQLITE_UTF8, nullptr, inTransaction, nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registerFunctions)); });
}

} // namespace SqliteFunctions
