/*
 * Serves a checkable list as a Qt table model. Its rows are packed texts kept in a shared text
 * store, and each entry also holds a check mark, a tag kind and an integer key. Rows arrive in
 * batches from a ListFill running in the background: appendRows adds each batch, and fillProgress
 * reports the running count. Sorting works out a new order on a Background job from a snapshot of
 * the texts. The order is applied only if no clear, cancel or later sort came in between, as
 * judged by a generation counter; a sort asked for during a fill waits for the fill to end. A
 * non-empty m_order maps each shown row to its stored entry, so stored indexes, and the tags keyed
 * by them, stay fixed across sorts.
 */
#include "CheckableRowModel.h"

#include "ListSort.h"
#include "PackedRow.h"
#include "data/ResultSet.h"

#include <algorithm>

CheckableRowModel::CheckableRowModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
    , m_fill(new ListFill(this))
{
    // Registers FillOutcome with Qt's meta-type system, which queued signal connections and
    // QVariant need for the type.
    qRegisterMetaType<CheckableRowModel::FillOutcome>();
}

CheckableRowModel::~CheckableRowModel()
{
    // The fill is stopped with its rows discarded, and each sort is asked to stop, before the
    // waits below.
    m_fill->stop(true);
    cancelSort();
    // A sort still reading the rows' texts holds its own copy of the blocks; the threads are only
    // waited for so that none outlives the program.
    for (const Background::Job& sort : m_sorts)
        sort.wait();
}

void CheckableRowModel::fill(ListFill::Open open, ListFill::MakeReader makeReader)
{
    std::vector<ListFill::Open> parts;
    // A single query is a fill of one part.
    parts.push_back(std::move(open));
    fill(std::move(parts), std::move(makeReader));
}

void CheckableRowModel::fill(std::vector<ListFill::Open> parts, ListFill::MakeReader makeReader)
{
    // The old fill and any sort are stopped and the rows dropped first, so no batch or order from
    // them lands in the new list.
    m_fill->stop(true);
    cancelSort();
    clear();
    m_fill->start(
        std::move(parts), std::move(makeReader),
        [this](Rows&& rows) {
            // Each batch is appended as it arrives, so the view grows while the fill runs;
            // fillProgress carries the total number of rows so far.
            appendRows(std::move(rows));
            emit fillProgress(rowCount());
        },
        [this](const FillOutcome& outcome) { fillEnded(outcome); });
}

bool CheckableRowModel::isFilling() const
{
    return m_fill->isRunning();
}

void CheckableRowModel::stopFill(bool discard)
{
    m_fill->stop(discard);
}

void CheckableRowModel::fillEnded(const FillOutcome& outcome)
{
    // What was read before a failure stays, as after a stop: whoever shows the list says that it
    // is not the whole result, and why.
    emit fillFinished(outcome);
    // A sort asked for during the fill runs now, on the complete list, after listeners have heard
    // of the end.
    if (m_pendingSort) {
        const auto [column, order] = *m_pendingSort;
        m_pendingSort.reset();
        startSort(column, order);
    }
}

void CheckableRowModel::sortByColumn(int column, Qt::SortOrder order)
{
    // A negative column asks for no sort and leaves the order as it is.
    if (column < 0)
        return;
    if (isFilling()) {
        // While filling, only the latest request is kept.
        m_pendingSort = { column, order }; // sorted once the list is complete
        return;
    }
    startSort(column, order);
}

void CheckableRowModel::cancelSort()
{
    // Bumping the generation makes any sort still running drop its result when it ends. Finished
    // jobs leave m_sorts; unfinished ones stay so that the destructor can wait for them.
    ++m_sortGeneration;
    m_pendingSort.reset();
    for (const Background::Job& sort : m_sorts)
        sort.requestStop();
    m_sorts.erase(std::remove_if(m_sorts.begin(), m_sorts.end(),
                      [](const Background::Job& sort) { return sort.isFinished(); }),
        m_sorts.end());
}

// The order is worked out from a snapshot of the rows' texts, so that the window keeps painting.
void CheckableRowModel::startSort(int column, Qt::SortOrder order)
{
    cancelSort();
    // A list of 0 or 1 rows has only one order.
    if (rowCount() < 2)
        return;
    // The snapshot and the result vector are shared between the worker and the completion
    // function, so both outlive this call.
    auto texts = std::make_shared<TextSnapshot>(textSnapshot());
    auto result = std::make_shared<std::vector<int>>();
    // The generation at the start is compared when the sort ends: a clear, a cancel or another
    // sort in between makes the result stale.
    const quint64 generation = m_sortGeneration;
    const QLocale locale;
    m_sorts.push_back(Background::run(
        this,
        [texts, result, column, order, locale](const Background::Job& job) {
            // When the column has no separate value cell, the shown texts are sorted directly.
            if (texts->valueCell(column) == column) {
                *result = ListSort::order(texts->rows, column, order, locale, job.stopFlag());
                return;
            }
            // An amount sorts by its value, not by the text shown; each value is a row of one cell.
            std::vector<QByteArrayView> values(texts->rows.size());
            for (size_t row = 0; row < values.size(); ++row)
                values[row] = texts->value(row, column);
            *result = ListSort::order(values, 0, order, locale, job.stopFlag());
        },
        [this, result, generation] {
            // A result made from a different number of rows is dropped too, because reorder needs
            // one index per row.
            if (generation != m_sortGeneration || result->size() != size_t(rowCount()))
                return;
            reorder(*result);
        }));
}

