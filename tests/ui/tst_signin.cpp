// Sign-in, the first-administrator check and the user manager, driven through the real dialogs.
#include "TestApp.h"
#include "app/DesktopSession.h"
#include "config/Cool.h"
#include "core/AppInfo.h"
#include "data/SignIn.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/FlatListView.h"
#include "ui/users/LoginDialog.h"
#include "ui/users/UserEditor.h"
#include "ui/users/UserManager.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Tests password checking, the login dialog, the startup check for a first administrator, and the
// user manager and editor against a fresh application for each test function. Each test seeds rows
// directly into desktop_users through addUser, then drives the real dialogs with simulated clicks
// and key presses. Results are read from three places: the messenger's record of shown messages,
// the session fields on the application context, and SQL queries on the database. Modal editors
// opened during startup or from the user manager are handled by whenModal callbacks, registered
// before the call that opens them. The helpers child and typeInto find controls by object name,
// and child warns with the name when one is missing.
class TestSignIn : public QObject {
    Q_OBJECT

private slots:
    // Qt runs init before each test function and cleanup after it, including after a failed one,
    // so every function and every data row starts from a newly started TestApp.
    void init();
    void cleanup();
    void passwordOfAnotherImplementationIsAccepted();
    void loginAttempts_data();
    void loginAttempts();
    void loginDialogChecksItsBoxes();
    void loginRecordsTheSession_data();
    void loginRecordsTheSession();
    void administratorCheckMode();
    void firstAdministratorCheck_data();
    void firstAdministratorCheck();
    void firstAdministratorReadFailureEndsStartup();
    void skippingTheFirstAdministratorSaysNobodyCanSignIn();
    void loginReadFailureIsNoWrongPassword();
    void passwordWithBlanksAroundSignsIn_data();
    void passwordWithBlanksAroundSignsIn();
    void dialogsAreWideEnoughForTheirTitles();
    void passwordRules_data();
    void passwordRules();
    void editingWithoutPasswordKeepsIt();
    void administratorCannotBeDeleted();
    void usersAreDeletedAfterConfirmation();
    void userDeletedMeanwhileIsNotSaved();
    void userChangedMeanwhileIsNotOverwritten();
    void typedUserIsNotDroppedSilently();
    void textsTheCipherCannotKeep_data();
    void textsTheCipherCannotKeep();

private:
    // Inserts one user with fixed first and last names and the next id. storedPassword is written
    // exactly as given, so callers pass an already enciphered value when the user must be able to
    // sign in.
    void addUser(const QString& name, const QString& storedPassword, bool nullPassword = false);
    // Wraps text in single quotes without doubling any quote inside it, so callers double quotes
    // themselves. A null QString becomes SQL NULL, while an empty one becomes an empty literal,
    // and the tests rely on keeping these two apart.
    QString sqlText(const QString& text) const { return text.isNull() ? u"NULL"_s : u"'"_s + text + u"'"_s; }
    // Searches all descendants of parent by object name. On a miss it logs the name and returns
    // null.
    template <typename T> T* child(QWidget* parent, const QString& name)
    {
        T* widget = parent->findChild<T*>(name);
        if (!widget)
            qWarning("no control %s", qPrintable(name));
        return widget;
    }
    // Clears the box and then types key by key, so the box's input handling sees the text as
    // typed. Tests use setText instead where keys cannot produce the characters.
    void typeInto(QWidget* parent, const QString& name, const QString& text)
    {
        QLineEdit* box = child<QLineEdit>(parent, name);
        box->clear();
        QTest::keyClicks(box, text);
    }

    TestApp m_app;
    // Next user_id for addUser. init resets it, so ids follow insertion order within each test:
    // the first user added is 1.
    int m_nextId = 1;
};

void TestSignIn::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // userDeletedMeanwhileIsNotSaved and userChangedMeanwhileIsNotOverwritten address their only
    // user as id 1, which holds only because of this reset.
    m_nextId = 1;
}

void TestSignIn::cleanup()
{
    VERIFY_TEST_END(m_app.messenger);
}

void TestSignIn::addUser(const QString& name, const QString& storedPassword, bool nullPassword)
{
    // A null storedPassword already becomes NULL through sqlText. The flag forces NULL whatever
    // storedPassword holds.
    const QString password = nullPassword ? u"NULL"_s : sqlText(storedPassword);
    // The single-argument arg fills %1 with the id. The two-argument arg then fills the lowest
    // remaining markers, %2 with the quoted name and %3 with the password literal, giving e.g.
    // VALUES (1, 'name', 'value', 'First', 'Last').
    m_app.database.sql(u"INSERT INTO desktop_users (user_id, username, user_password, first_name, last_name) "
                       "VALUES (%1, %2, %3, 'First', 'Last')"_s.arg(m_nextId++)
                           .arg(sqlText(name), password));
}

