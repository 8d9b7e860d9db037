#pragma once

#include "DbTypes.h"

#include <QString>
#include <memory>
#include <mutex>

class OdbcConnection;

// The connections on which lists are read on worker threads, where the database asks for
// connections of their own (DriverTraits::listReaderOptions): one is kept open between searches,
// so that a search costs no login and the driver's catalog cache stays warm. Taken and given back
// on any thread.
class ListReaders : public std::enable_shared_from_this<ListReaders> {
public:
    // The connection string of the readers from now on; the idle reader is closed, and those still
    // out are closed when they come back.
    void reset(const QString& connectionString);
    QString connectionString() const;

    // A reader: the idle one while it is open, else a new one, connected on the calling thread.
    // It goes back to the pool when the last copy of the handle is dropped. Null on failure, with
    // error filled.
    std::shared_ptr<OdbcConnection> take(DbError* error);

private:
    void giveBack(std::shared_ptr<OdbcConnection> reader, quint64 generation);

    mutable std::mutex m_mutex; // guards what follows
    QString m_connectionString;
    quint64 m_generation = 0;
    std::shared_ptr<OdbcConnection> m_idle;
};
