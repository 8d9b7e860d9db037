#pragma once

#include <QObject>
#include <functional>
#include <memory>

class AppContext;
class LoginDialog;
class QMainWindow;

// Runs the program after its connection is open: the first-administrator check, the login
// dialog, then the main window. Cancelling the start-up login ends the program.
class DesktopSession : public QObject {
    Q_OBJECT

public:
    // Makes the main window once the first login succeeds.
    using MainWindowFactory = std::function<QMainWindow*(AppContext&)>;

    DesktopSession(AppContext& context, MainWindowFactory factory);
    ~DesktopSession() override;

    // The first-administrator check (when the saved user name asks for it) and the login dialog,
    // shown without blocking. False when the check could not read the users table: the failure
    // has been shown and logged, and the start-up ends.
    bool start();

    LoginDialog* loginDialog() const { return m_login; }
    QMainWindow* mainWindow() const { return m_mainWindow; }

    // False when the License Administrator could not be read.
    bool FirstAdministratorCheck();

    // Reads config.xml again, closes the connection and signs in anew; the main window waits,
    // disabled, until the new login succeeds. A configuration that cannot be read ends the program.
    void reload();

signals:
    // The program is to end: the start-up login was cancelled.
    void finished();
    // A reload replaced the configuration; whatever the session kept from before is to be reset.
    void configurationReloaded();

private:
    void showLogin();
    void loggedIn();

    AppContext& m_context;
    MainWindowFactory m_factory;
    LoginDialog* m_login = nullptr;
    QMainWindow* m_mainWindow = nullptr;
};
