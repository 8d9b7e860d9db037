#include "DesktopSession.h"

#include "config/ConfigLoader.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/SignIn.h"
#include "ui/main/MainWindow.h"
#include "ui/users/LoginDialog.h"
#include "ui/users/UserEditor.h"

#include <QMainWindow>

using namespace Qt::StringLiterals;

DesktopSession::DesktopSession(AppContext& context, MainWindowFactory factory)
    : m_context(context)
    , m_factory(std::move(factory))
{
}

DesktopSession::~DesktopSession()
{
    delete m_login;
    delete m_mainWindow;
}

bool DesktopSession::FirstAdministratorCheck()
{
    const SignIn::AdministratorState state = SignIn(m_context).administratorState();
    if (state.kind == SignIn::AdministratorState::ReadFailed)
        return false;
    if (state.kind == SignIn::AdministratorState::Ready)
        return true;
    const bool missing = state.kind == SignIn::AdministratorState::Missing;
    UserEditor editor(
        m_context, missing ? UserEditor::Form::AddAdministrator : UserEditor::Form::UpdateAdministrator);
    if (!missing)
        editor.setUser(state.key, AppInfo::AdministratorName, state.firstName, state.lastName);
    // Skipped while there is none: the sign-in that follows admits nobody, which is said first.
    if (editor.exec() != QDialog::Accepted && missing)
        m_context.messenger.inform(AppInfo::AppTitle,
            u"No License Administrator has been added yet, so nobody can sign in. The next start of the "
            "program asks for one again."_s);
    return true;
}

bool DesktopSession::start()
{
    if (SignIn::needsAdministratorCheck(m_context.savedUserName) && !FirstAdministratorCheck())
        return false;
    showLogin();
    return true;
}

void DesktopSession::showLogin()
{
    delete m_login;
    m_login = new LoginDialog(m_context, LoginDialog::Mode::Normal);
    m_login->offerSavedUserName(m_context.savedUserName);
    connect(m_login, &QDialog::accepted, this, &DesktopSession::loggedIn);
    connect(m_login, &QDialog::rejected, this, [this] {
        // Leaving the login after a reload ends the program as its exit does.
        if (auto* window = qobject_cast<MainWindow*>(m_mainWindow))
            window->leave();
        emit finished();
    });
    m_login->show();
}

void DesktopSession::loggedIn()
{
    m_login->deleteLater();
    m_login = nullptr;
    auto* window = qobject_cast<MainWindow*>(m_mainWindow);
    if (!m_mainWindow) {
        m_mainWindow = m_factory(m_context);
        window = qobject_cast<MainWindow*>(m_mainWindow);
        if (window)
            connect(window, &MainWindow::reloadRequested, this, &DesktopSession::reload);
    } else if (window) {
        // Signed in again after a reload, maybe as another user, maybe on another database.
        window->applyRestrictions();
        window->refreshNames();
        m_mainWindow->setEnabled(true);
        window->listAfresh();
    }
    m_mainWindow->setEnabled(true);
    m_mainWindow->show();
    if (window)
        window->FocusCurrentView();
}

void DesktopSession::reload()
{
    ConfigLoader loader(m_context.messenger, m_context.log);
    if (!loader.LoadConfig(m_context.local, m_context.schema, m_context.company, m_context.options, true)) {
        emit finished();
        return;
    }
    if (m_context.dataSource) {
        m_context.dataSource->CloseConnection();
        // The next statement connects with the connection string just read, not the old one.
        m_context.dataSource->setConnectionString(m_context.schema.connectionString());
    }
    if (m_context.data)
        m_context.data->expectFirstStatement();
    if (auto* window = qobject_cast<MainWindow*>(m_mainWindow)) {
        window->configurationReloaded();
        window->setEnabled(false);
    }
    emit configurationReloaded();
    // A users table that cannot be read has been reported; the login follows all the same, so that
    // the program is never left with a disabled window and nothing to answer.
    if (SignIn::needsAdministratorCheck(m_context.savedUserName))
        FirstAdministratorCheck();
    showLogin();
}
