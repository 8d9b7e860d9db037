#pragma once

#include "lists/CheckableRowModel.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class AppContext;
class FindBar;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class FlatListView;
class ResultSet;
struct RecentOptions;

// What the three list views share, and the one face the main window sees of each: a checkable list
// with its "Select/Deselect all" box and "Clear All" button, the status bar line, the sort-change
// rule, and the view's remembered choices. The rows, their fill and their sort are the model's;
// the panel only asks and shows.
class RecordListPanel : public QWidget {
    Q_OBJECT

public:
    using StatusLine = std::function<void(const QString&)>;

    RecordListPanel(AppContext& context, QWidget* parent);
    ~RecordListPanel() override;

    void setStatusLine(StatusLine statusLine) { m_statusLine = std::move(statusLine); }
    // Where the list's totals go (a second part of the status bar), and the last ones worked out.
    void setTotalsLine(StatusLine totalsLine) { m_totalsLine = std::move(totalsLine); }
    QString totalsText() const { return m_totalsText; }
    // While the main window puts the remembered choices back, filter and sort picks do not search.
    void setRestoringChoices(bool restoring) { m_restoringChoices = restoring; }

    CheckableRowModel* model() const { return m_model; }
    FlatListView* list() const { return m_list; }

    virtual void Search() = 0;
    // How long a fill may get no rows before the status line says that it waits for the database
    // (two seconds); tests set it shorter. Takes effect for panels made afterwards.
    static void setWaitThreshold(int milliseconds);
    // The text an empty list shows in its place; empty while the list has rows or fills.
    QString emptyHint() const;
    // Empties the list as if it had never been searched (its rows came from another database).
    void forgetRows();
    // The control that takes the focus when the view is shown.
    virtual QWidget* firstControl() const = 0;
    // The filter lists read from the database, filled once when the main window opens.
    virtual void fillFilterLists() { }
    // Puts the remembered choices into the controls; returns whether the view counts as searched
    // already, so that its first showing does not search.
    virtual bool restoreChoices(const RecentOptions& options) = 0;
    virtual void storeChoices(RecentOptions& options) const = 0;

    // Searches the first time the view is shown after the main window opened.
    void searchOnFirstShowing();
    void setSearchedOnce(bool searched) { m_searchedOnce = searched; }

