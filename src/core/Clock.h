#pragma once

#include <QDateTime>

// Source of the current time, replaceable so that default dates and log lines are testable.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};

// A clock that stays where a test puts it.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& at)
        : m_at(at)
    {
    }
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }

private:
    QDateTime m_at;
};
