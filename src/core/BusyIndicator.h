#pragma once

#include <chrono>
#include <functional>
#include <future>

// Tells the user that the program waits (on the database): the layers below the windows mark
// the wait with a Scope, and the application installs what shows it (a busy cursor). Scopes nest;
// the hook hears only the outermost begin and end of each thread.
//
// A wait that may last long goes through wait(): on the window thread the application's waiter
// keeps the window painting, takes no other input, and after a moment offers Cancel; any other
// thread simply waits.
namespace BusyIndicator {

using Hook = std::function<void(bool busy)>;

// Replaces the hook; an empty one shows nothing.
void install(Hook hook);

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

enum class WaitEnd { Ready, TimedOut, Cancelled };
using Waiter = std::function<WaitEnd(const std::shared_future<void>& done, std::chrono::milliseconds limit)>;

// Replaces the window thread's waiter; an empty one waits without answering the window.
void installWaiter(Waiter waiter);

// Waits until done is ready or limit has passed, or the user cancels (window thread only).
WaitEnd wait(const std::shared_future<void>& done, std::chrono::milliseconds limit);

// Whether the calling thread is the application's main (window) thread.
bool onWindowThread();

} // namespace BusyIndicator