    // Whether rows are still being read.
    bool isFilling() const;
    // Waits until the list is complete, with a dialog whose Stop ends the reading there; a command
    // acting on the rows runs after it, so that it never sees half a list.
    void waitForFill();
    // Ends the reading and keeps the rows read so far (Escape, or Search while reading).
    void stopFill();
    // "Export List...": the list as a CSV file.
    void exportList();
    // "Print List...": the rows through a print preview, with the view's title and filters.
    void printList();
    // The filters in effect, as "Label: value" items, for a printed list.
    QString filterSummary() const;
    // Whether the list shows secrets (License Passwords): its exports are then private files.
    void setShowsSecrets(bool secrets) { m_showsSecrets = secrets; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A failed read that only means that there is nothing to list (a table not made yet): the
    // status line's text for it, in place of the failure. Empty: the failure is reported.
    virtual QString nothingToListFor(const DbError&) const { return {}; }

    QLabel* title(const QString& name, const QString& caption);
    FlatListView* createList(
        const QString& name, const QString& accessibleName, const ListColumns::Table& columns);
    QCheckBox* createSelectAll(const QString& name);
    QPushButton* createClearAll(const QString& name);
    QPushButton* button(const QString& name, const QString& caption);
    QComboBox* combo(const QString& name);
    QLineEdit* lineEdit(const QString& name);
    QRadioButton* option(const QString& name, const QString& caption);
    QLabel* label(const QString& name, const QString& caption, QWidget* buddy);
    // The Find box: what a customer quotes (a key, a serial number, an e-mail address, a number),
    // looked for in the database together with the filters above it. Its label comes with it.
    QLineEdit* createFind(const QString& name, const QString& placeholder);
    QLabel* findLabel() const { return m_findLabel; }
    // The Find box's text for the query, blanks around it dropped.
    QString findText() const;
    QLineEdit* findBox() const { return m_findBox; }
    // Whether the search about to run lists every record (no filter, no Find text), so that an
    // empty result means an empty table; the views say so as they search.
    void setSearchCoversEverything(bool everything) { m_searchCoversEverything = everything; }

    // A search text longer than every column it looks in can match nothing, and a database may
    // refuse it (SQLite: "LIKE or GLOB pattern too complex"). Checked before any statement is sent:
    // the first that does not fit is named, its box gets the focus, and false means do not search.
    struct SearchText {
        QString name; // "The text in Find"
        QString text;
        int limit = 0; // the most characters that can match
        QWidget* box = nullptr;
    };
    bool searchTextsFit(const QList<SearchText>& texts);

    // Lays the view out: title, filters, the Search row, the list taking the free height, and the
    // commands just under it.
    void arrange(
        QLabel* heading, QLayout* filters, const QList<QWidget*>& searchRow, const QList<QWidget*>& commands);
    // The Delete key on the list presses this command button (one of arrange's commands).
    void setDeleteButton(QPushButton* remove);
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
    // The list's totals from its rows' texts (sums of amounts, counts per status), worked out off
    // the window thread after each fill and each change of ticks.
    using Totals = std::function<QString(const CheckableRowModel::TextSnapshot&)>;
    void setTotals(Totals totals);
    // Makes the reader of a result's current row.
    using RowReaderFactory = std::function<CheckableRowModel::ReadRow(const ResultSet&)>;
    // Fills the list from a query, opened and read off the window's thread, with a running count on
    // the status line. kind names the records in the count ("License Key"); an empty result shows
    // emptyMessage; a query that fails is reported once the fill ends.
    void fillList(const Command& query, const RowReaderFactory& reader, const QString& kind,
        const QString& emptyMessage);
    // The same from queries read one after the other, a record listed once (ListFill's parts).
    void fillList(const QList<Command>& parts, const RowReaderFactory& reader, const QString& kind,
        const QString& emptyMessage);
    // Search pressed: stops a running fill, else searches.
    void searchClicked();
    void setStatus(const QString& text);
    // A filter combo box's pick searches unless the choices are being restored.
    void searchUnlessRestoring();
    // A new sort position searches only outside restoring, with rows listed, for a new position.
    void sortChosen(int position, qint16& remembered);

    AppContext& m_context;

private:
    // Copy, Find and their keys on the list and in its context menu.
    void addListCommands();
    // Ctrl+C: the selected rows, or the ticked ones when none is selected, to the clipboard.
    void copyRows(bool headers);
    void computeTotals();
    void showTotals(const QString& text);
    void fillProgressed(int rows);
    void fillFinished(const CheckableRowModel::FillOutcome& outcome);

    CheckableRowModel* m_model = nullptr;
    FlatListView* m_list = nullptr;
    FindBar* m_find = nullptr;
    QLineEdit* m_findBox = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_findLabel = nullptr;
    QString m_foundFor; // the Find box's text of the search listed
    QPushButton* m_search = nullptr;
    QCheckBox* m_selectAll = nullptr;
    StatusLine m_statusLine;
    StatusLine m_totalsLine;
    Totals m_totals;
    QString m_totalsText;
    Background::Job m_totalsJob;
    quint64 m_totalsGeneration = 0;
    bool m_restoringChoices = false;
    bool m_searchedOnce = false;
    bool m_firstScreen = false;
    // The waiting line: rows read so far, the time since the last came, and its tick.
    int m_loaded = 0;
    QElapsedTimer m_sinceRows;
    QTimer* m_waiting = nullptr;
    void showWaiting();
    // What an empty list tells the user to do (searched yet or not, filters or an empty table).
    QLabel* m_emptyHint = nullptr;
    bool m_listedOnce = false;
    bool m_searchCoversEverything = false;
    bool m_stoppedEmpty = false; // the last fill was stopped or failed before it listed a row
    void showEmptyHint();
    static int s_waitThresholdMs;
    bool m_showsSecrets = false;
    QString m_kind;
    QString m_emptyMessage;
};
