/*
 * Asks for a username and password and checks them through SignIn. In Normal mode, opening the
 * dialog marks the context restricted until a login succeeds, and a successful login records the
 * user and, if ticked, the saved name. In administrator-check mode the name is fixed to the
 * License Administrator, nothing is recorded, and the caller only reads whether the dialog was
 * accepted. offerSavedUserName, when used, should run before the dialog is shown so that showEvent
 * puts focus on the password field.
 */
#include "LoginDialog.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/SignIn.h"
#include "ui/common/DialogWidth.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LoginDialog::LoginDialog(AppContext& context, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_mode(mode)
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u" Tessaly Desktop Login"_s);

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(u"txtUserName"_s);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"txtPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_saveUserName = new QCheckBox(u"Save Username"_s, this);
    m_saveUserName->setObjectName(u"chkLoginSaveUserName"_s);
    m_ok = new QPushButton(u"Login"_s, this);
    m_ok->setObjectName(u"cmdOK"_s);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(u"Cancel"_s, this);
    m_cancel->setObjectName(u"cmdCancel"_s);

    auto* userLabel = new QLabel(u"&Username:"_s, this);
    userLabel->setBuddy(m_userName);
    auto* passwordLabel = new QLabel(u"&Password:"_s, this);
    passwordLabel->setBuddy(m_password);

    auto* form = new QFormLayout;
    form->addRow(userLabel, m_userName);
    form->addRow(passwordLabel, m_password);
    form->addRow(QString(), m_saveUserName);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_saveUserName);
    setTabOrder(m_saveUserName, m_ok);
    setTabOrder(m_ok, m_cancel);
    DialogWidth::fitTitle(this);

    // The name is fixed and cannot be saved; only the password is asked for.
    if (m_mode == Mode::AdministratorCheck) {
        m_userName->setText(AppInfo::AdministratorName);
        m_userName->setEnabled(false);
        m_saveUserName->setChecked(false);
        m_saveUserName->setEnabled(false);
    }
    // Only a successful login as License Administrator lifts the restriction.
    if (m_mode == Mode::Normal)
        m_context.restricted = true;

    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LoginDialog::offerSavedUserName(const QString& userName)
{
    if (userName.isEmpty())
        return;
    m_saveUserName->setChecked(true);
    m_userName->setText(userName);
}

void LoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An empty or blank name puts focus on the name field; a name already filled, as
    // offerSavedUserName leaves it, moves focus to the password.
    QLineEdit* target = m_userName->text().trimmed().isEmpty() ? m_userName : m_password;
    // Deferred to the event loop so the focus is set after the dialog has been fully shown and
    // activated.
    QTimer::singleShot(0, target, qOverload<>(&QWidget::setFocus));
}

void LoginDialog::login()
{
    const QString userName = m_userName->text();
    // Trimmed as the user editor stores it, so that a password typed with blanks around it signs in.
    const QString password = SignIn::typedPassword(m_password->text());
    Messenger& messenger = m_context.messenger;
    // The name is not trimmed, so a name of only blanks passes this check and is left for
    // CheckLogin to refuse.
    if (userName.isEmpty()) {
        messenger.critical(AppInfo::AppTitle, u"Please enter a correct username to verify."_s);
        m_userName->setFocus();
        return;
    }
    if (password.isEmpty()) {
        messenger.critical(AppInfo::AppTitle, u"Please enter the correct password for the user to verify."_s);
        m_password->setFocus();
        return;
    }

    SignIn signIn(m_context);
    bool readFailed = false;
    // readFailed separates a database read error from a wrong name or password; only the
    // wrong-credentials case shows the message below.
    if (!signIn.CheckLogin(userName, password, &readFailed)) {
        // A failed read has been shown and logged; it says nothing about the password.
        if (readFailed)
            return;
        messenger.critical(AppInfo::AppTitle,
            m_mode == Mode::Normal
                ? u"Username/password could not be verified. Please enter the correct username and password."_s
                : u"Login information could not be verified for License Adminstrator. Please enter the correct login information."_s);
        // Only the password is cleared, so a mistyped password can be retyped without typing the
        // name again.
        m_password->clear();
        m_password->setFocus();
        return;
    }
    // Only a normal sign-in records the login and the saved-name choice; the administrator check
    // leaves both alone.
    if (m_mode == Mode::Normal)
        signIn.recordLogin(userName, m_saveUserName->isChecked());
    accept();
}
