#include "ListTotals.h"

#include "PackedRow.h"

#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace ListTotals {

bool DecimalSum::add(QByteArrayView text)
{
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

QStringList sums(
    const CheckableRowModel::TextSnapshot& rows, const std::vector<int>& columns, bool checkedOnly)
{
    std::vector<DecimalSum> totals(columns.size());
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        if (checkedOnly && !rows.checked[row])
            continue;
        for (size_t c = 0; c < columns.size(); ++c)
            totals[c].add(rows.value(row, columns[c]));
    }
    QStringList texts;
    for (const DecimalSum& total : totals)
        texts << total.text();
    return texts;
}

QString counts(const CheckableRowModel::TextSnapshot& rows, int column)
{
    QHash<QByteArray, qsizetype> seen;
    QList<QByteArray> order;
    for (const QByteArrayView packed : rows.rows) {
        const QByteArray value = PackedRow::cell(packed, column).toByteArray();
        auto found = seen.find(value);
        if (found == seen.end()) {
            seen.insert(value, 1);
            order << value;
        } else {
            ++found.value();
        }
    }
    QStringList parts;
    for (const QByteArray& value : std::as_const(order)) {
        const QString name = QString::fromUtf8(value).trimmed();
        parts << (name.isEmpty() ? u"(none)"_s : name) + u' '
                + QLocale().toString(qlonglong(seen.value(value)));
    }
    return parts.join(u", "_s);
}

} // namespace ListTotals
