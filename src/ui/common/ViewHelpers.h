#pragma once

#include "data/ResultSet.h"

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

// Fills a filter list with " All" (id -1) and one " name" entry per row. After a failed read
// (shown and logged) only " All" is offered, never part of the list.
inline void fillFilter(QComboBox* box, ResultSet rows, const QString& idColumn, const QString& nameColumn)
{
    box->clear();
    box->addItem(QStringLiteral(" All"), -1);
    const int id = rows.columnIndex(idColumn);
    const int name = rows.columnIndex(nameColumn);
    while (rows.next())
        box->addItem(QStringLiteral(" ") + rows.text(name), rows.value(id));
    while (rows.failed() && box->count() > 1)
        box->removeItem(1);
}

} // namespace ViewHelpers
