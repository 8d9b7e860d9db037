#pragma once

#include "CheckableRowModel.h"

#include <QString>
#include <atomic>
#include <vector>

// Finds a text in a list's shown columns, as a user reads them: anywhere in a value, ignoring
// case (of any letter), in the rows' order. Reads only the snapshot it is given, so it runs off the
// window thread; a long list is searched on every core, a million rows in a fraction of a second.
namespace ListFind {

// Every row (index in the snapshot) holding text in one of the columns. Stops early, with the
// rows found so far, when stop is set.
std::vector<int> rows(const CheckableRowModel::TextSnapshot& snapshot, const std::vector<int>& columns,
    const QString& text, const std::atomic<bool>* stop = nullptr);

} // namespace ListFind
