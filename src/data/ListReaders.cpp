/*
 * Keeps at most one idle reader connection, under a mutex, for the current connection string. A
 * generation count marks which connection string each reader belongs to. take moves the idle
 * reader out, or opens a new one outside the lock, and wraps it in a handle whose deleter calls
 * giveBack. The deleter reaches the pool through a weak pointer, so the pool must be owned by a
 * shared_ptr for readers to return at all.
 */
#include "ListReaders.h"

#include "OdbcConnection.h"

void ListReaders::reset(const QString& connectionString)
{
    std::shared_ptr<OdbcConnection> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_connectionString = connectionString;
        // Readers already out carry the old generation, so giveBack sees the mismatch and drops
        // them instead of keeping them.
        ++m_generation;
        dropped = std::move(m_idle);
    }
    // Closed outside the lock: a disconnect is a round trip to the server.
}

QString ListReaders::connectionString() const
{
    const std::lock_guard lock(m_mutex);
    return m_connectionString;
}

std::shared_ptr<OdbcConnection> ListReaders::take(DbError* error)
{
    std::shared_ptr<OdbcConnection> reader;
    QString connectionString;
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        reader = std::move(m_idle);
        connectionString = m_connectionString;
        generation = m_generation;
    }
    // An idle reader whose connection died while waiting is replaced; the connect runs outside the
    // lock, so other threads are not held up by the login.
    if (!reader || !reader->isOpen()) {
        reader = std::make_shared<OdbcConnection>();
        if (!reader->open(connectionString, error))
            return {};
    }
    // The handle given out shares the reader's life and brings it back when dropped.
    const std::weak_ptr<ListReaders> pool = weak_from_this();
    OdbcConnection* raw = reader.get();
    // The handle owns nothing itself: the lambda holds the real reader, which it hands to
    // giveBack, or releases with the lambda if the pool is gone.
    return std::shared_ptr<OdbcConnection>(raw, [pool, reader, generation](OdbcConnection*) mutable {
        if (const std::shared_ptr<ListReaders> owner = pool.lock())
            owner->giveBack(std::move(reader), generation);
    });
}

void ListReaders::giveBack(std::shared_ptr<OdbcConnection> reader, quint64 generation)
{
    std::shared_ptr<OdbcConnection> dropped;
    {
        const std::lock_guard lock(m_mutex);
        // Only a reader of the current generation that is still open is kept, and only when the
        // slot is empty; a second reader returning while one is idle is closed.
        if (generation == m_generation && reader->isOpen() && !m_idle)
            m_idle = std::move(reader);
        else
            dropped = std::move(reader);
    }
}
