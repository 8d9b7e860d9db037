#pragma once

#include <QTableView>

class QHeaderView;

// The view of every list of records: one row per record, no hierarchy. A table view, not a tree
// view, because a tree view lays out all its rows again whenever rows are added, which grows with
// the list while it fills; here appending rows costs the same however long the list already is.
// It keeps a record list's manners: whole rows are selected, no grid, and the keys move through
// rows (Left and Right scroll, Home and End go to the first and last row) instead of cells.
class FlatListView : public QTableView {
    Q_OBJECT
public:
    explicit FlatListView(QWidget* parent = nullptr);

    // The column headers.
    QHeaderView* header() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;

private:
    void fitRowHeight();
};
