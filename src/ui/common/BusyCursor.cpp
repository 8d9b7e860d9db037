/*
 * Installs two hooks into BusyIndicator: one sets or restores the application's wait cursor, and
 * the other blocks the window thread on a future. The waiter first waits a short grace time
 * without running events. After that it runs a local event loop that polls every 20 ms, while
 * InputHold swallows user input. After 400 ms it shows an application-modal dialog whose Cancel
 * ends the wait. The result is Ready, TimedOut or Cancelled.
 */
#include "BusyCursor.h"

#include "core/AppInfo.h"
#include "core/BusyIndicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Waits this long without answering anything else: most statements are done by then.
constexpr std::chrono::milliseconds Grace { 30 };
// After this long the wait shows its dialog.
constexpr qint64 DialogAfterMilliseconds = 400;

// Holds back the user's input while the program waits, so that nothing new starts meanwhile; only
// the waiting dialog takes it.
class InputHold : public QObject {
public:
    explicit InputHold(QObject* parent)
        : QObject(parent)
    {
        // Filtering on the application sees the events of every object, not only those of one
        // window.
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

    QPointer<QWidget> dialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Returning true swallows the event. Until the dialog exists, all of these inputs are
            // swallowed; afterwards only the dialog's own window gets them, so its Cancel still
            // works. Close is also held back, so no window closes during the wait.
            return !(dialog && widget && widget->window() == dialog.data());
        }
        default:
            return false;
        }
    }
};

BusyIndicator::WaitEnd waitAnswering(const std::shared_future<void>& done, std::chrono::milliseconds limit)
{
    using BusyIndicator::WaitEnd;
    // For example, a 10 ms limit waits only 10 ms here, and a 5 s limit waits the 30 ms grace
    // time.
    if (done.wait_for(std::min(Grace, limit)) == std::future_status::ready)
        return WaitEnd::Ready;
    QElapsedTimer timer;
    timer.start();
    // The hold lives until the function returns, and its destructor removes the filter again.
    InputHold hold(nullptr);
    std::unique_ptr<QProgressDialog> dialog;
    WaitEnd end = WaitEnd::TimedOut;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
            end = WaitEnd::Ready;
            loop.quit();
        } else if (timer.elapsed() >= limit.count()) {
            end = WaitEnd::TimedOut;
            loop.quit();
        } else if (!dialog && timer.elapsed() >= DialogAfterMilliseconds) {
            dialog = std::make_unique<QProgressDialog>(
                u"Waiting for the database..."_s, u"Cancel"_s, 0, 0, QApplication::activeWindow());
            dialog->setObjectName(u"dlgDatabaseWait"_s);
            dialog->setWindowTitle(AppInfo::AppTitle);
            // Wide enough for its title beside the window manager's buttons.
            dialog->setMinimumWidth(dialog->fontMetrics().horizontalAdvance(AppInfo::AppTitle) * 2 + 120);
            dialog->setWindowModality(Qt::ApplicationModal);
            // The 400 ms delay is already counted by the poll, so the dialog appears at once.
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [&] {
                end = WaitEnd::Cancelled;
                loop.quit();
            });
            // This lets the dialog's own input, and above all Cancel, through the filter.
            hold.dialog = dialog.get();
            dialog->show();
        }
    });
    poll.start();
    loop.exec();
    return end;
}

} // namespace

void BusyCursor::install()
{
    BusyIndicator::install([](bool busy) {
        // Calls from other threads, or made before the QApplication exists, leave the cursor
        // alone. Override cursors stack, so each busy call needs its matching not-busy call.
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    BusyIndicator::installWaiter(&waitAnswering);
}
