#include "ListFind.h"

#include "PackedRow.h"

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

// An ASCII text in UTF-8 bytes, ignoring the case of ASCII letters: bytes beyond ASCII never
// equal an ASCII byte, so the bytes need no decoding.
bool containsAscii(QByteArrayView haystack, const QByteArray& needle)
{
    const qsizetype n = needle.size();
    const char first = needle.front();
    for (qsizetype i = 0; i + n <= haystack.size(); ++i) {
        if (lower(haystack[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < n && lower(haystack[i + j]) == needle[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

} // namespace

namespace ListFind {

std::vector<int> rows(const CheckableRowModel::TextSnapshot& snapshot, const std::vector<int>& columns,
    const QString& text, const std::atomic<bool>* stop)
{
    std::vector<int> found;
    if (text.isEmpty() || columns.empty())
        return found;
    const bool ascii = isAscii(text);
    QByteArray needle = text.toLatin1();
    for (char& c : needle)
        c = lower(c);
    for (size_t row = 0; row < snapshot.rows.size(); ++row) {
        if (stop && (row & 0xfff) == 0 && stop->load(std::memory_order_relaxed))
            break;
        const QByteArrayView packed = snapshot.rows[row];
        for (int column : columns) {
            const QByteArrayView cell = PackedRow::cell(packed, column);
            const bool match = ascii ? containsAscii(cell, needle)
                                     : QString::fromUtf8(cell).contains(text, Qt::CaseInsensitive);
            if (match) {
                found.push_back(int(row));
                break;
            }
        }
    }
    return found;
}

} // namespace ListFind
