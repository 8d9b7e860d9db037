#pragma once

#include "CheckableRowModel.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

// Totals for a list's status line, read from the rows off the window thread: exact sums of amount
// columns (their kept values, in the plain "-1234.50" form, added as decimals, never as floating
// point) and counts of the rows per value of a column.
namespace ListTotals {

// An exact decimal sum: digits after the point up to Scale, more are a value it cannot hold.
class DecimalSum {
public:
    static constexpr int Scale = 9;
    // False (and the sum left as it was) for a text that is no plain decimal number.
    bool add(QByteArrayView text);
    // With as many decimals as the longest value added, at least two.
    QString text() const;
    // Adds another sum (of other rows) to this one.
    void add(const DecimalSum& other);

private:
    __int128 m_units = 0; // of 10^-Scale
    int m_decimals = 2;
};

// The sums of the columns over the rows (only the checked ones when asked), as texts.
QStringList sums(
    const CheckableRowModel::TextSnapshot& rows, const std::vector<int>& columns, bool checkedOnly);

// The rows per value of the column, in the order the values first appear: "Sent 4, Revoked 2".
QString counts(const CheckableRowModel::TextSnapshot& rows, int column);

} // namespace ListTotals