void CheckableRowModel::setHeader(int column, const QString& text)
{
    // Out-of-range columns and unchanged texts emit nothing.
    if (column < 0 || column >= m_headers.size() || m_headers.at(column) == text)
        return;
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CheckableRowModel::setRows(Rows rows)
{
    beginResetModel();
    // The old rows are released inside the reset, between its begin and end signals.
    release();
    store(std::move(rows));
    endResetModel();
}

void CheckableRowModel::appendRows(Rows rows)
{
    if (rows.empty())
        return;
    // New rows go after the last shown row: a batch of 3 added to 10 rows announces rows 10 to 12.
    const int first = rowCount();
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    store(std::move(rows));
    endInsertRows();
}

void CheckableRowModel::store(RowBatch&& rows)
{
    const std::vector<RowBatch::Item>& items = rows.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const RowBatch::Item& item = items[i];
        // index is the entry's stored position, which sorting never changes; it keys the other
        // tags and is what m_order lists.
        const size_t index = m_entries.size();
        if (!m_order.empty())
            m_order.push_back(int(index)); // after a sort, new rows go to the end
        if (item.tagKind == RowBatch::TagKind::Other)
            m_otherTags.emplace(index, rows.otherTag(i));
        // The row's packed text is added to the shared store, and the entry keeps what add
        // returns.
        m_entries.push_back({ m_texts.add(rows.text(item)), item.tagKind, item.checked, item.key });
    }
}

void CheckableRowModel::release()
{
    m_entries = {};
    m_otherTags.clear();
    m_order = {};
    m_texts.clear();
}

void CheckableRowModel::reorder(const std::vector<int>& order)
{
    // An order for a different number of rows is ignored.
    if (order.size() != m_entries.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // order[i] is the shown row that moves to position i, and newPosition is its inverse. Example:
    // an order of 2, 0, 1 puts old row 2 first, so newPosition is 1, 2, 0.
    std::vector<int> newPosition(order.size());
    std::vector<int> kept(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newPosition[size_t(order[i])] = int(i);
        // kept is built with at() before m_order is swapped, because at() still reads the old
        // order.
        kept[i] = int(at(order[i]));
    }
    m_order.swap(kept);
    // Persistent indexes, such as those a view keeps for its selection and current item, are moved
    // with their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newPosition[size_t(old.row())], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CheckableRowModel::clear()
{
    // The rows a running sort read are no longer the ones listed.
    ++m_sortGeneration;
    setRows({});
}

void CheckableRowModel::setRowTexts(int row, const QStringList& texts)
{
    setRowPacked(row, PackedRow::pack(texts));
}

void CheckableRowModel::setRowPacked(int row, QByteArrayView packed)
{
    if (row < 0 || row >= rowCount())
        return;
    // The row's text is replaced by a new copy in the store; every column of the row comes from
    // that text, so all of them are announced.
    m_entries[at(row)].text = m_texts.add(packed);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), { Qt::DisplayRole });
}

int CheckableRowModel::rowOfKey(qint64 key) const
{
    // A linear search in shown order: only rows tagged with an integer key can match, and -1 means
    // none did.
    for (int row = 0; row < rowCount(); ++row) {
        const Entry& e = entry(row);
        if (e.tagKind == RowBatch::TagKind::Integer && e.key == key)
            return row;
    }
    return -1;
}

std::vector<int> CheckableRowModel::rowsOfKeys(const QSet<qint64>& keys) const
{
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        const Entry& e = entry(row);
        if (e.tagKind == RowBatch::TagKind::Integer && keys.contains(e.key))
            rows.push_back(row);
    }
    return rows;
}

void CheckableRowModel::setColumnText(const std::vector<int>& rows, int column, const QString& text)
{
    int first = rowCount();
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        QStringList texts = PackedRow::columns(entry(row).text);
        // A row with fewer cells is padded with empty ones: setting column 4 on a row of 2 cells
        // gives 5 cells.
        while (texts.size() <= column)
            texts << QString();
        texts[column] = text;
        m_entries[at(row)].text = m_texts.add(PackedRow::pack(texts));
        first = std::min(first, row);
        last = std::max(last, row);
    }
    // One signal covers first to last: rows 3 and 8 announce rows 3 to 8 in that column, including
    // the untouched rows between them.
    if (last >= first)
        emit dataChanged(index(first, column), index(last, column), { Qt::DisplayRole });
}

