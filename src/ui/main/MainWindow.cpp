#include "MainWindow.h"

#include "LoginDialog.h"
#include "UserManager.h"
#include "app/AppContext.h"
#include "app/AppInfo.h"
#include "app/LogCommands.h"
#include "app/Messenger.h"
#include "data/DataSource.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenuBar>
#include <QUrl>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_logCommands(std::make_unique<LogCommands>(
          context, [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }))
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(AppInfo::AppTitle);
    createMenus();
    applyRestrictions();
    resize(900, 600);
}

MainWindow::~MainWindow() = default;

static QAction* addEntry(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(u"&File"_s);
    file->setObjectName(u"mnuFile"_s);
    connect(addEntry(file, u"mnuUserManager"_s, u"&User Manager"_s), &QAction::triggered, this,
        &MainWindow::openUserManager);
    file->addSeparator()->setObjectName(u"mnuFileLine1"_s);
    connect(addEntry(file, u"mnuViewLog"_s, u"View Log File"_s), &QAction::triggered, this,
        [this] { m_logCommands->ViewLog(); });
    connect(addEntry(file, u"mnuDeleteLog"_s, u"Delete Log File"_s), &QAction::triggered, this,
        [this] { m_logCommands->DeleteLog(); });
    file->addSeparator()->setObjectName(u"mnuFileLine2"_s);
    connect(addEntry(file, u"mnuExit"_s, u"E&xit"_s), &QAction::triggered, this, &MainWindow::exitApplication);
}

void MainWindow::applyRestrictions()
{
    if (QAction* userManager = findChild<QAction*>(u"mnuUserManager"_s))
        userManager->setEnabled(!m_context.restricted);
}

void MainWindow::openUserManager()
{
    LoginDialog check(m_context, LoginDialog::Mode::AdministratorCheck, this);
    if (check.exec() != QDialog::Accepted)
        return;
    UserManager manager(m_context, this);
    manager.exec();
}

void MainWindow::SavePreferences()
{
    if (m_context.dataSource)
        m_context.dataSource->CloseConnection();
}

bool MainWindow::exitApplication()
{
    if (!m_context.messenger.askYesNo(AppInfo::AppTitle, u"Are you sure you want to exit the application?"_s))
        return false;
    SavePreferences();
    m_context.log.LogEntry(u"Exiting"_s + AppInfo::AppTitle + u"..."_s);
    m_exiting = true;
    close();
    QApplication::exit(0);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing through the window frame asks nothing: it saves and closes the connection.
    if (!m_exiting)
        SavePreferences();
    event->accept();
    QApplication::exit(0);
}
