#include "FlatListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

FlatListView::FlatListView(QWidget* parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false); // Tab leaves the list for the next control
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // One height for every row, so that a long list lays out in constant time.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setStretchLastSection(true);
    fitRowHeight();
}

QHeaderView* FlatListView::header() const
{
    return horizontalHeader();
}

QModelIndex FlatListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (action) {
    case MoveLeft:
    case MoveRight:
        horizontalScrollBar()->triggerAction((action == MoveLeft) != (layoutDirection() == Qt::RightToLeft)
                ? QAbstractSlider::SliderSingleStepSub
                : QAbstractSlider::SliderSingleStepAdd);
        return current;
    case MoveHome:
    case MoveEnd: {
        const QModelIndex row = QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
        return current.isValid() && row.isValid() ? row.siblingAtColumn(current.column()) : row;
    }
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void FlatListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowHeight();
    QTableView::changeEvent(event);
}

// As high as a line of text or a check box, whichever is higher, with a little room.
void FlatListView::fitRowHeight()
{
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(qMax(fontMetrics().height(), indicator) + 6);
}
