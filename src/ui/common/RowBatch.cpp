/*
 * Keeps a list's rows compactly: every row's packed column texts sit end to end in one shared byte
 * buffer, and each item records where its bytes start, how many there are, whether it is checked
 * and what kind of tag it has. Integer tags are held in the item itself. Any other non-null tag
 * goes into a side map keyed by the item's position. Appending a batch moves the other batch's
 * rows over, shifting their offsets and tag positions.
 */
#include "RowBatch.h"

#include "data/PackedRow.h"

#include <limits>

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

void RowBatch::add(QByteArrayView packed, const QVariant& tag, bool checked)
{
    // The size is capped at the largest quint32, and only that many bytes are appended, so the
    // stored offset and size always describe the bytes actually kept.
    Item item { m_texts.size(), quint32(std::min<qsizetype>(packed.size(), std::numeric_limits<quint32>::max())),
        TagKind::None, checked, 0 };
    m_texts.append(packed.first(item.size));
    // Only these four integer types are kept inline as a key. Every other non-null type, unsigned
    // 64-bit and strings included, goes to the map; a null tag is stored as None.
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
    // With nothing here yet, swapping takes the other batch's buffer and map whole, and clear then
    // empties whatever this batch held before.
    if (m_items.empty()) {
        std::swap(*this, other);
        other.clear();
        return;
    }
    const qsizetype textOffset = m_texts.size();
    const size_t first = m_items.size();
    m_texts.append(other.m_texts);
    m_items.reserve(first + other.m_items.size());
    // Example: with 3 items and 40 bytes here, the other batch's item at offset 4 moves to 44, and
    // its tag at position 1 moves to 4.
    for (Item item : other.m_items) {
        item.offset += textOffset;
        m_items.push_back(item);
    }
    for (auto& [index, tag] : other.m_otherTags)
        m_otherTags.emplace(first + index, std::move(tag));
    other.clear();
}

void RowBatch::clear()
{
    m_texts.clear();
    m_items.clear();
    m_otherTags.clear();
}

QVariant RowBatch::otherTag(size_t index) const
{
    const auto found = m_otherTags.find(index);
    // A position with no tag in the map, an integer-tagged one included, gives a null QVariant.
    return found == m_otherTags.end() ? QVariant() : found->second;
}
