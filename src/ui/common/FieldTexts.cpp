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

using namespace Qt::StringLiterals;

namespace {

// The value of a date or number editor in the stored form, which no locale changes: the history
// keeps what every desk reads alike, and each desk shows it in its own form.
QString spinValue(const QAbstractSpinBox* spin)
{
    if (auto* date = qobject_cast<const QDateTimeEdit*>(spin))
        return ChangeHistory::dateValue(date->dateTime());
    if (auto* integer = qobject_cast<const QSpinBox*>(spin))
        return QString::number(integer->value());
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
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spinValue(spin);
    // A compound field (a date with its "no date" box): empty while its box is cleared, else the
    // value of its editor.
    const QList<QCheckBox*> boxes = field->findChildren<QCheckBox*>();
    if (!boxes.isEmpty() && !boxes.first()->isChecked())
        return {};
    const QList<QAbstractSpinBox*> spins = field->findChildren<QAbstractSpinBox*>();
    return spins.isEmpty() ? QString() : spinValue(spins.first());
}

} // namespace

namespace FieldTexts {

namespace {
    const char LeftOut[] = "tessalyNotAField";
}

void leaveOut(QWidget* control)
{
    control->setProperty(LeftOut, true);
}

Texts read(const QWidget* window)
{
    Texts texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        const QWidget* field = label->buddy();
        if (!field || field->property(LeftOut).toBool())
            continue;
        QString caption = label->text();
        caption.remove(u'&');
        caption = caption.trimmed();
        if (caption.endsWith(u':'))
            caption.chop(1);
        texts.append({ caption.trimmed(), controlText(field) });
    }
    return texts;
}

QList<FieldChange> changes(const Texts& before, const Texts& after)
{
    QList<FieldChange> result;
    const auto find = [](const Texts& texts, const QString& field) {
        for (const auto& [name, text] : texts) {
            if (name == field)
                return text;
        }
        return QString();
    };
    for (const auto& [field, text] : after) {
        const QString old = find(before, field);
        if (old != text)
            result.append({ field, old, text });
    }
    for (const auto& [field, text] : before) {
        bool present = false;
        for (const auto& pair : after)
            present = present || pair.first == field;
        if (!present && !text.isEmpty())
            result.append({ field, text, QString() });
    }
    return result;
}

} // namespace FieldTexts
