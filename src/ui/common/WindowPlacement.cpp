#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {

    // The screen that holds the largest part of the rectangle; the primary one when none does.
    QScreen* screenOf(const QRect& area)
    {
        QScreen* best = nullptr;
        qint64 bestArea = 0;
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect shared = screen->availableGeometry().intersected(area);
            const qint64 size = qint64(shared.width()) * shared.height();
            if (size > bestArea) {
                best = screen;
                bestArea = size;
            }
        }
        return best ? best : QGuiApplication::primaryScreen();
    }

} // namespace

void fitToScreen(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QScreen* screen = screenOf(frame);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (available.contains(frame))
        return;
    // The frame's own room (title bar, borders) stays as it is; the contents give way.
    const int extraWidth = frame.width() - window->width();
    const int extraHeight = frame.height() - window->height();
    const QSize fitted(qMin(window->width(), available.width() - extraWidth),
        qMin(window->height(), available.height() - extraHeight));
    if (window->isMaximized())
        window->showNormal();
    window->resize(fitted.expandedTo(window->minimumSize()));
    const QRect now = window->frameGeometry();
    QPoint topLeft = now.topLeft();
    topLeft.setX(
        qBound(available.left(), topLeft.x(), qMax(available.left(), available.right() - now.width() + 1)));
    topLeft.setY(
        qBound(available.top(), topLeft.y(), qMax(available.top(), available.bottom() - now.height() + 1)));
    window->move(topLeft);
}

} // namespace WindowPlacement
