#pragma once

#include "data/ChangeHistory.h"

#include <QList>
#include <QString>
#include <utility>

class QWidget;

// A record window's fields: each labelled control's caption (without its shortcut mark and colon)
// and its value, as the text it shows or, for dates and numbers, in the history's stored form.
// Read once when the record is loaded and again at its save, the difference is what the history
// records of the change.
namespace FieldTexts {

using Texts = QList<std::pair<QString, QString>>;

Texts read(const QWidget* window);

// Leaves a control out of read(): one that repeats another (a password typed again) is no field
// of the record.
void leaveOut(QWidget* control);

// The fields whose texts differ, in the window's order; a field only one side has counts as
// empty on the other.
QList<FieldChange> changes(const Texts& before, const Texts& after);

} // namespace FieldTexts
