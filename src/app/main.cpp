#include "app/DesktopSession.h"
#include "app/QtMessenger.h"
#include "app/Startup.h"
#include "core/Clock.h"
#include "data/AppContext.h"
#include "ui/common/BusyCursor.h"
#include "ui/common/TextInputGuard.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/ConfigFileDialog.h"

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
    Startup startup(context);
    bool leftAtStartup = false;
    startup.setConfigFileChooser([&context, &leftAtStartup](LocalConfig& local) {
        ConfigFileDialog dialog(context.messenger, context.log, local, ConfigFileDialog::Mode::Startup);
        const bool chosen = dialog.exec() == QDialog::Accepted;
        leftAtStartup = !chosen && !dialog.fatalFailure();
        return chosen;
    });
    const int status = startup.run();
    if (status != Startup::Continue)
        return leftAtStartup ? 0 : status;

    DesktopSession session(context, [](AppContext& c) -> QMainWindow* {
        auto* window = new MainWindow(c);
        QObject::connect(window, &MainWindow::finished, qApp, &QApplication::quit, Qt::QueuedConnection);
        return window;
    });
    QObject::connect(&session, &DesktopSession::finished, &app, [] { QApplication::exit(0); });
    if (!session.start())
        return Startup::FatalExit;
    return QApplication::exec();
}
