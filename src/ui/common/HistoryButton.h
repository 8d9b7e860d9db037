#pragma once

#include <QString>
#include <functional>

class QPushButton;
class QWidget;

// The "History..." button of a record's window. The history's windows are a feature of their own,
// so the main window hands down how one record's history is shown, to the windows opened over it;
// a record window with no such window among its parents does not show the button.
namespace HistoryButton {

using Opener = std::function<void(const QString& table, const QString& record, QWidget* parent)>;
// The windows whose parents lead to owner show histories through opener, for as long as owner
// lives: the opener goes with it.
void provide(QWidget* owner, Opener opener);

// A button named name that shows the history of the record record() gives (table as users know
// it); for a record not saved yet record() is empty, and the opener tells the user so.
QPushButton* create(
    const QString& name, const QString& table, std::function<QString()> record, QWidget* parent);

} // namespace HistoryButton
