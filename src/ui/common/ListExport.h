#pragma once

#include "lists/CsvWriter.h"

#include <QString>
#include <functional>

class Messenger;
class QAction;
class QTreeView;

// "Export List...": writes what a list view shows (its visible columns in their order, its rows in
// their order, or only the checked ones) to a CSV file through CsvWriter. The file appears only
// when it is complete.
namespace ListExport {

using Outcome = CsvWriter::Outcome;
using Result = CsvWriter::Result;
using Progress = CsvWriter::Progress;

// The list's shown columns with their headers, in the order they appear.
std::vector<CsvWriter::Column> shownColumns(const QTreeView* list);

// Writes the list to path, on this thread. A cancelled or failed write leaves any file at path as it was.
Result write(const QTreeView* list, const QString& path, bool checkedOnly, const Progress& progress = {},
    bool privateFile = false);

// The whole command, for a list a user sees: the choice of rows, the file dialog, a long list
// written off the window thread with a progress dialog and Cancel, and the closing message.
// A privateFile (the list shows passwords) is created readable by its owner only.
void run(QTreeView* list, Messenger& messenger, bool privateFile = false);

// Puts "Export List..." into the list's context menu. ready (when given) runs first and may refuse,
// for a list that is still loading. Returns the action.
// privateFile (when given) tells at each export whether the list shows passwords.
QAction* addToContextMenu(QTreeView* list, Messenger& messenger, std::function<bool()> ready = {},
    std::function<bool()> privateFile = {});

} // namespace ListExport
