#pragma once

#include "data/ChangeHistory.h"

#include <QDialog>

class AppContext;
class HistoryView;
class QLabel;

// A window over the history of changes: the whole history (View > History), or the entries of one
// record ("History..." in the record's windows), newest first, with the count of what is listed.
class HistoryDialog : public QDialog {
    Q_OBJECT

public:
    // record empty: the whole history, filled when Search is pressed; else that record's entries,
    // filled at once.
    HistoryDialog(AppContext& context, const HistoryFilter& record = {}, QWidget* parent = nullptr);

    HistoryView* view() const { return m_view; }
    QString statusText() const;

    // Opens the history of one record over a window, modal: what the record windows' "History..."
    // buttons do.
    static void showRecord(AppContext& context, const QString& table, const QString& record, QWidget* parent);

private:
    HistoryView* m_view;
    QLabel* m_status;
};
