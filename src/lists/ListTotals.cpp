/*
 * Adds amount columns exactly and counts rows per value. Both split the rows into parts run
 * through RowParts and then merge the parts' results in order. DecimalSum keeps a total as a
 * signed 128-bit count of 10^-9 units plus the most decimals seen: add parses one plain decimal
 * text, and text writes the total back with that many decimals.
 */
#include "ListTotals.h"

#include "PackedRow.h"
#include "RowParts.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ListTotals {

bool DecimalSum::add(QByteArrayView text)
{
    // Parses an optional sign, digits and at most one point. Any other character, more than Scale
    // decimals, a whole part past 2^90, or no digit at all returns false before the total changes.
    text = text.trimmed();
    if (text.isEmpty())
        return true; // an empty amount counts as nothing
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        ++i;
    }
    __int128 whole = 0;
    __int128 fraction = 0;
    int decimals = 0;
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                if (++decimals > Scale)
                    return false;
                fraction = fraction * 10 + (c - '0');
            } else {
                whole = whole * 10 + (c - '0');
                if (whole > (__int128(1) << 90))
                    return false;
            }
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    // Scales the fraction to nine places: "-12.5" gives whole 12 and fraction 500000000, so
    // 12500000000 units, negated.
    for (int d = decimals; d < Scale; ++d)
        fraction *= 10;
    __int128 pow = 1;
    for (int d = 0; d < Scale; ++d)
        pow *= 10;
    const __int128 units = whole * pow + fraction;
    m_units += negative ? -units : units;
    m_decimals = std::max(m_decimals, decimals);
    return true;
}

QString DecimalSum::text() const
{
    // Writes the magnitude's digits and pads them to at least Scale+1, so there is a whole digit,
    // then keeps m_decimals of the nine fraction digits. 125000000 units with three decimals read
    // "0.125"; zero reads "0.00".
    __int128 value = m_units < 0 ? -m_units : m_units;
    QString digits;
    while (value > 0) {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    }
    while (digits.size() <= Scale)
        digits.prepend(u'0');
    QString whole = digits.left(digits.size() - Scale);
    const QString fraction = digits.right(Scale).left(m_decimals);
    return (m_units < 0 ? u"-"_s : QString()) + whole + u'.' + fraction;
}

void DecimalSum::add(const DecimalSum& other)
{
    m_units += other.m_units;
    m_decimals = std::max(m_decimals, other.m_decimals);
}

QStringList sums(
    const CheckableRowModel::TextSnapshot& rows, const std::vector<int>& columns, bool checkedOnly)
{
    // Each part of a long list is summed on a core of its own; the parts' sums are added after.
    const auto partSums = RowParts::run(rows.rows.size(), [&](size_t first, size_t end) {
        std::vector<DecimalSum> totals(columns.size());
        for (size_t row = first; row < end; ++row) {
            // Unchecked rows are skipped only when checkedOnly is set, and a text that add refuses
            // adds nothing.
            if (checkedOnly && !rows.checked[row])
                continue;
            for (size_t c = 0; c < columns.size(); ++c)
                totals[c].add(rows.value(row, columns[c]));
        }
        return totals;
    });
    std::vector<DecimalSum> totals(columns.size());
    // The parts' totals are added column by column, and the decimals become the largest any part
    // saw.
    for (const std::vector<DecimalSum>& part : partSums) {
        for (size_t c = 0; c < columns.size(); ++c)
            totals[c].add(part[c]);
    }
    QStringList texts;
    for (const DecimalSum& total : totals)
        texts << total.text();
    return texts;
}

namespace {

    // Rows per value, and the values in the order they first appear.
    struct Counts {
        QHash<QByteArray, qsizetype> seen;
        QList<QByteArray> order;

        // A value's first sighting fixes its place in order; later sightings only add rows.
        void add(const QByteArray& value, qsizetype rows)
        {
            auto found = seen.find(value);
            if (found == seen.end()) {
                seen.insert(value, rows);
                order << value;
            } else {
                found.value() += rows;
            }
        }
    };

} // namespace

QString counts(const CheckableRowModel::TextSnapshot& rows, int column)
{
    // Each part of a long list is counted on a core of its own; joined in the rows' order, the
    // values keep the order in which they first appear in the whole list.
    const auto partCounts = RowParts::run(rows.rows.size(), [&](size_t first, size_t end) {
        Counts part;
        for (size_t row = first; row < end; ++row)
            part.add(PackedRow::cell(rows.rows[row], column).toByteArray(), 1);
        return part;
    });
    Counts all;
    for (const Counts& part : partCounts) {
        // Parts come in row order, so merging each part's values in its own first-seen order keeps
        // the first appearances of the whole list.
        for (const QByteArray& value : part.order)
            all.add(value, part.seen.value(value));
    }
    QStringList parts;
    for (const QByteArray& value : std::as_const(all.order)) {
        const QString name = QString::fromUtf8(value).trimmed();
        // Values are trimmed, blank ones read "(none)", and counts are written in the current
        // locale's number form.
        parts << (name.isEmpty() ? u"(none)"_s : name) + u' '
                + QLocale().toString(qlonglong(all.seen.value(value)));
    }
    return parts.join(u", "_s);
}

} // namespace ListTotals
