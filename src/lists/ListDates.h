#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <limits>
#include <string>
#include <unordered_map>

// How the lists write dates and times, and reading those texts back: the locale's short date with
// a four-digit year (a two-digit year would make 1999 and 2099 one text), then, unless the time is
// midnight, a blank and the locale's long time without its zone name.
namespace ListDates {

QString dayFormat(const QLocale& locale);
QString timeFormat(const QLocale& locale);

// A list's date text read back in the locale that wrote it. Days repeat down a column, so each
// day's text is read once. Used by the header sort and by exports that write real dates.
class Reader {
public:
    explicit Reader(const QLocale& locale);

    struct Reading {
        qint64 julianDay = 0;
        int seconds = 0; // since midnight
        bool hasTime = false;
    };
    // False when the text is not a date as the lists write them.
    bool read(QByteArrayView text, Reading* reading);

private:
    bool readTime(QByteArrayView text, int* seconds) const;

    static constexpr qint64 Invalid = std::numeric_limits<qint64>::min();
    QLocale m_locale;
    QString m_dayFormat;
    QString m_timeFormat;
    bool m_twoDigitYear;
    QByteArray m_am;
    QByteArray m_pm;
    int m_daySpaces = 0;
    int m_fieldOrder[3] = { 0, 1, 2 };
    std::unordered_map<std::string, qint64> m_days;
};

} // namespace ListDates
