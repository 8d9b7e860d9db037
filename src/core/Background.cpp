#include "Background.h"

#include <QMetaObject>
#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Background {

// Lives on the owner's thread as its child: deleting the owner deletes the relay first among what
// the owner's base destructor tears down, and the relay's destructor closes the way in before any
// call posted to it could be delivered.
class Relay : public QObject {
public:
    struct Gate {
        std::mutex mutex;
        Relay* open = nullptr; // null once the relay is gone
    };

    explicit Relay(QObject* owner)
        : QObject(owner)
        , gate(std::make_shared<Gate>())
    {
        gate->open = this;
    }
    ~Relay() override
    {
        const std::lock_guard lock(gate->mutex);
        gate->open = nullptr;
    }

    std::shared_ptr<Gate> gate;
};

namespace {

    // The threads started here that have not returned. Never destroyed: a thread left running at the
    // process's end may still count itself out after static objects are gone.
    struct Census {
        std::mutex mutex;
        std::condition_variable none;
        int running = 0;
    };
    Census& census()
    {
        static auto* counted = new Census;
        return *counted;
    }

    // Starts work on a thread of its own, counted while it runs.
    void startCounted(std::function<void()> work)
    {
        Census& threads = census();
        {
            const std::lock_guard lock(threads.mutex);
            ++threads.running;
        }
        std::thread([work = std::move(work), &threads] {
            work();
            const std::lock_guard lock(threads.mutex);
            if (--threads.running == 0)
                threads.none.notify_all();
        }).detach();
    }

} // namespace

struct Job::State {
    std::shared_ptr<Relay::Gate> gate;
    std::atomic<bool> stop { false };
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

void Job::requestStop() const
{
    if (m_state)
        m_state->stop = true;
}

bool Job::stopRequested() const
{
    return m_state && m_state->stop.load(std::memory_order_relaxed);
}

const std::atomic<bool>* Job::stopFlag() const
{
    return m_state ? &m_state->stop : nullptr;
}

bool Job::isFinished() const
{
    if (!m_state)
        return true;
    const std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

void Job::wait() const
{
    if (!m_state)
        return;
    std::unique_lock lock(m_state->mutex);
    m_state->done.wait(lock, [this] { return m_state->finished; });
}

void Job::post(std::function<void()> call) const
{
    if (!m_state)
        return;
    Relay::Gate& gate = *m_state->gate;
    // Held while posting, so that the relay cannot go between the test and the post; the relay's
    // destructor waits here, and then removes the events posted to it unread.
    const std::lock_guard lock(gate.mutex);
    if (gate.open)
        QMetaObject::invokeMethod(gate.open, std::move(call), Qt::QueuedConnection);
}

Job run(QObject* owner, std::function<void(const Job&)> work, std::function<void()> finished)
{
    // One relay per owner: its child of that name, made on the owner's thread at the first run.
    auto* relay = owner->findChild<Relay*>(QStringLiteral("backgroundRelay"), Qt::FindDirectChildrenOnly);
    if (!relay) {
        relay = new Relay(owner);
        relay->setObjectName(QStringLiteral("backgroundRelay"));
    }
    auto state = std::make_shared<Job::State>();
    state->gate = relay->gate;
    const Job job(state);
    startCounted([job, state, work = std::move(work), finished = std::move(finished)] {
        work(job);
        {
            const std::lock_guard lock(state->mutex);
            state->finished = true;
        }
        state->done.notify_all();
        if (finished)
            job.post(finished);
    });
    return job;
}

void detach(std::function<void()> work)
{
    startCounted(std::move(work));
}

int running()
{
    Census& threads = census();
    const std::lock_guard lock(threads.mutex);
    return threads.running;
}

bool waitForAll(std::chrono::milliseconds bound)
{
    Census& threads = census();
    std::unique_lock lock(threads.mutex);
    return threads.none.wait_for(lock, bound, [&threads] { return threads.running == 0; });
}

} // namespace Background
