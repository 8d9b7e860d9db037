#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace DialogWidth {

// The least width that shows a window's whole title in its title bar: the title in a bold font,
// with room for the window manager's icon and buttons.
inline int forTitle(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 140;
}

// Makes a dialog at least wide enough for its title; call it once the layout is set.
inline void fitTitle(QWidget* dialog)
{
    dialog->setMinimumWidth(qMax(dialog->minimumSizeHint().width(), forTitle(dialog->windowTitle())));
}

} // namespace DialogWidth
