#include "app/AppContext.h"
#include "app/DesktopSession.h"
#include "app/QtMessenger.h"
#include "app/Startup.h"
#include "core/Clock.h"
#include "ui/common/BusyCursor.h"
#include "ui/common/TextInputGuard.h"
#include "ui/main/MainWindow.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // With TZ unset every local date read from the database makes the C library look at
    // /etc/localtime again; naming it once keeps large lists fast, in the same time zone.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tessaly Desktop"_s);
    // The login dialog closes before the main window opens; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    TextInputGuard::install(app);
    BusyCursor::install();
    QtMessenger messenger;
    Clock clock;
    AppContext context(AppContext::applicationRoot(), messenger, clock);
    const int status = Startup(context).run();
    if (status != Startup::Continue)
        return status;

    DesktopSession session(context, [](AppContext& c) -> QMainWindow* {
        auto* window = new MainWindow(c);
        QObject::connect(window, &MainWindow::finished, qApp, &QApplication::quit, Qt::QueuedConnection);
        return window;
    });
    QObject::connect(&session, &DesktopSession::finished, &app, [] { QApplication::exit(0); });
    session.start();
    return QApplication::exec();
}
