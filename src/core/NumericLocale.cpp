/*
 * pin sets LC_NUMERIC to "C" only when the current value, queried with a null argument, is neither
 * "C" nor "POSIX".
 */
#include "NumericLocale.h"

#include <clocale>
#include <cstring>

namespace NumericLocale {

bool isPinned()
{
    const char* now = std::setlocale(LC_NUMERIC, nullptr);
    return now && (std::strcmp(now, "C") == 0 || std::strcmp(now, "POSIX") == 0);
}

bool pin()
{
    if (isPinned())
        return false;
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

} // namespace NumericLocale