void TestSignIn::passwordOfAnotherImplementationIsAccepted()
{
    // Written by an independent implementation of the cipher: EncipherDecimal("Admin#2026", "Admin#2026").
    addUser(u"License Administrator"_s, u"102102102112108111112104104110103108110112109112103109097103"_s);
    // SignIn reads desktop_users through the application context. Nothing is cached between the
    // two checks below, as each is a separate CheckLogin call.
    SignIn signIn(*m_app.context);
    QVERIFY(signIn.CheckLogin(u"License Administrator"_s, u"Admin#2026"_s));
    // The stored value is compared as a whole, so a password differing in its last character must
    // be refused.
    QVERIFY(!signIn.CheckLogin(u"License Administrator"_s, u"Admin#2027"_s));
}

// Only the exact name with the exact password is accepted. Case differences, an unknown name and
// users whose stored password is empty or NULL are all refused.
void TestSignIn::loginAttempts_data()
{
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right") << u"jdoe"_s << u"Secret#123"_s << true;
    QTest::newRow("name in other case") << u"JDoe"_s << u"Secret#123"_s << false;
    QTest::newRow("password in other case") << u"jdoe"_s << u"secret#123"_s << false;
    QTest::newRow("empty password") << u"jdoe"_s << QString() << false;
    QTest::newRow("unknown user") << u"nobody"_s << u"Secret#123"_s << false;
    // An empty stored password does not match an empty typed one: such a user cannot sign in at
    // all.
    QTest::newRow("empty stored password") << u"empty"_s << QString() << false;
    QTest::newRow("empty stored, typed") << u"empty"_s << u"anything1"_s << false;
    QTest::newRow("null stored password") << u"null"_s << u"anything1"_s << false;
    // The table holds the name with a single quote (addUser doubles it for SQL below). Acceptance
    // shows that a quote in the typed name reaches the lookup intact.
    QTest::newRow("quote in name") << u"o'neil"_s << u"Secret#123"_s << true;
}

void TestSignIn::loginAttempts()
{
    QFETCH(QString, typedName);
    QFETCH(QString, typedPassword);
    QFETCH(bool, accepted);

    // Every seeded password in this file uses the password as both text and key of
    // EncipherDecimal, the same form the editor's saves are compared against.
    const QString stored = Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s);
    addUser(u"jdoe"_s, stored);
    addUser(u"o''neil"_s, stored);
    // Empty text and NULL are seeded as separate users so that both cases of an unusable stored
    // password are covered.
    addUser(u"empty"_s, QString(u""_s));
    addUser(u"null"_s, QString(), true);
    QCOMPARE(SignIn(*m_app.context).CheckLogin(typedName, typedPassword), accepted);
}

void TestSignIn::loginDialogChecksItsBoxes()
{
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    LoginDialog dialog(*m_app.context, LoginDialog::Mode::Normal);
    QCOMPARE(dialog.windowTitle(), u" Tessaly Desktop Login"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* ok = child<QPushButton>(&dialog, u"cmdOK"_s);
    QCOMPARE(ok->text(), u"Login"_s);

    // The OK button validates the fields in order: name, then password, then the credentials. Each
    // failure names one problem and moves focus to the box to correct.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(m_app.messenger.texts(), QStringList { u"Please enter a correct username to verify."_s });
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&dialog, u"txtUserName"_s));

    typeInto(&dialog, u"txtUserName"_s, u"jdoe"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"Please enter the correct password for the user to verify."_s);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&dialog, u"txtPassword"_s));

    // After a refused pair, only the password box is cleared; the name stays and the dialog
    // remains open for another try.
    typeInto(&dialog, u"txtPassword"_s, u"wrong-one"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text,
        u"Username/password could not be verified. Please enter the correct username and password."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(child<QLineEdit>(&dialog, u"txtPassword"_s)->text(), QString());
    QCOMPARE(child<QLineEdit>(&dialog, u"txtUserName"_s)->text(), u"jdoe"_s);
    QVERIFY(dialog.isVisible());

    // The access keys of the labels reach their boxes.
    QLabel* userLabel = nullptr;
    // The label is found by its text including the ampersand, which marks its access key. Its
    // buddy is the box that key focuses.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == u"&Username:")
            userLabel = label;
    }
    QVERIFY(userLabel);
    QCOMPARE(userLabel->buddy(), child<QLineEdit>(&dialog, u"txtUserName"_s));
}

