#include "TextArena.h"

#include <algorithm>
#include <cstring>

namespace {
// Blocks grow from small, so that a short list stays small, to a size at which a long list
// wastes little at the end of each block.
constexpr qsizetype FirstBlockSize = 16 * 1024;
constexpr qsizetype LargestBlockSize = 1024 * 1024;
} // namespace

QByteArrayView TextArena::add(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    if (text.size() > m_freeSize) {
        m_nextBlockSize = std::clamp(2 * m_nextBlockSize, FirstBlockSize, LargestBlockSize);
        const qsizetype size = std::max(m_nextBlockSize, text.size());
        char* block = new char[size_t(size)];
        m_blocks.emplace_back(block, std::default_delete<const char[]>());
        m_free = block;
        m_freeSize = size;
    }
    std::memcpy(m_free, text.data(), size_t(text.size()));
    const QByteArrayView stored(m_free, text.size());
    m_free += text.size();
    m_freeSize -= text.size();
    return stored;
}

void TextArena::clear()
{
    m_blocks = {};
    m_free = nullptr;
    m_freeSize = 0;
    m_nextBlockSize = 0;
}
