/*
 * Serves a list view from a deque of rows, each with packed texts, a tag and a check flag. An
 * optional order vector maps each view row to its storage position. Every access by view row goes
 * through at(), so m_order must stay either empty or exactly as long as m_rows. setRows() clears
 * the order, appendRows() extends it, and reorder() replaces it. Persistent indexes are moved so
 * that the selection follows its rows.
 */
#include "CheckableRowModel.h"

#include "data/PackedRow.h"

#include <thread>

CheckableRowModel::Row CheckableRowModel::Row::make(const QStringList& texts, const QVariant& tag)
{
    return { PackedRow::pack(texts), tag, false };
}

QString CheckableRowModel::Row::text(int column) const
{
    return PackedRow::column(packed, column);
}

QStringList CheckableRowModel::Row::texts() const
{
    return PackedRow::columns(packed);
}

CheckableRowModel::CheckableRowModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{
}

void CheckableRowModel::setHeader(int column, const QString& text)
{
    if (column < 0 || column >= m_headers.size() || m_headers.at(column) == text)
        return;
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CheckableRowModel::setRows(Rows rows)
{
    beginResetModel();
    // After the swap, the parameter holds the old rows. They are freed when the function ends, or
    // on a detached thread from 50,000 rows up.
    m_rows.swap(rows);
    // New rows show in the order they were read until the next reorder().
    m_order.clear();
    endResetModel();
    // A million rows take a noticeable moment to free; the window need not wait for it.
    if (rows.size() >= 50000)
        std::thread([old = std::move(rows)]() mutable { old = Rows(); }).detach();
}

void CheckableRowModel::appendRows(Rows rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    // For example, 3 rows added after 10 rows are announced as rows 10 to 12.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (Row& row : rows) {
        // While the list is sorted, each new row gets its own storage position at the end of the
        // order. Appended rows therefore show after the sorted ones, unsorted.
        if (!m_order.empty())
            m_order.push_back(int(m_rows.size()));
        m_rows.push_back(std::move(row));
    }
    endInsertRows();
}

void CheckableRowModel::reorder(const std::vector<int>& order)
{
    // An order of the wrong length is ignored. The order must also be a permutation of 0 to n-1,
    // since it indexes newPosition directly.
    if (order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(order.size());
    std::vector<int> kept(order.size());
    // The order is in view rows, so kept composes it with the current order. newPosition maps each
    // old view row to its new one. For example, the order {2,0,1} gives newPosition {1,2,0}, so
    // old row 2 becomes row 0.
    for (size_t i = 0; i < order.size(); ++i) {
        newPosition[size_t(order[i])] = int(i);
        kept[i] = int(at(order[i]));
    }
    m_order.swap(kept);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newPosition[size_t(old.row())], old.column());
    // Moving the persistent indexes keeps the view's current row and selection on the same
    // records.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CheckableRowModel::clear()
{
    setRows({});
}

void CheckableRowModel::setRowTexts(int row, const QStringList& texts)
{
    if (row < 0 || row >= rowCount())
        return;
    Row& changed = m_rows[at(row)];
    // Only the packed texts are replaced, so the row keeps its check state and tag.
    changed.packed = Row::make(texts, changed.tag).packed;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), { Qt::DisplayRole });
}

void CheckableRowModel::setChecked(int row, bool checked)
{
    // An unchanged state emits no dataChanged.
    if (row < 0 || row >= rowCount() || m_rows[at(row)].checked == checked)
        return;
    m_rows[at(row)].checked = checked;
    emit dataChanged(index(row, 0), index(row, 0), { Qt::CheckStateRole });
}

void CheckableRowModel::setAllChecked(bool checked)
{
    if (m_rows.empty())
        return;
    // Every row is set, so storage order serves here, and one signal covers all of column 0.
    for (Row& row : m_rows)
        row.checked = checked;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { Qt::CheckStateRole });
}

QList<int> CheckableRowModel::checkedRows() const
{
    QList<int> rows;
    // The indexes are view rows, taken in the order shown.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[at(i)].checked)
            rows << i;
    }
    return rows;
}

int CheckableRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CheckableRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CheckableRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[at(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip shows the same text, so a cell that is cut short can still be read whole.
        return row.text(index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case TagRole:
        return row.tag;
    case Qt::TextAlignmentRole:
        if (m_rightAligned.contains(index.column()))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

bool CheckableRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Any value other than Checked, PartiallyChecked included, unchecks the row.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CheckableRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CheckableRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_headers.size())
        return m_headers.at(section);
    // A first click on a header sorts ascending.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}
