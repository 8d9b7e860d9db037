#pragma once

#include <QString>

class Clock;

// The plain-text log: one line per entry (date, time, message), the file opened for appending
// and closed again for every entry. A failed write is ignored; the entry is lost.
class LogFile {
public:
    LogFile(QString path, const Clock& clock);

    const QString& path() const { return m_path; }
    bool exists() const;

    void LogEntry(const QString& message) const;

    // The line written for a message at the clock's current time, without its CR LF; line breaks
    // within the message become blanks.
    QString formatLine(const QString& message) const;

private:
    QString m_path;
    const Clock& m_clock;
};
