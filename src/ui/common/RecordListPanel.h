#pragma once

#include "CheckableRowModel.h"

#include <QWidget>
#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;
class ResultSet;

// What the three list views share: a checkable list with its "Select/Deselect all" box and
// "Clear All" button, the status bar line, the main window's loading flag and the sort-change rule.
class RecordListPanel : public QWidget {
    Q_OBJECT

public:
    using StatusLine = std::function<void(const QString&)>;

    RecordListPanel(AppContext& context, QWidget* parent);

    void setStatusLine(StatusLine statusLine) { m_statusLine = std::move(statusLine); }
    // While the main window loads, filter and sort choices do not search.
    void setLoading(bool loading) { m_loading = loading; }

    CheckableRowModel* model() const { return m_model; }
    QTreeView* list() const { return m_list; }

    virtual void Search() = 0;
    // The control that takes the focus when the view is shown.
    virtual QWidget* firstControl() const = 0;

protected:
    QLabel* title(const QString& name, const QString& caption);
    QTreeView* createList(const QString& name, const QString& accessibleName, const QStringList& headers);
    QCheckBox* createSelectAll(const QString& name);
    QPushButton* createClearAll(const QString& name);
    QPushButton* button(const QString& name, const QString& caption);
    QComboBox* combo(const QString& name);
    QLineEdit* lineEdit(const QString& name);
    QRadioButton* option(const QString& name, const QString& caption);
    QLabel* label(const QString& name, const QString& caption, QWidget* buddy);

    // Lays the view out: title, filters, the Search row, the list taking the free height, and the
    // commands just under it.
    void arrange(QLabel* heading, QLayout* filters, const QList<QWidget*>& searchRow,
        const QList<QWidget*>& commands);
    // Sets the tab order to follow the widgets as listed.
    void setTabChain(const QList<QWidget*>& widgets);

    // Replaces the rows; an empty result shows its message on the status line.
    void showRows(CheckableRowModel::Rows rows, const QString& emptyMessage);
    // The same for the rows read from a result: a read that failed (the database busy, say) is
    // shown and logged when opening the result did not already, and never told as "No matching".
    void showRows(CheckableRowModel::Rows rows, const QString& emptyMessage, const ResultSet& result);
    void setStatus(const QString& text);
    // A filter combo box's pick searches unless the window is loading.
    void searchUnlessLoading();
    // A new sort position searches only outside loading, with rows listed, for a new position.
    void sortChosen(int position, qint16& remembered);

    bool isLoading() const { return m_loading; }
    AppContext& m_context;

private:
    CheckableRowModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    StatusLine m_statusLine;
    bool m_loading = false;
};
