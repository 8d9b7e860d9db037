#pragma once

#include <QByteArrayView>

#include <memory>
#include <vector>

// Append-only storage for the texts of many rows, in large blocks: a million rows cost a few
// hundred allocations instead of a million. The blocks are shared, so that a worker thread can go
// on reading texts it was handed after the list has been emptied.
class TextArena {
public:
    using Blocks = std::vector<std::shared_ptr<const char[]>>;

    // Copies text in; the view stays valid for as long as the arena, or a copy of blocks(), lives.
    QByteArrayView add(QByteArrayView text);
    // What keeps every text added so far alive.
    const Blocks& blocks() const { return m_blocks; }
    void clear();

private:
    Blocks m_blocks;
    char* m_free = nullptr; // the unused end of the last block
    qsizetype m_freeSize = 0;
    qsizetype m_nextBlockSize = 0;
};
