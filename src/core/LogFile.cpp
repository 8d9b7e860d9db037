#include "LogFile.h"

#include "Clock.h"

#include <QFile>
#include <QLocale>

using namespace Qt::StringLiterals;

LogFile::LogFile(QString path, const Clock& clock)
    : m_path(std::move(path))
    , m_clock(clock)
{
}

bool LogFile::exists() const
{
    return QFile::exists(m_path);
}

static QString longTimeFormat(const QLocale& locale)
{
    // The long format of QLocale carries a time-zone name; the log line keeps the time alone.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return format.trimmed();
}

QString LogFile::formatLine(const QString& message) const
{
    const QLocale locale = QLocale::system();
    const QDateTime at = m_clock.now();
    // One entry is one line: the line breaks of a message (a database error's text has some) become
    // blanks, so that no part of the entry looks like a line of its own.
    QString text = message;
    text.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    return locale.toString(at.date(), QLocale::ShortFormat) + u' '
        + locale.toString(at.time(), longTimeFormat(locale)) + u' ' + text;
}

void LogFile::LogEntry(const QString& message) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((formatLine(message) + u"\r\n"_s).toUtf8());
}
