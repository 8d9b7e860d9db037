#pragma once

#include "data/ChangeHistory.h"

#include <QList>
#include <QString>

class QWidget;

// A record window's fields: each control described as a field, with the name the history records
// its changes under (set where the control is made, never taken from its caption, which may be
// renamed or translated) and whether its value is secret, and its value as the text it shows or,
// for dates and numbers, in the history's stored form. Read once when the record is loaded and
// again at its save, the difference is what the history records of the change.
namespace FieldTexts {

enum class Secrecy { Shown, Secret };

struct Text {
    QString field;
    QString text;
    bool secret = false;
};
using Texts = QList<Text>;

// Makes the control a field of its window's record, recorded in the history under that name; a
// secret one's value never reaches the history (only that it changed).
void describe(QWidget* control, const QString& field, Secrecy secrecy = Secrecy::Shown);

// Marks an input that is on purpose no field of the record (a password typed again, a choice the
// save records in its own way).
void leaveOut(QWidget* control);
bool isLeftOut(const QWidget* control);

// The field name the control was described with; empty for a control that is no field.
QString fieldOf(const QWidget* control);
bool isSecret(const QWidget* control);

// The window's fields in the order they were made.
Texts read(const QWidget* window);

// The fields whose texts differ, in the window's order; a field only one side has counts as
// empty on the other. A field secret on either side stays secret.
QList<FieldChange> changes(const Texts& before, const Texts& after);

} // namespace FieldTexts
