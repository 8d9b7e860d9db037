#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <vector>

// The rows of a list view: texts per column, a check box on every row and a per-row tag (the
// record's key). Filled in one pass per search; the checked rows are what a command acts on.
class CheckableRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // One row. Its texts are kept as one UTF-8 string, separated by the unit separator, so that a
    // list of a hundred thousand rows stays small; only the rows on screen are decoded. The packed
    // texts are exactly what the list shows: export and header sort read them directly.
    struct Row {
        QByteArray packed;
        QVariant tag;
        bool checked = false;

        static Row make(const QStringList& texts, const QVariant& tag);
        QString text(int column) const;
        QStringList texts() const;
    };

    // A deque, so that collecting a hundred thousand rows never holds two copies of the array.
    using Rows = std::deque<Row>;

    explicit CheckableRowModel(QStringList headers, QObject* parent = nullptr);

    void setHeader(int column, const QString& text);
    // Columns of numbers and amounts, shown right-aligned so that their digits line up.
    void setRightAligned(const QList<int>& columns) { m_rightAligned = columns; }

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

    const Row& row(int index) const { return m_rows.at(at(index)); }
    bool isChecked(int index) const { return m_rows.at(at(index)).checked; }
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

private:
    // Where a row of the list is kept: rows stay where they were read, and a sort only changes
    // the order in which they are shown.
    size_t at(int row) const { return m_order.empty() ? size_t(row) : size_t(m_order[size_t(row)]); }

    QStringList m_headers;
    QList<int> m_rightAligned;
    Rows m_rows;
    std::vector<int> m_order; // empty while the rows show in the order they were read
};
