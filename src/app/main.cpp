#include "app/CommandLine.h"
#include "app/DesktopSession.h"
#include "app/QtMessenger.h"
#include "app/SingleInstance.h"
#include "core/AppFolders.h"
#include "core/AppInfo.h"
#include "core/Background.h"
#include "core/Clock.h"
#include "core/NumericLocale.h"
#include "data/AppContext.h"
#include "data/Startup.h"
#include "ui/common/BusyCursor.h"
#include "ui/common/TextInputGuard.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/ConfigFileDialog.h"

#include <QApplication>
#include <QIcon>
#include <QMutex>
#include <QScopeGuard>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

const LogFile* qtLog = nullptr;
QtMessageHandler previousHandler = nullptr;

// Qt's own warnings go into the log, where support finds them, as well as where they went before.
void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && qtLog) {
        static QMutex mutex; // warnings come from worker threads too
        const QMutexLocker lock(&mutex);
        qtLog->LogEntry((type == QtWarningMsg ? u"Qt warning: "_s : u"Qt error: "_s) + message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Brings the program's window (or the dialog it waits on) to the front, for a second start.
void showRunningWindow()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !window)
                window = widget;
        }
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

int runWindows(QApplication& app);

} // namespace

int main(int argc, char* argv[])
{
    // --help, --version and --debug-info need no display.
    const CommandLine::Outcome printed = CommandLine::beforeWindows(argc, argv);
    if (!printed.startWindows)
        return printed.exitCode;

    // With TZ unset every local date read from the database makes the C library look at
    // /etc/localtime again; naming it once keeps large lists fast, in the same time zone.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    const int status = runWindows(app);
    // A list closed while it read had its statement cancelled, and its thread ends once the driver
    // returns. The drivers are libraries of this process, so their threads end before it unloads
    // them; a driver that never returns (its server gone from the network) is not waited for.
    if (!Background::waitForAll(std::chrono::seconds(10))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

namespace {

int runWindows(QApplication& app)
{
    // Qt has just set every C locale category from the environment; numbers stay in the "C" form
    // for the drivers, and only what is shown follows the user's locale (QLocale).
    NumericLocale::pin();
    QApplication::setApplicationName(u"Tessaly Desktop"_s);
    QApplication::setApplicationVersion(AppInfo::Version);
    // Taskbars match the window with the menu entry by this name.
    QGuiApplication::setDesktopFileName(u"com.velmont.TessalyDesktop"_s);
    QApplication::setWindowIcon(
        QIcon::fromTheme(u"com.velmont.TessalyDesktop"_s, QIcon(u":/icons/tessaly.png"_s)));
    // The login dialog closes before the main window opens; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    TextInputGuard::install(app);
    BusyCursor::install();
    QtMessenger messenger;
    Clock clock;
    AppContext context(AppFolders::resolve(AppFolders::current()), messenger, clock);
    qtLog = &context.log;
    previousHandler = qInstallMessageHandler(logQtMessage);
    const auto stopLogging = qScopeGuard([] {
        qInstallMessageHandler(previousHandler);
        qtLog = nullptr;
    });

    SingleInstance instance(context.folders.lockFile());
    if (!instance.claim()) {
        context.log.LogEntry(u"Another Tessaly Desktop uses these files; it was asked to show its window."_s);
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::showRequested, &app, showRunningWindow);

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

} // namespace
