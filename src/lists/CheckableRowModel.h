#pragma once

#include "ListColumns.h"
#include "ListFill.h"
#include "RowBatch.h"
#include "TextArena.h"
#include "core/Background.h"

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The rows of a list view: texts per column, a check box on every row and a per-row tag (the
// record's key). Filled in one pass per search; the checked rows are what a command acts on. The
// rows' texts are kept packed (PackedRow) in large shared blocks and decoded only when shown, so
// that a list of a million rows costs little more than its texts; the packed texts are exactly what
// the list shows, and export and header sort read them directly.
//
// The model owns its fill and its sort, both off the window thread; a view only asks and shows.
class CheckableRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using Row = ListRow;
    using Rows = RowBatch;
    using ReadRow = ListFill::ReadRow;
    using FillOutcome = ListFill::Outcome;

    explicit CheckableRowModel(QStringList headers, QObject* parent = nullptr);
    ~CheckableRowModel() override;

    // Fills the list in place of its rows from a query opened and read on a worker thread, in
    // batches (fillProgress after each), the first as soon as it fills a screen. fillFinished tells
    // the end; a query that failed, at its start or part-way, leaves the list empty, as no part of a
    // list is the whole.
    void fill(ListFill::Open open, ListFill::MakeReader makeReader);
    // The same, read in parts one after the other (ListFill), each part's rows shown as it ends.
    void fill(std::vector<ListFill::Open> parts, ListFill::MakeReader makeReader);
    bool isFilling() const;
    // Stops the fill and keeps the rows read so far (fillFinished tells it), or, with discard,
    // ends it without a word.
    void stopFill(bool discard = false);

    // Orders the rows by one column's texts (ListSort) on a worker thread; the rows move once the
    // order is ready, unless they changed meanwhile. During a fill the sort waits for its end.
    void sortByColumn(int column, Qt::SortOrder order);
    void cancelSort();

    void setHeader(int column, const QString& text);
    // Takes the list's columns from their description: headers, which are numbers, amounts
    // (right-aligned, so that their digits line up) or dates, and the cells that keep the amounts'
    // values in plain form beside the texts shown ("-1234.50"); totals, sorts and exports read the
    // value, never the shown text.
    void describe(const ListColumns::Table& columns);
    // What a column holds, for writers that keep numbers and dates apart from text.
    enum class ColumnKind { Text, Number, Date };
    ColumnKind columnKind(int column) const;

    // Replaces every row at once.
    void setRows(Rows rows);
    // Adds rows after the last one, as a list fills batch by batch.
    void appendRows(Rows rows);
    // Puts the rows in a new order: order[i] is the row that becomes row i. Check states, tags and
    // the view's current row go with their rows.
    void reorder(const std::vector<int>& order);
    void clear();
    // Rewrites one row's texts in place, keeping its check state and tag.
    void setRowTexts(int row, const QStringList& texts);
    void setRowPacked(int row, QByteArrayView packed);
    // The row whose tag is that integer key, wherever a sort has put it; -1 when none is.
    int rowOfKey(qint64 key) const;
    // The rows whose tags are among the integer keys, in one pass over the list, in row order.
    std::vector<int> rowsOfKeys(const QSet<qint64>& keys) const;
    // Rewrites one column of many rows with one text, telling the view once.
    void setColumnText(const std::vector<int>& rows, int column, const QString& text);

    // A copy of one row.
    Row row(int index) const;
    // The row's texts as packed, valid until the rows change.
    QByteArrayView packedText(int index) const { return entry(index).text; }
    QVariant tag(int index) const;
    bool isChecked(int index) const { return entry(index).checked; }

    // Every row's packed texts and check state in the order shown, readable on another thread
    // whatever happens to the rows meanwhile.
    struct TextSnapshot {
        std::vector<QByteArrayView> rows;
        std::vector<char> checked;
        TextArena::Blocks keepAlive;
        std::vector<int> valueCells; // by column: the cell of its value, -1 for the text itself

        // The cell that holds the column's value: its own, unless the value is kept beside it.
        int valueCell(int column) const
        {
            return column >= 0 && size_t(column) < valueCells.size() && valueCells[size_t(column)] >= 0
                ? valueCells[size_t(column)]
                : column;
        }
        // The column's value in that row: the kept value, or the text where none is kept (a
        // row rewritten with its texts alone).
        QByteArrayView value(size_t row, int column) const;
    };
    TextSnapshot textSnapshot() const;
    void setChecked(int index, bool checked);
    void setAllChecked(bool checked);
    // Indexes of the checked rows, first to last.
    QList<int> checkedRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The role that holds each row's tag.
    static constexpr int TagRole = Qt::UserRole + 1;

signals:
    void fillProgress(int rows);
    void fillFinished(const CheckableRowModel::FillOutcome& outcome);

private:
    // Where a row of the list is kept: rows stay where they were read, and a sort only changes
    // the order in which they are shown.
    size_t at(int row) const { return m_order.empty() ? size_t(row) : size_t(m_order[size_t(row)]); }

    struct Entry {
        QByteArrayView text; // in m_texts
        RowBatch::TagKind tagKind;
        bool checked;
        qint64 key;
    };
    const Entry& entry(int row) const { return m_entries[at(row)]; }
    void store(RowBatch&& rows);
    void release();
    void fillEnded(const FillOutcome& outcome);
    void startSort(int column, Qt::SortOrder order);

    QStringList m_headers;
    std::vector<ListColumns::Kind> m_kinds; // by column; Text when not described
    std::vector<int> m_valueCells;
    TextArena m_texts;
    std::deque<Entry> m_entries; // a deque, so that a growing list never holds two copies
    std::unordered_map<size_t, QVariant> m_otherTags; // by entry
    std::vector<int> m_order; // empty while the rows show in the order they were read

    ListFill* m_fill;
    // The sort waiting for a fill to end, and the one running: a newer one or a change of the rows
    // makes a running sort's result stale.
    std::optional<std::pair<int, Qt::SortOrder>> m_pendingSort;
    quint64 m_sortGeneration = 0;
    std::vector<Background::Job> m_sorts; // the last one runs; older ones were told to stop
};
