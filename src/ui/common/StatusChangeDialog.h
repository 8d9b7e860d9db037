#pragma once

#include "data/StatusChanges.h"

#include <QDialog>
#include <vector>

class AppContext;
class CheckableRowModel;
class QComboBox;
class QLabel;
class QPushButton;
class ResultSet;
class StatusUndo;

// The small modal dialog that sets one status on every checked row of a list: pick a status,
// confirm once, update row by row (a failed row does not stop the others), report. The order,
// payment and License Status dialogs are configurations of it.
class StatusChangeDialog : public QDialog {
    Q_OBJECT

public:
    struct Texts {
        QString formName;
        QString caption;
        QString promptName;
        QString prompt;
        QString listName;
        QString okName;
        QString cancelName;
        QString nothingChosen;
        QString confirmation;
        QString someFailed;
        QString allDone;
        QString unexpected;
    };

    // rows: the list whose checked rows change, keyed by their first column. undo, when given,
    // learns the previous statuses of the rows changed.
    StatusChangeDialog(AppContext& context, StatusKind kind, Texts texts, CheckableRowModel* rows,
        StatusUndo* undo, QWidget* parent);

    // Every status of a status query, each shown as a blank and the name, the id as item data.
    void fillStatuses(ResultSet statuses, const QString& idColumn, const QString& nameColumn);
    // Selects a position of the list; -1 selects nothing.
    void preselect(int position);

    // Whether the updates ran (the caller refreshes its list then, in both outcomes).
    bool changesApplied() const { return m_applied; }

protected:
    // The rows whose update succeeded, with the new status's name.
    virtual void rowsChanged(const std::vector<int>& rows, const QString& statusName);

private:
    void change();

    AppContext& m_context;
    StatusKind m_kind;
    Texts m_texts;
    CheckableRowModel* m_rows;
    StatusUndo* m_undo;
    QComboBox* m_statuses;
    bool m_applied = false;
};
