#include "BusyIndicator.h"

#include <mutex>

namespace BusyIndicator {

namespace {

    std::mutex g_mutex;
    Hook g_hook;
    thread_local int t_depth = 0;

    void notify(bool busy)
    {
        Hook hook;
        {
            const std::lock_guard<std::mutex> lock(g_mutex);
            hook = g_hook;
        }
        if (hook)
            hook(busy);
    }

} // namespace

void install(Hook hook)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_hook = std::move(hook);
}

Scope::Scope()
{
    if (t_depth++ == 0)
        notify(true);
}

Scope::~Scope()
{
    if (--t_depth == 0)
        notify(false);
}

} // namespace BusyIndicator