// Only the administrator name spelled exactly leaves the session unrestricted. The lower-case
// spelling still signs in, but is restricted, so the match that grants full access is
// case-sensitive.
void TestSignIn::loginRecordsTheSession_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("saveName");
    QTest::addColumn<bool>("restricted");
    QTest::newRow("administrator, name saved") << u"License Administrator"_s << true << false;
    QTest::newRow("other user") << u"jdoe"_s << true << true;
    QTest::newRow("lower-case administrator") << u"license administrator"_s << false << true;
}

void TestSignIn::loginRecordsTheSession()
{
    QFETCH(QString, user);
    QFETCH(bool, saveName);
    QFETCH(bool, restricted);
    addUser(user, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    // A different saved name is set first, so the test can tell whether signing in overwrote or
    // cleared it.
    m_app.context->preferences.SetValue(AppInfo::MainKey, AppInfo::SavedUsernameValue, u"someone"_s);

    LoginDialog dialog(*m_app.context, LoginDialog::Mode::Normal);
    // Offering a saved name pre-checks the save box. The test then sets the box to the row's value
    // before clicking OK.
    dialog.offerSavedUserName(u"someone"_s);
    QVERIFY(child<QCheckBox>(&dialog, u"chkLoginSaveUserName"_s)->isChecked());
    dialog.show();
    typeInto(&dialog, u"txtUserName"_s, user);
    typeInto(&dialog, u"txtPassword"_s, u"Secret#123"_s);
    child<QCheckBox>(&dialog, u"chkLoginSaveUserName"_s)->setChecked(saveName);
    QTest::mouseClick(child<QPushButton>(&dialog, u"cmdOK"_s), Qt::LeftButton);

    QVERIFY(m_app.messenger.shown.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_app.context->restricted, restricted);
    QCOMPARE(m_app.context->currentUserName, user);
    // The default "x" only comes back when the value is missing. Expecting an empty string when
    // not saving therefore requires the dialog to store an empty value rather than remove the key.
    QCOMPARE(m_app.context->preferences.GetValue(AppInfo::MainKey, AppInfo::SavedUsernameValue, u"x"_s),
        saveName ? user : QString());
}

void TestSignIn::administratorCheckMode()
{
    addUser(u"License Administrator"_s, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    // A saved name and an unrestricted session are set up front so that the check can be seen to
    // leave both untouched.
    m_app.context->preferences.SetValue(AppInfo::MainKey, AppInfo::SavedUsernameValue, u"jdoe"_s);
    m_app.context->restricted = false;
    LoginDialog dialog(*m_app.context, LoginDialog::Mode::AdministratorCheck);
    QLineEdit* name = child<QLineEdit>(&dialog, u"txtUserName"_s);
    // In this mode the name box is filled with the administrator's name and locked, and saving the
    // name is disabled, so only the password is asked.
    QCOMPARE(name->text(), u"License Administrator"_s);
    QVERIFY(!name->isEnabled());
    QVERIFY(!child<QCheckBox>(&dialog, u"chkLoginSaveUserName"_s)->isEnabled());
    dialog.show();

    typeInto(&dialog, u"txtPassword"_s, u"Admin#2025"_s);
    QTest::mouseClick(child<QPushButton>(&dialog, u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text,
        u"Login information could not be verified for License Adminstrator. Please enter the correct login information."_s);
    // The same dialog accepts a second attempt after a refusal.
    typeInto(&dialog, u"txtPassword"_s, u"Admin#2026"_s);
    QTest::mouseClick(child<QPushButton>(&dialog, u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The saved user name and the session stay as they were.
    QCOMPARE(
        m_app.context->preferences.GetValue(AppInfo::MainKey, AppInfo::SavedUsernameValue, {}), u"jdoe"_s);
    QVERIFY(!m_app.context->restricted);
}

// Each row sets up one state of the administrator row before startup, and names the editor caption
// startup should show, if any.
void TestSignIn::firstAdministratorCheck_data()
{
    QTest::addColumn<QString>("stored"); // the administrator's password column; "-" no row
    QTest::addColumn<QString>("caption"); // the editor offered; empty: none
    QTest::newRow("missing") << u"-"_s << u" Add Tessaly Desktop License Administrator"_s;
    // Empty and NULL passwords are both treated as an administrator needing a password, so the
    // update form is shown rather than the add form.
    QTest::newRow("empty password") << QString(u""_s) << u" Update Tessaly Desktop License Administrator"_s;
    QTest::newRow("null password") << QString() << u" Update Tessaly Desktop License Administrator"_s;
    // A usable password needs no editor: startup goes straight to the login, and shownCaption
    // stays empty.
    QTest::newRow("ready") << Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s) << QString();
}

void TestSignIn::firstAdministratorCheck()
{
    QFETCH(QString, stored);
    QFETCH(QString, caption);
    // For "-" no row is inserted. Otherwise a null QString is inserted as NULL through the flag.
    if (stored != u"-")
        addUser(u"License Administrator"_s, stored, stored.isNull());

    QString shownCaption;
    QStringList state;
    if (!caption.isEmpty()) {
        // The callback records the editor's state before acting on it, since Save or Skip closes
        // the editor.
        whenModal([&](QWidget* modal) {
            shownCaption = modal->windowTitle();
            // Order of the recorded state: password title, name box text, name box enabled as "0"
            // or "1", Save caption, Close caption, and whether the blank-password hint shows.
            state << child<QLabel>(modal, u"lblPasswordTitle"_s)->text()
                  << child<QLineEdit>(modal, u"txtUserName"_s)->text()
                  << QString::number(child<QLineEdit>(modal, u"txtUserName"_s)->isEnabled())
                  << child<QPushButton>(modal, u"cmdSave"_s)->text()
                  << child<QPushButton>(modal, u"cmdClose"_s)->text()
                  << QString::number(child<QLabel>(modal, u"lblPasswordBlank"_s)->isVisible());
            // Only the missing-administrator row adds one; the update rows press Skip, leaving the
            // stored password as it was.
            if (stored == u"-") {
                // Add the administrator; the next start then offers the login.
                typeInto(modal, u"txtPassword"_s, u"Admin#2026"_s);
                typeInto(modal, u"txtPasswordVerify"_s, u"Admin#2026"_s);
                QTest::mouseClick(child<QPushButton>(modal, u"cmdSave"_s), Qt::LeftButton);
            } else {
                QTest::mouseClick(child<QPushButton>(modal, u"cmdClose"_s), Qt::LeftButton);
            }
        });
    }
    // The factory hands the session a bare QMainWindow, so only the sign-in path is exercised.
    DesktopSession session(*m_app.context, [](AppContext&) { return new QMainWindow; });
    // start runs the administrator check first. The modal editor, and so the whenModal callback,
    // runs inside this call, before the login dialog is shown.
    session.start();

    QCOMPARE(shownCaption, caption);
    // Every row, including Skip, ends with the login dialog showing.
    QVERIFY(session.loginDialog() && session.loginDialog()->isVisible());
    if (caption.isEmpty())
        return;
    const bool adding = stored == u"-";
    // caption.mid(1) drops the leading space of the window title: the editor's password title
    // label carries the same words without it. The two "0" entries mean a locked name box and a
    // hidden blank-password hint.
    QCOMPARE(state,
        (QStringList { caption.mid(1), u"License Administrator"_s, u"0"_s,
            adding ? u"Add User"_s : u"Save User"_s, u"Skip >>"_s, u"0"_s }));
    if (adding) {
        QCOMPARE(m_app.messenger.last().text, u"User was successfully added as Tessaly Desktop user."_s);
        // The add stores the cipher of the typed password in the same form used for seeding, so
        // the new administrator can sign in and the state becomes Ready.
        QCOMPARE(m_app.database.sql(
                     u"SELECT user_password FROM desktop_users WHERE username = 'License Administrator'"_s),
            Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
        QVERIFY(SignIn(*m_app.context).CheckLogin(u"License Administrator"_s, u"Admin#2026"_s));
        QCOMPARE(SignIn(*m_app.context).administratorState().kind, SignIn::AdministratorState::Ready);
    }
}

// "Skip >>" while no administrator exists leads to a sign-in nobody can pass: that is said first.
void TestSignIn::skippingTheFirstAdministratorSaysNobodyCanSignIn()
{
    // No row is seeded, so startup offers the add form, and Skip is pressed without adding anyone.
    whenModal([this](QWidget* modal) {
        QTest::mouseClick(child<QPushButton>(modal, u"cmdClose"_s), Qt::LeftButton);
    });
    DesktopSession session(*m_app.context, [](AppContext&) { return new QMainWindow; });
    session.start();
    QVERIFY(session.loginDialog() && session.loginDialog()->isVisible());
    // After the skip, the last message warns that nobody can sign in, while the login dialog is
    // still shown.
    QCOMPARE(m_app.messenger.last().text,
        u"No License Administrator has been added yet, so nobody can sign in. The next start of the program "
        u"asks "
        "for one again."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Information);
}

void TestSignIn::firstAdministratorReadFailureEndsStartup()
{
    // The users table cannot be read: nothing is known about the administrator, so nothing is
    // offered, neither an editor that would add a second one nor the login.
    m_app.database.sql(u"ALTER TABLE desktop_users RENAME COLUMN user_password TO pwd"_s);
    bool editorShown = false;
    // The timer fires from the event loop a modal dialog would run. It records any modal widget
    // that appears and closes it, so the test cannot hang waiting on it.
    QTimer watch; // closes an editor, should one open, so that the test ends either way
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            editorShown = true;
            modal->close();
        }
    });
    watch.start();
    DesktopSession session(*m_app.context, [](AppContext&) { return new QMainWindow; });
    // start reports failure. Neither the login dialog nor an editor is created.
    QVERIFY(!session.start());
    watch.stop();
    QVERIFY(!session.loginDialog());
    QVERIFY(!editorShown);
    // Exactly one message, critical and beginning with the fatal-error text. The same text goes
    // into the application log, and the table stays empty.
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY(m_app.messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
    QFile log(m_app.context->log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(u"Fatal Error: Cannot continue"_s));
    QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM desktop_users"_s), u"0"_s);
}

void TestSignIn::loginReadFailureIsNoWrongPassword()
{
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    // The user exists with a valid password, but the password column can no longer be read.
    m_app.database.sql(u"ALTER TABLE desktop_users RENAME COLUMN user_password TO pwd"_s);
    LoginDialog dialog(*m_app.context, LoginDialog::Mode::Normal);
    dialog.show();
    typeInto(&dialog, u"txtUserName"_s, u"jdoe"_s);
    typeInto(&dialog, u"txtPassword"_s, u"Secret#123"_s);
    QTest::mouseClick(child<QPushButton>(&dialog, u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QVERIFY(m_app.messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
    QVERIFY(!m_app.messenger.texts().join(u'\n').contains(u"could not be verified"_s));
    QVERIFY(dialog.isVisible());
    // The dialog is neither accepted nor closed: it stays visible with a Rejected result, and no
    // wrong-password message is shown.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    bool failed = false;
    // CheckLogin returns false for both a wrong password and a read failure. The optional out flag
    // tells them apart.
    QVERIFY(!SignIn(*m_app.context).CheckLogin(u"jdoe"_s, u"Secret#123"_s, &failed));
    QVERIFY(failed);
}

// Blanks around the password are dropped both when saving and when signing in. A blank inside is
// part of the password, so it must not match.
void TestSignIn::passwordWithBlanksAroundSignsIn_data()
{
    QTest::addColumn<QString>("typedAtLogin");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as typed in the editor") << u"  Secret#123 "_s << true;
    QTest::newRow("without the blanks") << u"Secret#123"_s << true;
    QTest::newRow("blank inside") << u"Secret #123"_s << false;
}

void TestSignIn::passwordWithBlanksAroundSignsIn()
{
    QFETCH(QString, typedAtLogin);
    QFETCH(bool, accepted);

    addUser(u"License Administrator"_s, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    UserEditor editor(*m_app.context, UserEditor::Form::Add);
    editor.show();
    typeInto(&editor, u"txtUserName"_s, u"jdoe"_s);
    typeInto(&editor, u"txtPassword"_s, u"  Secret#123 "_s);
    typeInto(&editor, u"txtPasswordVerify"_s, u"  Secret#123 "_s);
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdSave"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"User was successfully added as Tessaly Desktop user."_s);
    // Cleared so that the emptiness check after the login counts only messages from the login.
    m_app.messenger.clear();

    LoginDialog dialog(*m_app.context, LoginDialog::Mode::Normal);
    dialog.show();
    typeInto(&dialog, u"txtUserName"_s, u"jdoe"_s);
    typeInto(&dialog, u"txtPassword"_s, typedAtLogin);
    QTest::mouseClick(child<QPushButton>(&dialog, u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    // A message is shown exactly when the login is refused.
    QCOMPARE(m_app.messenger.shown.isEmpty(), accepted);

    // The administrator check before the user manager trims the same way.
    LoginDialog check(*m_app.context, LoginDialog::Mode::AdministratorCheck);
    check.show();
    // Blanks on both sides of the administrator password are dropped here as well.
    typeInto(&check, u"txtPassword"_s, u" Admin#2026  "_s);
    QTest::mouseClick(child<QPushButton>(&check, u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(check.result(), int(QDialog::Accepted));
}

void TestSignIn::dialogsAreWideEnoughForTheirTitles()
{
    addUser(u"License Administrator"_s, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    // Titles are measured in the bold form of the application font.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Both the shown width and the minimum width must exceed the title's width, so the dialog
    // cannot be resized to cut the title.
    const auto check = [&](QDialog& dialog) {
        dialog.show();
        QVERIFY2(dialog.width() > metrics.horizontalAdvance(dialog.windowTitle()),
            qPrintable(dialog.windowTitle()));
        QVERIFY(dialog.minimumWidth() > metrics.horizontalAdvance(dialog.windowTitle()));
    };
    LoginDialog login(*m_app.context, LoginDialog::Mode::Normal);
    check(login);
    // Each editor form has its own title, so all four are checked.
    for (UserEditor::Form form : { UserEditor::Form::Add, UserEditor::Form::Edit,
             UserEditor::Form::AddAdministrator, UserEditor::Form::UpdateAdministrator }) {
        UserEditor editor(*m_app.context, form);
        check(editor);
    }
    UserManager manager(*m_app.context);
    check(manager);
    // The user list shows the administrator's name whole.
    FlatListView* list = child<FlatListView>(&manager, u"lvUserManager"_s);
    // Section 0 of the user list's header is the name column.
    QVERIFY(list->header()->sectionSize(0)
        > QFontMetrics(list->font()).horizontalAdvance(u"License Administrator"_s));
}

// Rules apply to the trimmed text, in this order: empty, shorter than 8, longer than 16, empty
// verification, verification differing. For example, "  abcdefg  " trims to 7 characters and is
// refused, while " abcdefgh " trims to 8 and is saved.
void TestSignIn::passwordRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("verification");
    QTest::addColumn<QString>("message"); // empty: saved

    QTest::newRow("empty") << u"   "_s << QString() << u"Enter new password for the user to save."_s;
    QTest::newRow("7 with spaces around")
        << u"  abcdefg  "_s << u"abcdefg"_s << u"Password should be at least 8 characters."_s;
    QTest::newRow("8") << u" abcdefgh "_s << u"abcdefgh"_s << QString();
    // The verification is trimmed too, so a leading blank on it still matches.
    QTest::newRow("16") << u"abcdefghijklmnop"_s << u" abcdefghijklmnop"_s << QString();
    QTest::newRow("17") << u"abcdefghijklmnopq"_s << u"abcdefghijklmnopq"_s
                        << u"Password should not be more than 16 characters."_s;
    QTest::newRow("no verification") << u"abcdefgh"_s << u"  "_s << u"Verify new password to save."_s;
    // Verification is compared with case, so the upper-case copy is refused.
    QTest::newRow("verification differs in case")
        << u"abcdefgh"_s << u"ABCDEFGH"_s << u"The new password could not be verified."_s;
}

void TestSignIn::passwordRules()
{
    QFETCH(QString, password);
    QFETCH(QString, verification);
    QFETCH(QString, message);

    UserEditor editor(*m_app.context, UserEditor::Form::Add);
    QCOMPARE(editor.windowTitle(), u" Add/Edit Tessaly Desktop User"_s);
    editor.show();
    // The user name is typed with blanks around it. Signing in with the bare name below shows it
    // was trimmed before saving.
    typeInto(&editor, u"txtUserName"_s, u" newbie "_s);
    typeInto(&editor, u"txtPassword"_s, password);
    typeInto(&editor, u"txtPasswordVerify"_s, verification);
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdSave"_s), Qt::LeftButton);

    if (message.isEmpty()) {
        QCOMPARE(m_app.messenger.texts(),
            QStringList { u"User was successfully added as Tessaly Desktop user."_s });
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const QString plain = password.trimmed();
        QVERIFY(SignIn(*m_app.context).CheckLogin(u"newbie"_s, plain));
    } else {
        // A refusal shows only the one critical message, keeps the editor open, and writes no row.
        QCOMPARE(m_app.messenger.texts(), QStringList { message });
        QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
        QVERIFY(editor.isVisible());
        QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM desktop_users"_s), u"0"_s);
    }
}

void TestSignIn::editingWithoutPasswordKeepsIt()
{
    addUser(u"License Administrator"_s, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    UserManager manager(*m_app.context);
    CheckableRowModel* model = manager.model();
    // Row 0 is the administrator, inserted first. Its texts are name, first name and last name.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->row(0).texts(), (QStringList { u"License Administrator"_s, u"First"_s, u"Last"_s }));
    manager.show();

    // Edit needs exactly one checked row: none and more than one are each refused with their own
    // message.
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdEditUser"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"Please select one user to edit."_s);
    model->setAllChecked(true);
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdEditUser"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"Please select only one user to edit."_s);
    model->setAllChecked(false);
    model->setChecked(0, true);

    bool nameLocked = false;
    // The editor opened from the manager locks the name and shows the blank-password hint. Leaving
    // the password blank keeps the stored one, which the sign-in check at the end confirms.
    whenModal([&](QWidget* editor) {
        nameLocked = !child<QLineEdit>(editor, u"txtUserName"_s)->isEnabled();
        QVERIFY(child<QLabel>(editor, u"lblPasswordBlank"_s)->isVisible());
        typeInto(editor, u"txtLastName"_s, u"Lovelace"_s);
        QTest::mouseClick(child<QPushButton>(editor, u"cmdSave"_s), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdEditUser"_s), Qt::LeftButton);
    QVERIFY(nameLocked);
    QCOMPARE(m_app.messenger.last().text, u"User was successfully modified and saved."_s);
    // After saving, the manager's model shows the new last name in column 2.
    QCOMPARE(model->row(0).text(2), u"Lovelace"_s);
    QVERIFY(SignIn(*m_app.context).CheckLogin(u"License Administrator"_s, u"Admin#2026"_s));
}

void TestSignIn::administratorCannotBeDeleted()
{
    addUser(u"License Administrator"_s, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    UserManager manager(*m_app.context);
    manager.show();
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdDeleteUser"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"Please select one or more users to delete."_s);
    // Checking all rows includes the administrator. The whole delete is refused, and neither user
    // is removed.
    manager.model()->setAllChecked(true);
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdDeleteUser"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text,
        u"You can not delete License Administrator. Please uncheck License Administrator before continuing this operation."_s);
    QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM desktop_users"_s), u"2"_s);
}

void TestSignIn::usersAreDeletedAfterConfirmation()
{
    addUser(u"License Administrator"_s, Cool::EncipherDecimal(u"Admin#2026"_s, u"Admin#2026"_s));
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    addUser(u"zed"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    UserManager manager(*m_app.context);
    manager.show();
    // Rows 1 and 2 are the two ordinary users, in insertion order.
    manager.model()->setChecked(1, true);
    manager.model()->setChecked(2, true);

    // The messenger answers its next question with the queued answer: No first, which must leave
    // all three rows.
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdDeleteUser"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text,
        u"This action will delete all the selected users. Would you like to continue?"_s);
    // The confirmation defaults to No.
    QVERIFY(m_app.messenger.last().defaultNo);
    QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM desktop_users"_s), u"3"_s);

    // With Yes, both checked users are deleted and the model drops their rows, leaving only the
    // administrator.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(&manager, u"cmdDeleteUser"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"Selected users were deleted successfully."_s);
    QCOMPARE(manager.model()->rowCount(), 1);
    QCOMPARE(m_app.database.sql(u"SELECT username FROM desktop_users"_s), u"License Administrator"_s);
}

void TestSignIn::userDeletedMeanwhileIsNotSaved()
{
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    UserEditor editor(*m_app.context, UserEditor::Form::Edit);
    // setUser fills the editor with id 1 and the given texts. The row is then deleted behind the
    // editor before it saves.
    editor.setUser(1, u"jdoe"_s, u"First"_s, u"Last"_s);
    editor.show();
    typeInto(&editor, u"txtLastName"_s, u"Lovelace"_s);
    m_app.database.sql(u"DELETE FROM desktop_users WHERE user_id = 1"_s);
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdSave"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text,
        u"Another user deleted this user since it was opened, so nothing was saved."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    // The save warns, closes the editor and does not insert the row again.
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM desktop_users"_s), u"0"_s);
}

// Another desk renames the user while the editor is open: the save writes nothing and the editor
// shows the user as that desk left it.
void TestSignIn::userChangedMeanwhileIsNotOverwritten()
{
    addUser(u"jdoe"_s, Cool::EncipherDecimal(u"Secret#123"_s, u"Secret#123"_s));
    UserEditor editor(*m_app.context, UserEditor::Form::Edit);
    // loadUser reads row 1, so the editor's snapshot is the row as stored.
    QVERIFY(editor.loadUser(1));
    editor.show();
    QCOMPARE(child<QLineEdit>(&editor, u"txtLastName"_s)->text(), u"Last"_s);
    typeInto(&editor, u"txtLastName"_s, u"Lovelace"_s);
    // The change is to the first name, a field the editor did not touch. The save is still
    // refused, and the last name typed in the editor is dropped.
    m_app.database.sql(u"UPDATE desktop_users SET first_name = 'Grace' WHERE user_id = 1"_s);
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdSave"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text,
        u"Another user changed this user since it was opened, so nothing was saved. The window now shows the record as it is now: make your changes again if they are still needed."_s);
    QVERIFY(editor.isVisible());
    QCOMPARE(child<QLineEdit>(&editor, u"txtFirstName"_s)->text(), u"Grace"_s);
    QCOMPARE(child<QLineEdit>(&editor, u"txtLastName"_s)->text(), u"Last"_s);
    QCOMPARE(
        m_app.database.sql(u"SELECT first_name || ' ' || last_name FROM desktop_users WHERE user_id = 1"_s),
        u"Grace Last"_s);
    // Saved again, now over what it shows.
    typeInto(&editor, u"txtLastName"_s, u"Hopper"_s);
    // The reload made the snapshot match the row again, so this save goes through.
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdSave"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"User was successfully modified and saved."_s);
    QCOMPARE(
        m_app.database.sql(u"SELECT first_name || ' ' || last_name FROM desktop_users WHERE user_id = 1"_s),
        u"Grace Hopper"_s);
}

void TestSignIn::typedUserIsNotDroppedSilently()
{
    UserEditor editor(*m_app.context, UserEditor::Form::Add);
    editor.show();
    // Closing an untouched editor asks nothing.
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdClose"_s), Qt::LeftButton);
    QVERIFY(m_app.messenger.shown.isEmpty());
    QVERIFY(!editor.isVisible());
    editor.show();
    typeInto(&editor, u"txtUserName"_s, u"someone"_s);
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    // With a name typed, Escape asks for confirmation, default No. Answering No keeps the editor
    // open and the typed text intact.
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Are you sure you want to close this form without saving changes?"_s });
    QVERIFY(m_app.messenger.last().defaultNo);
    QVERIFY(editor.isVisible());
    QCOMPARE(child<QLineEdit>(&editor, u"txtUserName"_s)->text(), u"someone"_s);
}

void TestSignIn::textsTheCipherCannotKeep_data()
{
    QTest::addColumn<QString>("text");
    // Refused characters are listed in order, separated by a comma and a blank. The emoji is named
    // as one character, although it takes two UTF-16 units.
    QTest::addColumn<QString>("refused"); // the characters named when refused; empty when kept
    QTest::newRow("Latin-1") << u"Größe-Ümlaut1"_s << QString();
    QTest::newRow("Cyrillic") << u"пароль1234"_s << u"п, а, р, о, л, ь"_s;
    QTest::newRow("CJK") << u"密码password"_s << u"密, 码"_s;
    QTest::newRow("emoji") << u"secret😀123"_s << u"😀"_s;
}

void TestSignIn::textsTheCipherCannotKeep()
{
    QFETCH(QString, text);
    QFETCH(QString, refused);
    // As a password: kept exactly and good for signing in, or refused with the characters named.
    UserEditor editor(*m_app.context, UserEditor::Form::Add);
    editor.show();
    typeInto(&editor, u"txtUserName"_s, u"clerk"_s);
    child<QLineEdit>(&editor, u"txtPassword"_s)->setText(text); // pasted: beyond what keys type
    child<QLineEdit>(&editor, u"txtPasswordVerify"_s)->setText(text);
    QTest::mouseClick(child<QPushButton>(&editor, u"cmdSave"_s), Qt::LeftButton);
    if (refused.isEmpty()) {
        QCOMPARE(m_app.messenger.last().text, u"User was successfully added as Tessaly Desktop user."_s);
        QVERIFY(SignIn(*m_app.context).CheckLogin(u"clerk"_s, text));
    } else {
        // Only the part of the message naming the characters is checked, and the full text is
        // printed if it is missing.
        QVERIFY2(m_app.messenger.last().text.contains(u"cannot be stored: "_s + refused),
            qPrintable(m_app.messenger.last().text));
        QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
        QCOMPARE(m_app.database.sql(u"SELECT count(*) FROM desktop_users"_s), u"0"_s);
    }
    // As a user name: the database keeps it exactly, and its owner signs in with it.
    m_app.messenger.clear();
    UserEditor named(*m_app.context, UserEditor::Form::Add);
    named.show();
    // Every row, including those refused as a password, must be accepted as a user name and then
    // sign in with it.
    child<QLineEdit>(&named, u"txtUserName"_s)->setText(text);
    typeInto(&named, u"txtPassword"_s, u"Secret#123"_s);
    typeInto(&named, u"txtPasswordVerify"_s, u"Secret#123"_s);
    QTest::mouseClick(child<QPushButton>(&named, u"cmdSave"_s), Qt::LeftButton);
    QCOMPARE(m_app.messenger.last().text, u"User was successfully added as Tessaly Desktop user."_s);
    QVERIFY(SignIn(*m_app.context).CheckLogin(text, u"Secret#123"_s));
}

// QTEST_MAIN creates the application object and runs each private slot as a test function. A slot
// with a matching _data function runs once per data row.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
