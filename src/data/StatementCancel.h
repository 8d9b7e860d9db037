#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// Stops, from another thread, the statements one piece of work runs: a list the user stops or
// closes, a statement whose wait was given up. The work runs inside a Scope on its own thread, and
// every statement it starts there ends once cancel() was called, however far it got:
// - a driver that takes a cancel request from a second thread (PostgreSQL's) is sent SQLCancel for
//   the statement running, on a thread of its own, so that the caller never waits on the network;
// - SQLite's driver must not be called while it runs a statement on another thread, so SQLite checks
//   the flag itself as it steps (a progress handler) and ends the statement as interrupted.
// A statement the work starts after cancel() does not run at all.
class StatementCancel : public std::enable_shared_from_this<StatementCancel> {
public:
    static std::shared_ptr<StatementCancel> create();

    // Any thread; returns at once.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // Makes the statements the calling thread runs stoppable through cancel, while it lives.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<StatementCancel> cancel);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<StatementCancel> m_cancel;
        StatementCancel* m_outer;
    };
    // The cancel of the scope the calling thread runs in; null outside any.
    static StatementCancel* current();
    // Whether the statement the calling thread runs is to stop now (SQLite's progress check).
    static bool currentIsCancelled();

    // For the ODBC layer, on the scope's thread: the statement about to run, to be sent a cancel
    // request; false when cancel() came first.
    bool attach(void* statement);
    // The statement is about to be freed: no cancel request reaches it once this returns.
    void detach(void* statement);

private:
    StatementCancel() = default;

    std::atomic<bool> m_cancelled { false };
    std::mutex m_mutex; // guards m_statement, and is held while a cancel request is sent to it
    void* m_statement = nullptr;
};
