/*
 * Collects rows' packed texts one after another in large byte buffers, with a fixed-size Item per
 * row giving its buffer, offset, size, tag kind, check state and integer key. add() is the only
 * way rows enter; push_back and the initializer-list constructor go through it. append() takes
 * over another batch's buffers whole and shifts its items' buffer indices to match. Tags that are
 * not integers live in a map keyed by row index, which removeLast and append keep in step with the
 * items' positions.
 */
#include "RowBatch.h"

#include "lists/PackedRow.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
// The first buffer is small, so that a short list stays small; the next ones are large enough that
// a long list needs few of them.
constexpr qsizetype FirstBufferBytes = 16 * 1024;
constexpr qsizetype BufferBytes = 256 * 1024;
} // namespace

ListRow ListRow::make(const QStringList& texts, const QVariant& tag)
{
    return { PackedRow::pack(texts), tag, false };
}

QString ListRow::text(int column) const
{
    return PackedRow::column(packed, column);
}

QStringList ListRow::texts() const
{
    return PackedRow::columns(packed);
}

RowBatch::RowBatch(std::initializer_list<ListRow> rows)
{
    for (const ListRow& row : rows)
        push_back(row);
}

void RowBatch::removeLast()
{
    if (m_items.empty())
        return;
    m_textBytes -= m_items.back().size;
    // Must go before pop_back: add() uses emplace, which would not overwrite a leftover tag under
    // the reused index.
    m_otherTags.erase(m_items.size() - 1);
    m_items.pop_back();
}

void RowBatch::add(QByteArrayView packed, const QVariant& tag, bool checked)
{
    // Offset and size are 32-bit fields, so a longer text is cut to the most that quint32 can
    // count.
    const auto size = quint32(std::min<qsizetype>(packed.size(), std::numeric_limits<quint32>::max()));
    // A new buffer opens only when the row would not fit in the last buffer's reserved capacity,
    // so no buffer ever reallocates. Example: with 16,380 of 16,384 bytes used, a 10-byte row
    // starts a second buffer of 256 KiB.
    if (m_buffers.empty() || m_buffers.back().size() + size > m_buffers.back().capacity()) {
        m_buffers.emplace_back();
        // Reserves at least the row's own size, so one row always fits whole in one buffer.
        m_buffers.back().reserve(
            std::max<qsizetype>(m_buffers.size() == 1 ? FirstBufferBytes : BufferBytes, size));
    }
    QByteArray& buffer = m_buffers.back();
    Item item { quint32(m_buffers.size() - 1), quint32(buffer.size()), size, TagKind::None, checked, 0 };
    buffer.append(packed.first(size));
    m_textBytes += size;
    // Short, Int, UInt and LongLong tags are stored in the Item's key. Any other non-null tag goes
    // into the map, and a null tag leaves the kind None.
    switch (tag.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        item.tagKind = TagKind::Integer;
        item.key = tag.toLongLong();
        break;
    default:
        if (!tag.isNull()) {
            item.tagKind = TagKind::Other;
            m_otherTags.emplace(m_items.size(), tag);
        }
    }
    m_items.push_back(item);
}

void RowBatch::append(RowBatch&& other)
{
    // An empty batch takes the other one by swap, without copying items; other then holds the
    // empty state and is cleared.
    if (m_items.empty()) {
        std::swap(*this, other);
        other.clear();
        return;
    }
    const auto firstBuffer = quint32(m_buffers.size());
    const size_t first = m_items.size();
    std::move(other.m_buffers.begin(), other.m_buffers.end(), std::back_inserter(m_buffers));
    m_textBytes += other.m_textBytes;
    // Items are copied by value so that each can be shifted to its buffer's new index.
    for (Item item : other.m_items) {
        item.buffer += firstBuffer;
        m_items.push_back(item);
    }
    for (auto& [index, tag] : other.m_otherTags)
        m_otherTags.emplace(first + index, std::move(tag));
    other.clear();
}

void RowBatch::clear()
{
    m_buffers.clear();
    m_textBytes = 0;
    m_items.clear();
    m_otherTags.clear();
}

QVariant RowBatch::otherTag(size_t index) const
{
    const auto found = m_otherTags.find(index);
    return found == m_otherTags.end() ? QVariant() : found->second;
}
