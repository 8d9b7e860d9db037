#include "CheckableRowModel.h"

static constexpr char Separator = '\x1f';

namespace {

// UTF-8 bytes of a text, counted first so that the row's storage is allocated once at its size.
qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

char* appendUtf8(char* out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (code < 0x80) {
            if (code == char32_t(Separator))
                continue; // a text holding the separator loses it, so that the columns stay in place
            *out++ = char(code);
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(char16_t(code), text[++i].unicode());
        else if (QChar::isSurrogate(code))
            code = QChar::ReplacementCharacter;
        if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

} // namespace

CheckableRowModel::Row CheckableRowModel::Row::make(const QStringList& texts, const QVariant& tag)
{
    qsizetype bytes = texts.isEmpty() ? 0 : texts.size() - 1;
    for (const QString& text : texts)
        bytes += utf8Size(text);
    QByteArray packed(bytes, Qt::Uninitialized);
    char* out = packed.data();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *out++ = Separator;
        out = appendUtf8(out, texts.at(i));
    }
    packed.truncate(out - packed.constData()); // shorter only when a separator was dropped
    return { packed, tag, false };
}

QString CheckableRowModel::Row::text(int column) const
{
    qsizetype start = 0;
    for (int i = 0; i < column; ++i) {
        start = packed.indexOf(Separator, start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = packed.indexOf(Separator, start);
    if (end < 0)
        end = packed.size();
    return QString::fromUtf8(packed.constData() + start, end - start);
}

QStringList CheckableRowModel::Row::texts() const
{
    QStringList texts;
    for (const QByteArray& part : packed.split(Separator))
        texts << QString::fromUtf8(part);
    return texts;
}

CheckableRowModel::CheckableRowModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers))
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
    m_rows = std::move(rows);
    endResetModel();
}

void CheckableRowModel::clear()
{
    setRows({});
}

void CheckableRowModel::setRowTexts(int row, const QStringList& texts)
{
    if (row < 0 || row >= rowCount())
        return;
    Row& changed = m_rows[size_t(row)];
    changed.packed = Row::make(texts, changed.tag).packed;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), { Qt::DisplayRole });
}

void CheckableRowModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount() || m_rows[size_t(row)].checked == checked)
        return;
    m_rows[size_t(row)].checked = checked;
    emit dataChanged(index(row, 0), index(row, 0), { Qt::CheckStateRole });
}

void CheckableRowModel::setAllChecked(bool checked)
{
    if (m_rows.empty())
        return;
    for (Row& row : m_rows)
        row.checked = checked;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { Qt::CheckStateRole });
}

QList<int> CheckableRowModel::checkedRows() const
{
    QList<int> rows;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].checked)
            rows << int(i);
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
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.text(index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case TagRole:
        return row.tag;
    default:
        return {};
    }
}

bool CheckableRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}
