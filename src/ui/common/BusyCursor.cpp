#include "BusyCursor.h"

#include "core/BusyIndicator.h"

#include <QApplication>
#include <QThread>

void BusyCursor::install()
{
    BusyIndicator::install([](bool busy) {
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}