CheckableRowModel::Row CheckableRowModel::row(int index) const
{
    const Entry& stored = entry(index);
    // The row's text is copied out of the store, so the Row stays valid after the model changes.
    return { stored.text.toByteArray(), tag(index), stored.checked };
}

QVariant CheckableRowModel::tag(int index) const
{
    const size_t stored = at(index);
    const Entry& e = m_entries[stored];
    switch (e.tagKind) {
    case RowBatch::TagKind::Integer:
        // Integer tags live in the entry itself. Other tags live in m_otherTags under the stored
        // index, so they survive sorting.
        return e.key;
    case RowBatch::TagKind::Other: {
        const auto found = m_otherTags.find(stored);
        return found == m_otherTags.end() ? QVariant() : found->second;
    }
    default:
        return {};
    }
}

void CheckableRowModel::describe(const ListColumns::Table& columns)
{
    beginResetModel();
    m_headers = columns.headers();
    m_kinds.clear();
    for (const ListColumns::Column& column : columns.columns())
        m_kinds.push_back(column.kind);
    // Each column starts at -1, meaning no value cell, and only the columns listed by valueCells
    // get one.
    m_valueCells.assign(size_t(m_headers.size()), -1);
    for (const auto& [column, cell] : columns.valueCells())
        m_valueCells[size_t(column)] = cell;
    endResetModel();
}

CheckableRowModel::ColumnKind CheckableRowModel::columnKind(int column) const
{
    // Columns that were never described are treated as plain text.
    if (column < 0 || size_t(column) >= m_kinds.size())
        return ColumnKind::Text;
    switch (m_kinds[size_t(column)]) {
    case ListColumns::Kind::Date:
        return ColumnKind::Date;
    case ListColumns::Kind::Number:
    // Amounts count as numbers here, so they are right-aligned like numbers.
    case ListColumns::Kind::Amount:
        return ColumnKind::Number;
    case ListColumns::Kind::Text:
        break;
    }
    return ColumnKind::Text;
}

QByteArrayView CheckableRowModel::TextSnapshot::value(size_t row, int column) const
{
    const int cell = valueCell(column);
    // A value cell that is empty in this row falls back to the shown text.
    if (cell != column) {
        const QByteArrayView kept = PackedRow::cell(rows[row], cell);
        if (!kept.isEmpty())
            return kept;
    }
    return PackedRow::cell(rows[row], column);
}

CheckableRowModel::TextSnapshot CheckableRowModel::textSnapshot() const
{
    TextSnapshot snapshot;
    snapshot.valueCells = m_valueCells;
    // keepAlive holds the text blocks, so the views in rows stay readable on the sort thread even
    // if the model clears or replaces its rows meanwhile.
    snapshot.keepAlive = m_texts.blocks();
    snapshot.rows.reserve(m_entries.size());
    snapshot.checked.reserve(m_entries.size());
    // Rows are taken in shown order, so the sort's indexes are shown rows, as reorder expects.
    for (int row = 0; row < rowCount(); ++row) {
        const Entry& stored = entry(row);
        snapshot.rows.push_back(stored.text);
        snapshot.checked.push_back(stored.checked ? 1 : 0);
    }
    return snapshot;
}

void CheckableRowModel::setChecked(int row, bool checked)
{
    // No signal is sent when the mark is already as asked.
    if (row < 0 || row >= rowCount() || m_entries[at(row)].checked == checked)
        return;
    m_entries[at(row)].checked = checked;
    emit dataChanged(index(row, 0), index(row, 0), { Qt::CheckStateRole });
}

void CheckableRowModel::setAllChecked(bool checked)
{
    if (m_entries.empty())
        return;
    // Every entry is set without regard to order, with one signal for the whole first column.
    for (Entry& entry : m_entries)
        entry.checked = checked;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { Qt::CheckStateRole });
}

QList<int> CheckableRowModel::checkedRows() const
{
    QList<int> rows;
    // The row numbers returned are shown rows, in shown order.
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (m_entries[at(i)].checked)
            rows << i;
    }
    return rows;
}

int CheckableRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int CheckableRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CheckableRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip repeats the cell's text.
        return PackedRow::column(entry(index.row()).text, index.column());
    case Qt::CheckStateRole:
        // Only column 0 carries the check box.
        if (index.column() == 0)
            return entry(index.row()).checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case TagRole:
        return tag(index.row());
    case Qt::TextAlignmentRole:
        if (columnKind(index.column()) == ColumnKind::Number)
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
    // Any value other than Qt::Checked unchecks the row, a partial state included.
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
