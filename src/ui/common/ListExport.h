#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class Messenger;
class QAction;
class QTreeView;
class QWidget;

// "Export List...": writes what a list shows (its visible columns in their order, its rows in
// their order, or only the checked ones) to a CSV file: UTF-8, comma-separated, quoted where a
// value needs it, a header line first, lines ended by CR LF. A value that a spreadsheet would run
// as a formula gets a leading apostrophe. The file appears only when it is complete.
namespace ListExport {

enum class Outcome { Written, Cancelled, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    qint64 rows = 0;
    qint64 guarded = 0; // values written with the leading apostrophe
    QString error;
};

// Told the rows written so far and the total; returns false to cancel.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// One CSV field, quoted when it holds a comma, a quote or a line break, and guarded against formulas.
// guarded (when given) is set when the apostrophe was added.
QByteArray field(QByteArrayView utf8, bool* guarded = nullptr);

// Writes the list to path. A cancelled or failed write leaves any file at path as it was.
Result write(const QTreeView* list, const QString& path, bool checkedOnly, const Progress& progress = {});

// The whole command, for a list a user sees: the choice of rows, the file dialog, a progress dialog
// with Cancel for long lists and the closing message.
void run(QTreeView* list, Messenger& messenger);

// Puts "Export List..." into the list's context menu. ready (when given) runs first and may refuse,
// for a list that is still loading. Returns the action.
QAction* addToContextMenu(QTreeView* list, Messenger& messenger, std::function<bool()> ready = {});

} // namespace ListExport
