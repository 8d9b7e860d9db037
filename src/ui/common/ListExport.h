#pragma once

#include "lists/CsvWriter.h"

#include <QString>
#include <functional>

class Messenger;
class Preferences;
class QAction;
class FlatListView;
class QWidget;

// "Export List...": writes what a list view shows (its visible columns in their order, its rows in
// their order, or only the checked ones) to a CSV file (CsvWriter) or an Excel workbook
// (XlsxWriter). The file appears only when it is complete.
namespace ListExport {

using Outcome = CsvWriter::Outcome;
using Result = CsvWriter::Result;
using Progress = CsvWriter::Progress;

// The kind of file and, for CSV, its layout.
struct FileFormat {
    enum Kind { Csv, Xlsx };
    Kind kind = Csv;
    CsvWriter::Format csv;
};

// The list's shown columns with their headers, in the order they appear.
std::vector<CsvWriter::Column> shownColumns(const FlatListView* list);

// Writes the list to path, on this thread. A cancelled or failed write leaves any file at path as it was.
Result write(const FlatListView* list, const QString& path, bool checkedOnly, const Progress& progress = {},
    bool privateFile = false, const FileFormat& format = {});

// Asks where to save the file: the window to open over, the path offered and the file types; an
// empty answer cancels. The system's file dialog unless a window provides another for the lists
// below it, for as long as it lives (the tests do; the program does not).
using SavePicker = std::function<QString(QWidget* parent, const QString& offered, const QString& filter)>;
void provideSavePicker(QWidget* window, SavePicker picker);

// The whole command, for a list a user sees: the choice of rows and of the file's format (kept in
// preferences, when given, with the last folder), the file dialog, a long list written off the
// window thread with a progress dialog and Cancel, and the closing message.
// A privateFile (the list shows passwords) is created readable by its owner only.
void run(FlatListView* list, Messenger& messenger, const Preferences* preferences, bool privateFile = false);

// Puts "Export List..." into the list's context menu. ready (when given) runs first and may refuse,
// for a list that is still loading. Returns the action.
// privateFile (when given) tells at each export whether the list shows passwords.
QAction* addToContextMenu(FlatListView* list, Messenger& messenger, const Preferences* preferences,
    std::function<bool()> ready = {}, std::function<bool()> privateFile = {});

} // namespace ListExport
