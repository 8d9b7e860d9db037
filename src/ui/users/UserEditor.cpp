/*
 * Edits one user's username, first and last name and password, either adding a new user or
 * changing an existing one. For edits, setUser or loadUser first records the record version, the
 * fields as shown for the history, and the loaded names. save then trims and checks the input and
 * writes through GuardedSave. GuardedSave compares the recorded version with the database, writes
 * only the names that changed, and logs the differences to the change history. m_edited is set
 * only by typing, and it makes closing ask before entries are dropped.
 */
#include "UserEditor.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/SignIn.h"
#include "data/WriteStatements.h"
#include "ui/common/DialogWidth.h"
#include "ui/common/FieldTexts.h"
#include "ui/common/HistoryButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Makes a named line edit; masked boxes hide what is typed.
static QLineEdit* addBox(QWidget* parent, const QString& name, bool masked = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (masked)
        box->setEchoMode(QLineEdit::Password);
    return box;
}

UserEditor::UserEditor(AppContext& context, Form form, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_form(form)
{
    setObjectName(u"frmTessalyUser"_s);
    QString caption = u" Add/Edit Tessaly Desktop User"_s;
    QString title;
    // The two administrator forms use their heading as the window caption as well; Add and Edit
    // keep the shared caption.
    switch (form) {
    case Form::Add:
        title = u"Add Tessaly Desktop User"_s;
        break;
    case Form::Edit:
        title = u"Edit Tessaly Desktop User"_s;
        break;
    case Form::AddAdministrator:
        title = u"Add Tessaly Desktop License Administrator"_s;
        caption = u" "_s + title;
        break;
    case Form::UpdateAdministrator:
        title = u"Update Tessaly Desktop License Administrator"_s;
        caption = u" "_s + title;
        break;
    }
    setWindowTitle(caption);

    m_title = new QLabel(title, this);
    m_title->setObjectName(u"lblPasswordTitle"_s);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    m_userName = addBox(this, u"txtUserName"_s);
    m_firstName = addBox(this, u"txtFirstName"_s);
    m_lastName = addBox(this, u"txtLastName"_s);
    m_password = addBox(this, u"txtPassword"_s, true);
    m_verify = addBox(this, u"txtPasswordVerify"_s, true);
    auto* instructions = new QLabel(u"(Passwords should be between 8 and 16 characters.)"_s, this);
    instructions->setObjectName(u"lblPasswordInst"_s);
    m_passwordBlank = new QLabel(u"Note: Leave Password fields blank if you do not want to change."_s, this);
    m_passwordBlank->setObjectName(u"lblPasswordBlank"_s);
    m_save = new QPushButton(adding() ? u"Add User"_s : u"Save User"_s, this);
    m_save->setObjectName(u"cmdSave"_s);
    m_save->setDefault(true);
    const bool administrator = form == Form::AddAdministrator || form == Form::UpdateAdministrator;
    // For the administrator forms the close button reads "Skip >>" but still goes through reject
    // and its question.
    m_close = new QPushButton(administrator ? u"Skip >>"_s : u"Close"_s, this);
    m_close->setObjectName(u"cmdClose"_s);

    auto* form_ = new QFormLayout;
    const auto row = [&](const QString& caption_, QLineEdit* box) {
        auto* label = new QLabel(caption_, this);
        label->setBuddy(box);
        form_->addRow(label, box);
    };
    row(u"&Username:"_s, m_userName);
    row(u"&First Name:"_s, m_firstName);
    row(u"&Last Name:"_s, m_lastName);
    row(u"&Password:"_s, m_password);
    row(u"&Verify Password:"_s, m_verify);
    // The fields the history records, by name; the password typed again is no field of its own.
    FieldTexts::describe(m_userName, u"Username"_s);
    FieldTexts::describe(m_firstName, u"First Name"_s);
    FieldTexts::describe(m_lastName, u"Last Name"_s);
    FieldTexts::describe(m_password, u"Password"_s, FieldTexts::Secrecy::Secret);
    FieldTexts::leaveOut(m_verify);
    auto* buttons = new QHBoxLayout;
    // The history button gets an empty name while adding, since no record exists yet to show
    // history for.
    buttons->addWidget(HistoryButton::create(
        u"cmdUserHistory"_s, ChangeHistory::UserTable,
        [this] { return adding() ? QString() : m_userName->text(); }, this));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(form_);
    layout->addWidget(instructions);
    layout->addWidget(m_passwordBlank);
    layout->addLayout(buttons);
    DialogWidth::fitTitle(this);

    // Only the Edit form says that blank password fields keep the current password.
    m_passwordBlank->setVisible(form == Form::Edit);
    if (administrator) {
        m_userName->setText(AppInfo::AdministratorName);
        m_userName->setEnabled(false);
    }
    connect(m_save, &QPushButton::clicked, this, &UserEditor::save);
    connect(m_close, &QPushButton::clicked, this, &UserEditor::reject);
    // textEdited fires only on typing, not on setText, so filling the form in setUser or loadUser
    // leaves m_edited false.
    for (QLineEdit* box : { m_userName, m_firstName, m_lastName, m_password, m_verify })
        connect(box, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void UserEditor::setUser(
    qint32 key, const QString& userName, const QString& firstName, const QString& lastName)
{
    // Without data access no version is read and m_recordVersion keeps its previous value.
    m_key = key;
    if (m_context.data)
        m_recordVersion
            = RecordVersion::read(*m_context.data, { u'l', { { u"primary-key"_s, Param::Int(key) } } });
    m_userName->setText(userName);
    // The License Administrator keeps its name.
    m_userName->setEnabled(!SignIn::isAdministrator(userName));
    m_firstName->setText(firstName);
    m_lastName->setText(lastName);
    // This snapshot, taken after the fields are filled, is what the history compares against when
    // a save succeeds.
    m_shownTexts = FieldTexts::read(this);
    m_loadedTexts.remember(
        { { u"username"_s, m_userName }, { u"first-name"_s, m_firstName }, { u"last-name"_s, m_lastName } });
}

// Reads the record version before the row. An invalid version is reported through data access; a
// missing row gets its own message only when the query itself did not fail.
bool UserEditor::loadUser(qint32 key)
{
    DataAccess& access = *m_context.data;
    DbError error;
    const RecordVersion version
        = RecordVersion::read(access, { u'l', { { u"primary-key"_s, Param::Int(key) } } }, &error);
    if (!version.isValid()) {
        access.reportFailure(u"The user could not be read."_s, error);
        return false;
    }
    ResultSet user = ReadQueries(access).GetUserById(key);
    if (!user.next()) {
        if (!user.failed())
            m_context.messenger.critical(AppInfo::AppTitle,
                u"This user could not be found: another user may have deleted it. Please look at the list again."_s);
        return false;
    }
    // Columns 1 to 3 hold the username, first name and last name.
    setUser(key, user.text(1), user.text(2), user.text(3));
    // Replaces the version setUser has just read with the one read before the row, so the version
    // kept is never newer than the names shown.
    m_recordVersion = version;
    // Password fields start blank, so an untouched edit keeps the stored password.
    m_password->clear();
    m_verify->clear();
    m_edited = false;
    return true;
}

void UserEditor::save()
{
    // Trimmed as they will be stored; a name the user did not change is neither trimmed nor written.
    if (adding()) {
        // A new user has nothing loaded to compare against, so all three names are trimmed.
        for (QLineEdit* box : { m_userName, m_firstName, m_lastName })
            box->setText(box->text().trimmed());
    } else {
        m_loadedTexts.trimChanged();
    }
    for (QLineEdit* box : { m_password, m_verify })
        box->setText(box->text().trimmed());
    Messenger& messenger = m_context.messenger;
    if (m_userName->text().isEmpty()) {
        messenger.critical(AppInfo::AppTitle, u"Please enter a username for the user to save."_s);
        m_userName->setFocus();
        return;
    }
    const QString rule = checkPasswordRules(adding(), m_password->text(), m_verify->text());
    if (!rule.isEmpty()) {
        messenger.critical(AppInfo::AppTitle, rule);
        return;
    }

    // The password is trimmed above and written as is, so signing in, which trims what is typed,
    // matches it.
    QString password = m_password->text();
    // SaveUser gets a working copy of the key; m_key takes it only after a save that succeeded.
    qint32 key = m_key;
    const SaveMode mode = adding() ? SaveMode::NewRecord : SaveMode::ExistingRecord;
    DataAccess& access = *m_context.data;
    QList<RecordVersion> versions;
    // A new record has no version to check, so the list stays empty.
    if (!adding())
        versions << m_recordVersion;
    const GuardedSave::Outcome outcome
        = GuardedSave(access, *m_context.history)
              .run(
                  versions, u"this user"_s,
                  [&] {
                      return WriteStatements(access).SaveUser(mode, key, m_userName->text(),
                                 m_firstName->text(), m_lastName->text(), password,
                                 adding() ? UnchangedColumns() : m_loadedTexts.unchanged())
                          == Result::Succeeded;
                  },
                  [&] {
                      // One history entry per save. A new user is compared with empty texts, so
                      // every described field counts as changed; the verify box is left out.
                      return QList<HistoryEntry> { { mode == SaveMode::NewRecord ? ChangeKind::Add
                                                                                 : ChangeKind::Edit,
                          ChangeHistory::UserTable, m_userName->text(),
                          FieldTexts::changes(
                              mode == SaveMode::NewRecord ? FieldTexts::Texts() : m_shownTexts,
                              FieldTexts::read(this)) } };
                  });
    // Another desk changed the user: the current record is reloaded in place of the typed entries.
    // If it cannot be read, the dialog closes as rejected.
    if (outcome == GuardedSave::Changed) {
        if (!loadUser(m_key))
            done(QDialog::Rejected);
        return;
    }
    if (outcome == GuardedSave::Deleted) {
        // Cleared before done, because closing for a deleted record should not ask about unsaved
        // entries.
        m_edited = false;
        done(QDialog::Rejected);
        return;
    }
    // Any other outcome keeps the dialog open with the entries as typed.
    if (outcome != GuardedSave::Saved)
        return;
    m_key = key;
    m_edited = false;
    messenger.inform(AppInfo::AppTitle,
        adding() ? u"User was successfully added as Tessaly Desktop user."_s
                 : u"User was successfully modified and saved."_s);
    accept();
}

void UserEditor::reject()
{
    // Close, "Skip >>", Escape and the close box ask before typed entries are dropped.
    if (m_edited
        && !m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to close this form without saving changes?"_s, Messenger::Icon::Warning))
        return;
    QDialog::reject();
}
