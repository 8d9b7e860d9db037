#include "ListFind.h"

#include "PackedRow.h"
#include "RowParts.h"

#include <algorithm>
#include <functional>

namespace {

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII letters of either case alike; bytes beyond ASCII never equal an ASCII byte, so UTF-8 text
// needs no decoding to be searched for an ASCII text.
struct FoldedHash {
    size_t operator()(char c) const { return std::hash<char>()(lower(c)); }
};
struct FoldedEqual {
    bool operator()(char a, char b) const { return lower(a) == lower(b); }
};
using Searcher = std::boyer_moore_horspool_searcher<const char*, FoldedHash, FoldedEqual>;

bool containsAscii(QByteArrayView haystack, const Searcher& searcher)
{
    return std::search(haystack.begin(), haystack.end(), searcher) != haystack.end();
}

// The rows from first up to end holding the text, in order.
std::vector<int> search(const CheckableRowModel::TextSnapshot& snapshot, const std::vector<int>& columns,
    const QString& text, size_t first, size_t end, const std::atomic<bool>* stop)
{
    std::vector<int> found;
    const bool ascii = isAscii(text);
    const QByteArray needle = text.toLatin1();
    const Searcher searcher(needle.begin(), needle.end());
    std::vector<QByteArrayView> cells;
    for (size_t row = first; row < end; ++row) {
        if (stop && (row & 0xfff) == 0 && stop->load(std::memory_order_relaxed))
            break;
        const QByteArrayView packed = snapshot.rows[row];
        // Most rows hold the text in no column at all: one pass over the whole row tells.
        if (ascii && !containsAscii(packed, searcher))
            continue;
        PackedRow::cells(packed, cells);
        for (int column : columns) {
            if (column < 0 || size_t(column) >= cells.size())
                continue;
            const QByteArrayView cell = cells[size_t(column)];
            const bool match = ascii ? containsAscii(cell, searcher)
                                     : QString::fromUtf8(cell).contains(text, Qt::CaseInsensitive);
            if (match) {
                found.push_back(int(row));
                break;
            }
        }
    }
    return found;
}

} // namespace

namespace ListFind {

std::vector<int> rows(const CheckableRowModel::TextSnapshot& snapshot, const std::vector<int>& columns,
    const QString& text, const std::atomic<bool>* stop)
{
    if (text.isEmpty() || columns.empty())
        return {};
    // A long list is searched on every core, and the finds joined in the rows' order.
    std::vector<int> joined;
    for (const std::vector<int>&found : RowParts::run(snapshot.rows.size(),
             [&](size_t first, size_t end) { return search(snapshot, columns, text, first, end, stop); }))
        joined.insert(joined.end(), found.begin(), found.end());
    return joined;
}

} // namespace ListFind
