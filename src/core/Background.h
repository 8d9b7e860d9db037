#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// The one way work leaves the window thread. run() starts the work on a thread of its own and hands
// what it sends back to functions that run on the owner's thread, through a relay object that the
// owner owns: once the owner (and so the relay) is gone, whatever is still on its way is dropped,
// never called on a dead object. Which thread may touch what is written down in CONTRIBUTING.md.
namespace Background {

class Relay;

// A running piece of work, as its starter and the work itself see it.
class Job {
public:
    Job() = default;

    // Asks the work to stop; the work sees it through stopRequested() and ends early.
    void requestStop() const;
    bool stopRequested() const;
    // The flag behind stopRequested(), for code that looks at a flag of its own.
    const std::atomic<bool>* stopFlag() const;
    // Whether the work has returned.
    bool isFinished() const;
    // Waits until the work has returned. Whatever it posted is still delivered later, in order.
    void wait() const;
    bool isValid() const { return bool(m_state); }

    // From the work: runs call on the owner's thread, after what was posted before, unless the
    // owner is gone by then.
    void post(std::function<void()> call) const;

    struct State;
    explicit Job(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

private:
    std::shared_ptr<State> m_state;
};

// Runs work on a new thread. finished (when given) runs on the owner's thread once the work has
// returned and everything it posted has been delivered; it is dropped with the owner like the rest.
Job run(QObject* owner, std::function<void(const Job&)> work, std::function<void()> finished = {});

// Runs work on a new thread that nobody waits for (a driver call whose caller gave up waiting, a
// cancel request sent to a server). Counted with run()'s threads, so that the process can let them
// end before it unloads the libraries they are inside.
void detach(std::function<void()> work);

// How many threads started by run() or detach() have not returned yet.
int running();
// Waits until every thread started by run() or detach() has returned, at most for bound; false when
// one is still inside a call that has not returned (a driver waiting on a server that is gone).
bool waitForAll(std::chrono::milliseconds bound);

} // namespace Background
