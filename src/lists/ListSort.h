#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <Qt>
#include <atomic>
#include <vector>

// The order of a list's rows by one column, for a click on its header: numbers as numbers, dates
// and times (as the lists write them in the locale's formats) as points in time, anything else as
// text in the locale's order. Empty cells come first in ascending order. Rows that compare equal
// keep their order. Safe to run on a worker thread: it reads only the texts it is given.
namespace ListSort {

// order[i] is the row that goes to position i. Empty when cancel was set meanwhile.
std::vector<int> order(const std::vector<QByteArrayView>& packedRows, int column, Qt::SortOrder direction,
    const QLocale& locale, const std::atomic<bool>* cancel = nullptr);

} // namespace ListSort
