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

} // namespace ViewHelpers
