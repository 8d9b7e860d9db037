/*
 * Keeps one process-wide hook and waiter behind a mutex, plus a nesting count for each thread. A
 * Scope calls the hook with true only when its thread's count goes from 0 to 1, and with false
 * only when it returns to 0. notify copies the hook under the lock and calls it after the lock is
 * released, so a hook that calls install does not block on the mutex.
 */
#include "BusyIndicator.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace BusyIndicator {

namespace {

    std::mutex g_mutex;
    Hook g_hook;
    Waiter g_waiter;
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

void installWaiter(Waiter waiter)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_waiter = std::move(waiter);
}

bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

WaitEnd wait(const std::shared_future<void>& done, std::chrono::milliseconds limit)
{
    Waiter waiter;
    // Only the window thread takes the installed waiter; any other thread waits on the future
    // directly, up to limit.
    if (onWindowThread()) {
        const std::lock_guard<std::mutex> lock(g_mutex);
        waiter = g_waiter;
    }
    if (waiter)
        return waiter(done, limit);
    return done.wait_for(limit) == std::future_status::ready ? WaitEnd::Ready : WaitEnd::TimedOut;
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
