#pragma once

#include <QPushButton>

// A push button under its object name, the name by which tests and accessibility clients find it.
// A dialog's command buttons that must not take Enter from its default button pass
// autoDefault false.
inline QPushButton* namedButton(
    const QString& name, const QString& caption, QWidget* parent, bool autoDefault = true)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!autoDefault)
        button->setAutoDefault(false);
    return button;
}
