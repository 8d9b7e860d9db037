#include "ListSort.h"

#include "CollationOrder.h"
#include "lists/PackedRow.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ListSort {

namespace {

    constexpr double Empty = -std::numeric_limits<double>::infinity();

    // Numbers as the lists write them ("-12", "49.76"), or in the locale's own form.
    class NumberReader {
    public:
        explicit NumberReader(const QLocale& locale)
            : m_locale(locale)
        {
        }

        bool read(QByteArrayView text, double* value) const
        {
            const char* begin = text.data();
            const char* end = begin + text.size();
            if (begin != end && *begin == '+')
                ++begin;
            if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '-' || *begin == '.'))
                return false;
            const auto [last, error] = std::from_chars(begin, end, *value);
            if (error == std::errc() && last == end)
                return true;
            bool ok = false;
            *value = m_locale.toDouble(QString::fromUtf8(text), &ok);
            return ok;
        }

    private:
        QLocale m_locale;
    };

    // Dates and times as the lists write them: the locale's short date, then (unless midnight) a blank
    // and the time by the locale's long time format without its zone. Seconds since the epoch of
    // Julian days, so that the values compare as points in time.
    class DateReader {
    public:
        explicit DateReader(const QLocale& locale)
            : m_locale(locale)
            , m_dayFormat(locale.dateFormat(QLocale::ShortFormat))
            , m_twoDigitYear(
                  !m_dayFormat.contains(QLatin1String("yyyy")) && m_dayFormat.contains(QLatin1String("yy")))
            , m_am(locale.amText().toUtf8().toLower())
            , m_pm(locale.pmText().toUtf8().toLower())
        {
            m_daySpaces = int(locale.toString(QDate(2000, 12, 31), m_dayFormat).count(QLatin1Char(' ')));
            // The order in which hours, minutes and seconds appear in the time.
            const QString time = QString(locale.timeFormat(QLocale::LongFormat)).remove(QLatin1Char('t'));
            std::vector<std::pair<qsizetype, int>> fields;
            const qsizetype hour = std::max(time.indexOf(QLatin1Char('h')), time.indexOf(QLatin1Char('H')));
            fields.emplace_back(hour < 0 ? 0 : hour, 0);
            fields.emplace_back(time.indexOf(QLatin1Char('m')), 1);
            fields.emplace_back(time.indexOf(QLatin1Char('s')), 2);
            std::stable_sort(fields.begin(), fields.end());
            for (int i = 0; i < 3; ++i)
                m_fieldOrder[i] = fields[size_t(i)].second;
        }

        bool read(QByteArrayView text, double* value)
        {
            // The day is the text up to the blank that follows the date's own blanks.
            qsizetype split = -1;
            for (int spaces = 0, i = 0; i < text.size(); ++i) {
                if (text[i] == ' ' && spaces++ == m_daySpaces) {
                    split = i;
                    break;
                }
            }
            const QByteArrayView day = split < 0 ? text : text.first(split);
            const std::string_view key(day.data(), size_t(day.size()));
            auto found = m_days.find(std::string(key));
            if (found == m_days.end()) {
                QDate date = m_locale.toDate(QString::fromUtf8(day), m_dayFormat);
                if (date.isValid() && m_twoDigitYear && date.year() < 1970)
                    date = date.addYears(100);
                if (m_days.size() > 100000)
                    m_days.clear();
                found = m_days.emplace(std::string(key), date.isValid() ? date.toJulianDay() : Invalid).first;
            }
            if (found->second == Invalid)
                return false;
            int seconds = 0;
            if (split >= 0 && !readTime(text.sliced(split + 1), &seconds))
                return false;
            *value = double(found->second) * 86400.0 + seconds;
            return true;
        }

    private:
        bool readTime(QByteArrayView text, int* seconds) const
        {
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
            if (count < 2)
                return false;
            int parts[3] = { 0, 0, 0 };
            for (int i = 0; i < count; ++i)
                parts[m_fieldOrder[i]] = numbers[i];
            int hour = parts[0];
            if (contains(text, m_pm) && hour < 12)
                hour += 12;
            else if (contains(text, m_am) && hour == 12)
                hour = 0;
            if (hour > 23 || parts[1] > 59 || parts[2] > 59)
                return false;
            *seconds = hour * 3600 + parts[1] * 60 + parts[2];
            return true;
        }

        // Whether text holds word (lower case), compared without regard to ASCII case.
        static bool contains(QByteArrayView text, const QByteArray& word)
        {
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

        static constexpr qint64 Invalid = std::numeric_limits<qint64>::min();
        QLocale m_locale;
        QString m_dayFormat;
        bool m_twoDigitYear;
        QByteArray m_am;
        QByteArray m_pm;
        int m_daySpaces = 0;
        int m_fieldOrder[3] = { 0, 1, 2 };
        std::unordered_map<std::string, qint64> m_days;
    };

    bool cancelled(const std::atomic<bool>* cancel)
    {
        return cancel && cancel->load(std::memory_order_relaxed);
    }

} // namespace

std::vector<int> order(const std::vector<QByteArrayView>& packedRows, int column, Qt::SortOrder direction,
    const QLocale& locale, const std::atomic<bool>* cancel)
{
    std::vector<std::pair<double, int>> keys(packedRows.size());
    // Numbers, else dates, else text: the first reading that every non-empty text fits. A reading
    // that does not fit usually fails on the first rows.
    const auto readAll = [&](auto& reader) {
        for (size_t row = 0; row < packedRows.size(); ++row) {
            if (row % 65536 == 0 && cancelled(cancel))
                return false;
            const QByteArrayView text = PackedRow::cell(packedRows[row], column);
            double value = Empty;
            if (!text.isEmpty() && !reader.read(text, &value))
                return false;
            keys[row] = { value, int(row) };
        }
        return true;
    };
    NumberReader numbers(locale);
    DateReader dates(locale);
    const bool read = readAll(numbers) || readAll(dates);
    if (cancelled(cancel))
        return {};
    if (!read) {
        std::vector<QByteArrayView> cells(packedRows.size());
        for (size_t row = 0; row < packedRows.size(); ++row)
            cells[row] = PackedRow::cell(packedRows[row], column);
        return CollationOrder::sorted(cells, direction == Qt::DescendingOrder, locale, cancel);
    }
    if (direction == Qt::AscendingOrder)
        std::stable_sort(
            keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(
            keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> result(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        result[i] = keys[i].second;
    return result;
}

} // namespace ListSort
