#pragma once

#include "core/Background.h"

#include <QWidget>
#include <vector>

class CheckableRowModel;
class QLabel;
class QLineEdit;
class FlatListView;

// Find in the list (Ctrl+F): a bar over a list that finds a text in the shown columns of the rows
// listed, without asking the database, and moves the selection from match to match (Enter or F3
// the next, Shift+Enter or Shift+F3 the previous), saying "3 of 41". Ticks are left alone. The
// rows are searched off the window thread, so that a million rows never hold the window.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(FlatListView* list, CheckableRowModel* model, QWidget* parent);

    // Shows the bar with the focus in its box, the text there selected.
    void open();
    void next() { step(+1); }
    void previous() { step(-1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close();
    void step(int direction);
    // Searches the rows for the box's text; then goes on with the step asked for meanwhile.
    void search();
    void found(std::vector<int> rows, quint64 generation);
    void show(int match);
    void rowsChanged();

    FlatListView* m_list;
    CheckableRowModel* m_model;
    QLineEdit* m_text;
    QLabel* m_count;
    QString m_searched; // the text of the last search started
    Background::Job m_job;
    quint64 m_generation = 0;
    std::vector<int> m_found;
    bool m_current = false; // m_found holds the matches of the box's text in the rows as they are
    int m_match = -1;
    int m_pendingStep = 0;
};
