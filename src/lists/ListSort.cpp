/*
 * Computes a sort order for a list's rows from one column of their packed texts, without changing
 * the rows. Every non-empty cell is first read as a number and, if any cell fails, all cells are
 * read again as a date; each row gets a double key, and empty cells get minus infinity. If neither
 * reading fits every cell, the cells go to CollationOrder for locale text order. A stable sort of
 * (key, row) pairs then gives the row indexes.
 */
#include "ListSort.h"

#include "CollationOrder.h"
#include "ListDates.h"
#include "lists/PackedRow.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace ListSort {

namespace {

    // Sorts below every real value, so empty cells come first in ascending order and last in
    // descending order.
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
            // from_chars accepts no leading '+', so it is skipped; a first character that no
            // number can start with fails at once.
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

    // Dates and times as the lists write them, as seconds since the epoch of Julian days, so that
    // the values compare as points in time.
    class DateReader {
    public:
        explicit DateReader(const QLocale& locale)
            : m_reader(locale)
        {
        }
        bool read(QByteArrayView text, double* value)
        {
            ListDates::Reader::Reading reading;
            if (!m_reader.read(text, &reading))
                return false;
            *value = double(reading.julianDay) * 86400.0 + reading.seconds;
            return true;
        }

    private:
        ListDates::Reader m_reader;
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
            // Cancel is checked at row 0 and then every 65536 rows, which keeps the atomic load
            // out of most iterations.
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
    // Dates are tried only if numbers failed, and the second pass overwrites every key.
    const bool read = readAll(numbers) || readAll(dates);
    if (cancelled(cancel))
        return {};
    if (!read) {
        std::vector<QByteArrayView> cells(packedRows.size());
        for (size_t row = 0; row < packedRows.size(); ++row)
            cells[row] = PackedRow::cell(packedRows[row], column);
        return CollationOrder::sorted(cells, direction == Qt::DescendingOrder, locale, cancel);
    }
    // Keys were filled in row order, so the stable sort keeps equal rows in their list order.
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
