#pragma once

#include <QComboBox>
#include <QDateTime>

// Small rules the list views share.
namespace ViewHelpers {

// Selects a remembered combo position; -1 or a position past the entries selects the first.
inline void selectPosition(QComboBox* combo, int position)
{
    combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : 0);
}

// The id filter of a combo box with " All" first: its item data, or -1 for " All" (then selected).
inline qint32 idFilter(QComboBox* combo)
{
    if (combo->currentIndex() > 0)
        return qint32(combo->currentData().toLongLong());
    combo->setCurrentIndex(0);
    return -1;
}

// A date range of whole days: from the first moment of the first day to the last of the last, so
// that orders placed on the last day, at any time, are in it.
inline QDateTime rangeStart(const QDate& day) { return QDateTime(day, QTime(0, 0)); }
inline QDateTime rangeEnd(const QDate& day) { return QDateTime(day, QTime(23, 59, 59, 999)); }

} // namespace ViewHelpers
