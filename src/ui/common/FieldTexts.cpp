/*
 * Marks widgets as record fields with dynamic properties holding a field name and a secret flag.
 * It reads every marked widget of a window into a list of field, text and secret entries, and
 * compares two such readings. controlText() picks how to read a widget by its class. A widget of
 * none of those classes is read through its first child check box and first child spin box.
 * Reading a window when a record loads and again when it is saved, then passing both readings to
 * changes(), gives the field changes.
 */
#include "FieldTexts.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The value of a date or number editor in the stored form, which no locale changes: the history
// keeps what every desk reads alike, and each desk shows it in its own form.
QString spinValue(const QAbstractSpinBox* spin)
{
    // QDateTimeEdit, QSpinBox and QDoubleSpinBox all derive from QAbstractSpinBox, so the date
    // editor is tested first. Any other spin box falls back to its shown text.
    if (auto* date = qobject_cast<const QDateTimeEdit*>(spin))
        return ChangeHistory::dateValue(date->dateTime());
    if (auto* integer = qobject_cast<const QSpinBox*>(spin))
        return QString::number(integer->value());
    // For example, 12.5 with 2 decimals gives "12.50", always with a '.' whatever the locale.
    if (auto* number = qobject_cast<const QDoubleSpinBox*>(spin))
        return QString::number(number->value(), 'f', number->decimals());
    return spin->text();
}

QString controlText(const QWidget* field)
{
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    if (auto* label = qobject_cast<const QLabel*>(field))
        return label->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(field))
        return rich->toPlainText();
    if (auto* check = qobject_cast<const QCheckBox*>(field))
        return check->isChecked() ? u"Yes"_s : u"No"_s;
    // The check box test comes before this one, and widgets of any other class go on to the
    // compound case below.
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spinValue(spin);
    // A compound field (a date with its "no date" box): empty while its box is cleared, else the
    // value of its editor.
    const QList<QCheckBox*> boxes = field->findChildren<QCheckBox*>();
    // Only the first check box found is consulted.
    if (!boxes.isEmpty() && !boxes.first()->isChecked())
        return {};
    const QList<QAbstractSpinBox*> spins = field->findChildren<QAbstractSpinBox*>();
    return spins.isEmpty() ? QString() : spinValue(spins.first());
}

} // namespace

namespace FieldTexts {

namespace {
    const char FieldName[] = "tessalyField";
    const char SecretField[] = "tessalySecretField";
    const char LeftOut[] = "tessalyNotAField";
}

void describe(QWidget* control, const QString& field, Secrecy secrecy)
{
    control->setProperty(FieldName, field);
    // The secret flag is always written, so describing a control again as Shown clears an earlier
    // Secret.
    control->setProperty(SecretField, secrecy == Secrecy::Secret);
}

void leaveOut(QWidget* control)
{
    control->setProperty(LeftOut, true);
}

bool isLeftOut(const QWidget* control)
{
    // A control never marked has no such property, which reads as false.
    return control->property(LeftOut).toBool();
}

QString fieldOf(const QWidget* control)
{
    return control->property(FieldName).toString();
}

bool isSecret(const QWidget* control)
{
    return control->property(SecretField).toBool();
}

Texts read(const QWidget* window)
{
    Texts texts;
    // findChildren() searches all descendants, so fields inside nested frames are found too.
    // Widgets without a field name are skipped.
    for (const QWidget* field : window->findChildren<QWidget*>()) {
        const QString name = fieldOf(field);
        if (!name.isEmpty())
            texts.append({ name, controlText(field), isSecret(field) });
    }
    return texts;
}

QList<FieldChange> changes(const Texts& before, const Texts& after)
{
    QList<FieldChange> result;
    // This is a linear search. If two widgets share a field name, the first one wins.
    const auto find = [](const Texts& texts, const QString& field) -> const Text* {
        for (const Text& text : texts) {
            if (text.field == field)
                return &text;
        }
        return nullptr;
    };
    for (const Text& now : after) {
        const Text* old = find(before, now.field);
        // A field missing before counts as empty. A new field with the text "x" is recorded as a
        // change from empty to "x", while a new empty field records nothing.
        const QString oldText = old ? old->text : QString();
        if (oldText != now.text)
            result.append({ now.field, oldText, now.text, now.secret || (old && old->secret) });
    }
    // A field gone from the later reading is recorded as cleared, unless it was already empty.
    for (const Text& old : before) {
        if (!find(after, old.field) && !old.text.isEmpty())
            result.append({ old.field, old.text, QString(), old.secret });
    }
    return result;
}

} // namespace FieldTexts
