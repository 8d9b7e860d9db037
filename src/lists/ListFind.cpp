#include "ListFind.h"

#include "PackedRow.h"

#include <algorithm>
#include <functional>
#include <thread>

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

// Below this many rows one thread finds faster than several start.
constexpr size_t RowsPerThread = 50000;

} // namespace

namespace ListFind {

std::vector<int> rows(const CheckableRowModel::TextSnapshot& snapshot, const std::vector<int>& columns,
    const QString& text, const std::atomic<bool>* stop)
{
    if (text.isEmpty() || columns.empty())
        return {};
    const size_t count = snapshot.rows.size();
    // A long list is split among the cores; each part is searched on a thread of its own and the
    // finds are joined in the rows' order.
    const size_t parts = std::clamp<size_t>(
        std::min<size_t>(count / RowsPerThread, std::thread::hardware_concurrency()), 1, 8);
    if (parts == 1)
        return search(snapshot, columns, text, 0, count, stop);
    std::vector<std::vector<int>> found(parts);
    std::vector<std::thread> threads;
    for (size_t part = 0; part < parts; ++part)
        threads.emplace_back([&, part] {
            found[part]
                = search(snapshot, columns, text, count * part / parts, count * (part + 1) / parts, stop);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int> joined;
    for (const std::vector<int>& partFound : found)
        joined.insert(joined.end(), partFound.begin(), partFound.end());
    return joined;
}

} // namespace ListFind
