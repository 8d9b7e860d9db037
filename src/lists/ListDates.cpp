/*
 * Derives the lists' date and time formats from a locale and reads the texts written in them back
 * into a Julian day and seconds since midnight. Reader works out once per locale the formats, the
 * blanks a date itself holds and the order of hour, minute and second. read then splits each text
 * at the first blank after the date's own, caches the Julian day of each distinct day text, and
 * reads the time with a quick digit scan before falling back to the locale.
 */
#include "ListDates.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace ListDates {

QString dayFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A short format with a two-digit year, such as d/M/yy, becomes d/M/yyyy; one already holding
    // yyyy is kept.
    if (!format.contains(u"yyyy"_s) && format.contains(u"yy"_s))
        format.replace(QRegularExpression(u"y+"_s), u"yyyy"_s);
    return format;
}

QString timeFormat(const QLocale& locale)
{
    // Drops each t (the zone name) and trims the blank it leaves at either end, so HH:mm:ss t
    // becomes HH:mm:ss.
    return QString(locale.timeFormat(QLocale::LongFormat)).remove(u't').trimmed();
}

namespace {

    // Whether text holds word (lower case), compared without regard to ASCII case.
    bool contains(QByteArrayView text, const QByteArray& word)
    {
        // An empty word never matches, so a locale with no am or pm text never shifts the hour.
        if (word.isEmpty() || text.size() < word.size())
            return false;
        for (qsizetype start = 0; start + word.size() <= text.size(); ++start) {
            qsizetype i = 0;
            while (i < word.size() && std::tolower(uchar(text[start + i])) == uchar(word[i]))
                ++i;
            if (i == word.size())
                return true;
        }
        return false;
    }

} // namespace

Reader::Reader(const QLocale& locale)
    : m_locale(locale)
    , m_dayFormat(dayFormat(locale))
    , m_timeFormat(timeFormat(locale))
    , m_twoDigitYear(
          !m_dayFormat.contains(QLatin1String("yyyy")) && m_dayFormat.contains(QLatin1String("yy")))
    , m_am(locale.amText().toUtf8().toLower())
    , m_pm(locale.pmText().toUtf8().toLower())
{
    // Formats a sample day to count the blanks inside a date, so read can skip them; a format like
    // d MMM yyyy gives 2.
    m_daySpaces = int(locale.toString(QDate(2000, 12, 31), m_dayFormat).count(QLatin1Char(' ')));
    // The order in which hours, minutes and seconds appear in the time.
    const QString& time = m_timeFormat;
    std::vector<std::pair<qsizetype, int>> fields;
    const qsizetype hour = std::max(time.indexOf(QLatin1Char('h')), time.indexOf(QLatin1Char('H')));
    fields.emplace_back(hour < 0 ? 0 : hour, 0);
    fields.emplace_back(time.indexOf(QLatin1Char('m')), 1);
    fields.emplace_back(time.indexOf(QLatin1Char('s')), 2);
    // After sorting by position, the i-th number in a time text goes to field m_fieldOrder[i] (0
    // hour, 1 minute, 2 second); a minute or second the format lacks has position -1 and sorts
    // first.
    std::stable_sort(fields.begin(), fields.end());
    for (int i = 0; i < 3; ++i)
        m_fieldOrder[i] = fields[size_t(i)].second;
}

bool Reader::read(QByteArrayView text, Reading* reading)
{
    // The day is the text up to the blank that follows the date's own blanks.
    qsizetype split = -1;
    for (int spaces = 0, i = 0; i < text.size(); ++i) {
        // The blank counted m_daySpaces from zero is the first after the date's own; with 2 blanks
        // in the date, the third blank splits.
        if (text[i] == ' ' && spaces++ == m_daySpaces) {
            split = i;
            break;
        }
    }
    const QByteArrayView day = split < 0 ? text : text.first(split);
    const std::string key(day.data(), size_t(day.size()));
    auto found = m_days.find(key);
    if (found == m_days.end()) {
        QDate date = m_locale.toDate(QString::fromUtf8(day), m_dayFormat);
        if (date.isValid() && m_twoDigitYear && date.year() < 1970)
            date = date.addYears(100);
        // Emptied once past 100000 day texts to bound its memory; unreadable days are cached too,
        // as Invalid.
        if (m_days.size() > 100000)
            m_days.clear();
        found = m_days.emplace(key, date.isValid() ? date.toJulianDay() : Invalid).first;
    }
    if (found->second == Invalid)
        return false;
    int seconds = 0;
    // Without a blank after the date the text is a day alone, and its seconds stay 0.
    if (split >= 0 && !readTime(text.sliced(split + 1), &seconds)) {
        // Digits of another script, or a format beyond the fields: the locale reads it, slowly.
        const QTime time = m_locale.toTime(QString::fromUtf8(text.sliced(split + 1)), m_timeFormat);
        if (!time.isValid())
            return false;
        seconds = time.msecsSinceStartOfDay() / 1000;
    }
    reading->julianDay = found->second;
    reading->seconds = seconds;
    reading->hasTime = split >= 0;
    return true;
}

bool Reader::readTime(QByteArrayView text, int* seconds) const
{
    // Collects up to three runs of digits, each worth at most 99; a fourth run or a larger number
    // fails, so 1:05:30 PM gives 1, 5 and 30.
    int numbers[3] = { 0, 0, 0 };
    int count = 0;
    bool inNumber = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                if (count == 3)
                    return false;
                ++count;
                inNumber = true;
            }
            numbers[count - 1] = numbers[count - 1] * 10 + (c - '0');
            if (numbers[count - 1] > 99)
                return false;
        } else {
            inNumber = false;
        }
    }
    // Hours and minutes are required; a missing second stays 0.
    if (count < 2)
        return false;
    int parts[3] = { 0, 0, 0 };
    for (int i = 0; i < count; ++i)
        parts[m_fieldOrder[i]] = numbers[i];
    int hour = parts[0];
    // The am and pm texts are matched without ASCII case: 1 PM becomes hour 13, 12 AM hour 0, and
    // 12 PM stays 12.
    if (contains(text, m_pm) && hour < 12)
        hour += 12;
    else if (contains(text, m_am) && hour == 12)
        hour = 0;
    if (hour > 23 || parts[1] > 59 || parts[2] > 59)
        return false;
    *seconds = hour * 3600 + parts[1] * 60 + parts[2];
    return true;
}

} // namespace ListDates
