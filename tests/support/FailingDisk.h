#pragma once

#include "core/SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

// A disk whose nth write or nth sync (counted over every file from the moment it is put in place;
// 0 for none) fails with errorNumber, as a full disk or a failing device would. Every other call
// reaches the system. In place of the system for every SafeFileWriter while it lives.
class FailingDisk : public SafeFileWriter::Device {
public:
    FailingDisk(int failingWrite, int failingSync, int errorNumber)
        : m_writesLeft(failingWrite)
        , m_syncsLeft(failingSync)
        , m_errorNumber(errorNumber)
    {
    }

    qint64 write(int fd, const char* data, qint64 size) override
    {
        if (due(m_writesLeft))
            return -1;
        return ::write(fd, data, size_t(size));
    }
    int sync(int fd) override
    {
        if (due(m_syncsLeft))
            return -1;
        return ::fsync(fd);
    }

private:
    bool due(std::atomic<int>& left) const
    {
        if (left.load() <= 0 || left.fetch_sub(1) != 1)
            return false;
        errno = m_errorNumber;
        return true;
    }

    std::atomic<int> m_writesLeft;
    std::atomic<int> m_syncsLeft;
    const int m_errorNumber;
    const SafeFileWriter::DeviceReplacement m_inPlace { *this }; // last: the counters are ready
};
