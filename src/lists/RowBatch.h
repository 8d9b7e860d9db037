#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <unordered_map>
#include <vector>

// One row of a list: its texts packed into one UTF-8 string (PackedRow), a tag (the record's key)
// and its check state. The value form of a row, for building short lists and reading single rows.
struct ListRow {
    QByteArray packed;
    QVariant tag;
    bool checked = false;

    static ListRow make(const QStringList& texts, const QVariant& tag);
    QString text(int column) const;
    QStringList texts() const;
};

// Rows on their way into a list: the rows' texts one after another in a few large buffers and a small
// record per row, so that a worker thread can read a hundred thousand rows without an allocation
// for each. The buffers never grow by copying, so a batch costs little more than its texts.
class RowBatch {
public:
    RowBatch() = default;
    RowBatch(std::initializer_list<ListRow> rows);

    void add(QByteArrayView packed, const QVariant& tag, bool checked = false);
    void push_back(const ListRow& row) { add(row.packed, row.tag, row.checked); }
    // Moves other's rows after these.
    void append(RowBatch&& other);
    void clear();
    // Takes the last row added out again (its text stays in the buffer, unused).
    void removeLast();

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // The bytes of all the rows' texts.
    qsizetype textBytes() const { return m_textBytes; }

    // An integer tag is kept in the row's record; any other tag beside it.
    enum class TagKind : quint8 { None, Integer, Other };

    struct Item {
        quint32 buffer;
        quint32 offset;
        quint32 size;
        TagKind tagKind;
        bool checked;
        qint64 key;
    };
    const std::vector<Item>& items() const { return m_items; }
    QByteArrayView text(const Item& item) const
    {
        return QByteArrayView(m_buffers[item.buffer]).sliced(item.offset, item.size);
    }
    QVariant otherTag(size_t index) const;

private:
    std::vector<QByteArray> m_buffers; // a row's text never spans two
    qsizetype m_textBytes = 0;
    std::vector<Item> m_items;
    std::unordered_map<size_t, QVariant> m_otherTags;
};
