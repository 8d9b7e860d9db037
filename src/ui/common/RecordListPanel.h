#pragma once

#include "CheckableRowModel.h"
#include "ListLoader.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class AppContext;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;
class QEventLoop;
class QThread;
class ResultSet;

// What the three list views share: a checkable list with its "Select/Deselect all" box and
// "Clear All" button, the status bar line, the main window's loading flag and the sort-change rule.
class RecordListPanel : public QWidget {
    Q_OBJECT

public:
    using StatusLine = std::function<void(const QString&)>;

    RecordListPanel(AppContext& context, QWidget* parent);
    ~RecordListPanel() override;

    void setStatusLine(StatusLine statusLine) { m_statusLine = std::move(statusLine); }
    // While the main window loads, filter and sort choices do not search.
    void setLoading(bool loading) { m_loading = loading; }

    CheckableRowModel* model() const { return m_model; }
    QTreeView* list() const { return m_list; }

    virtual void Search() = 0;

    // Whether rows are still being read.
    bool isFilling() const;
    // Waits until the list is complete, with a dialog whose Stop ends the reading there; a command
    // acting on the rows runs after it, so that it never sees half a list.
    void finishLoad();
    // Ends the reading and keeps the rows read so far (Escape, or Search while reading).
    void stopLoad();
    // "Export List...": the list as a CSV file.
    void exportList();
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
    void arrange(
        QLabel* heading, QLayout* filters, const QList<QWidget*>& searchRow, const QList<QWidget*>& commands);
    // Sets the tab order to follow the widgets as listed.
    void setTabChain(const QList<QWidget*>& widgets);
    // The view's default button: Enter in a filter control, or on the focused button, clicks it.
    void setSearchButton(QPushButton* search);
    // A name filter box: its accessible name and a placeholder saying what "*" does.
    static void describeNameFilter(QLineEdit* box, const QString& accessibleName);
    void keyPressEvent(QKeyEvent* event) override;

    // Readies the list for a search: any reading stops, the rows go, the header arrow and the
    // status line are cleared.
    void clearForSearch();
    // Makes the reader of a result's current row.
    using RowReaderFactory = std::function<ListLoader::ReadRow(const ResultSet&)>;
    // Fills the list from a query's result: the first screenful at once, the rest on a worker
    // thread in batches with a running count on the status line. kind names the records in the
    // count ("License Key"); an empty result shows emptyMessage.
    void loadRows(
        ResultSet result, const RowReaderFactory& reader, const QString& kind, const QString& emptyMessage);
    // Search pressed: stops a running fill, else searches.
    void searchClicked();
    void setStatus(const QString& text);
    // A filter combo box's pick searches unless the window is loading.
    void searchUnlessLoading();
    // A new sort position searches only outside loading, with rows listed, for a new position.
    void sortChosen(int position, qint16& remembered);

    bool isLoading() const { return m_loading; }
    AppContext& m_context;

private:
    void rowsArrived(CheckableRowModel::Rows&& rows);
    void fillEnded(bool stopped, const QString& errorText);
    void sortRequested(int column, Qt::SortOrder order);
    void startSort(int column, Qt::SortOrder order);
    void cancelSort();

    CheckableRowModel* m_model = nullptr;
    QTreeView* m_list = nullptr;
    QPushButton* m_search = nullptr;
    QCheckBox* m_selectAll = nullptr;
    StatusLine m_statusLine;
    bool m_loading = false;

    ListLoader* m_loader = nullptr;
    QString m_kind;
    QString m_emptyMessage;
    QEventLoop* m_waitLoop = nullptr;
    bool m_sortPending = false;
    quint64 m_sortGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_sortCancel;
    QList<QThread*> m_sortThreads;
};
