/*
 * A modal dialog that edits one License Password and its hint, plus static helpers that other
 * dialogs use to list passwords in a combo box and to check a password's length. The caller sets
 * the id with setPasswordId and calls load before showing it. load fills the boxes and keeps the
 * record version and the loaded and shown texts, which save needs later. Edits in either box set
 * m_changed: save uses it to refuse a save with nothing to write, and reject uses it to ask before
 * typed changes are dropped. save checks the input, asks the user, then writes through
 * GuardedSave, which also builds the history entry.
 */
#include "PasswordEditor.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/WriteStatements.h"

#include "ui/common/FieldTexts.h"
#include "ui/common/HistoryButton.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Positions of GetLicensePasswords' columns.
enum : int { IdColumn, PasswordColumn, HintColumn };
} // namespace

PasswordEditor::PasswordEditor(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(u"frmLicPwdEdit"_s);
    setWindowTitle(u" Edit Password"_s);
    auto* title = new QLabel(u"Edit License Password"_s, this);
    title->setObjectName(u"lblLicPwdEditTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"txtLicPwdEditPwd"_s);
    // Masked unless the user asks to see it: nobody looking over a shoulder reads it by accident.
    m_password->setEchoMode(QLineEdit::Password);
    // The box only switches the password field's echo mode and is never saved, so a newly built
    // dialog always starts masked.
    auto* show = new QCheckBox(u"Sho&w password"_s, this);
    show->setObjectName(u"chkLicPwdEditShowPwd"_s);
    connect(show, &QCheckBox::toggled, this,
        [this](bool on) { m_password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    m_hint = new QLineEdit(this);
    m_hint->setObjectName(u"txtLicPwdEditPwdHint"_s);
    auto* passwordLabel = new QLabel(u"Password:"_s, this);
    passwordLabel->setObjectName(u"lblLicPwdEditPwd"_s);
    passwordLabel->setBuddy(m_password);
    auto* requirement = new QLabel(u"(8-16 characters)"_s, this);
    requirement->setObjectName(u"lblLicPwdEditPwdReq"_s);
    auto* hintLabel = new QLabel(u"Password Hint:"_s, this);
    hintLabel->setObjectName(u"lblLicPwdEditPwdHint"_s);
    hintLabel->setBuddy(m_hint);
    FieldTexts::describe(m_password, u"Password"_s, FieldTexts::Secrecy::Secret);
    FieldTexts::describe(m_hint, u"Password Hint"_s);
    auto* save = new QPushButton(u"Save Changes"_s, this);
    save->setObjectName(u"cmdLicPwdEditSave"_s);
    // As the default button, Save is pressed by Enter in either box.
    save->setDefault(true);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cmdLicPwdEditCancel"_s);

    auto* grid = new QGridLayout;
    grid->addWidget(passwordLabel, 0, 0);
    grid->addWidget(m_password, 0, 1);
    grid->addWidget(requirement, 0, 2);
    grid->addWidget(show, 1, 1, 1, 2);
    grid->addWidget(hintLabel, 2, 0);
    grid->addWidget(m_hint, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    // The lambda reads m_passwordId when the button is used, so it gets the id set by
    // setPasswordId after construction rather than the 0 the member starts with.
    buttons->addWidget(HistoryButton::create(
        u"cmdLicPwdEditHistory"_s, ChangeHistory::PasswordTable,
        [this] { return QString::number(m_passwordId); }, this));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // track also runs for the setText calls in load; the m_loading guard there keeps loading from
    // counting as a user change.
    connect(m_password, &QLineEdit::textChanged, this,
        [this](const QString& text) { track(m_password, m_lastPassword, text); });
    connect(m_hint, &QLineEdit::textChanged, this,
        [this](const QString& text) { track(m_hint, m_lastHint, text); });
    connect(save, &QPushButton::clicked, this, &PasswordEditor::save);
    // Cancel goes through the reject override, so it asks the same question as Escape and the
    // close box.
    connect(cancel, &QPushButton::clicked, this, &PasswordEditor::reject);
}

// m_changed is set once a text differs from the last one seen for that box, and track never clears
// it. Typing "a" and then deleting it still counts as a change, because each step differs from the
// step before.
void PasswordEditor::track(QLineEdit*, QString& lastKnown, const QString& text)
{
    if (m_loading || text == lastKnown)
        return;
    m_changed = true;
    lastKnown = text;
}

int PasswordEditor::load()
{
    // Raised for the whole load so the two setText calls below cannot set m_changed; each return
    // path lowers it again.
    m_loading = true;
    DbError error;
    m_recordVersion = RecordVersion::read(
        *m_context.data, { u'h', { { u"primary-key"_s, Param::Int(m_passwordId) } } }, &error);
    // Without what the record held, a save could not tell another desk's change from none.
    if (!m_recordVersion.isValid()) {
        m_loading = false;
        m_context.data->reportFailure(u"The License Password could not be read."_s, error);
        return 0;
    }
    ResultSet row = ReadQueries(*m_context.data).GetLicensePasswords(m_passwordId);
    if (!row.isOpen() || !row.next()) {
        m_loading = false;
        m_context.messenger.critical(
            AppInfo::AppTitle, u"The Password could not be loaded successfully from the database."_s);
        return 0;
    }
    m_password->setText(row.text(PasswordColumn));
    m_hint->setText(row.text(HintColumn));
    // Taken from the boxes after setText, so that track compares later edits against exactly what
    // the boxes show.
    m_lastPassword = m_password->text();
    m_lastHint = m_hint->text();
    // Reset because save reloads after a Changed outcome, and that reload must leave the dialog
    // unchanged.
    m_changed = false;
    m_loading = false;
    // The "before" side of the history entry; save compares it with the texts read at save time.
    m_shownTexts = FieldTexts::read(this);
    m_loadedTexts.remember({ { u"password"_s, m_password }, { u"password-hint"_s, m_hint } });
    return 1;
}

QString PasswordEditor::passwordRule(const QString& password)
{
    if (password.isEmpty())
        return u"Enter a License Password."_s;
    // size counts QString characters. For example, "abcdefgh" (8) passes, while 7 or 17 characters
    // fail here.
    if (password.size() < 8 || password.size() > 16)
        return u"License Password must be between 8 to 16 characters."_s;
    return {};
}

void PasswordEditor::save()
{
    Messenger& messenger = m_context.messenger;
    if (!m_changed) {
        messenger.inform(
            AppInfo::AppTitle, u"No changes have been made to the License Password or Password hint."_s);
        return;
    }
    // Checked as it will be stored, without blanks around it; what the user did not change is
    // neither trimmed nor written.
    m_loadedTexts.trimChanged();
    QStringList problems;
    const QString rule = passwordRule(m_password->text());
    if (!rule.isEmpty())
        problems << rule;
    // The hint is only checked for being empty; it has no length rule.
    if (m_hint->text().isEmpty())
        problems << u"Enter a License Password Hint."_s;
    if (!problems.isEmpty()) {
        messenger.critical(AppInfo::AppTitle,
            u"Please note the following before saving this License Password:\n"_s + problems.join(u'\n'));
        return;
    }
    // Answering No leaves the dialog open with the edits kept.
    if (!messenger.askYesNo(AppInfo::AppTitle,
            u"Would you like to save changes made to the License Password?"_s, Messenger::Icon::Warning))
        return;
    qint32 id = m_passwordId;
    DataAccess& access = *m_context.data;
    const GuardedSave::Outcome outcome
        = GuardedSave(access, *m_context.history)
              .run(
                  { m_recordVersion }, u"this License Password"_s,
                  [&] {
                      // unchanged() tells the write which fields still hold their loaded text.
                      // Only Result::Succeeded counts as a successful write for GuardedSave.
                      return WriteStatements(access).SaveLicensePassword(SaveMode::ExistingRecord, id,
                                 m_password->text(), m_hint->text(), 1, nullptr, m_loadedTexts.unchanged())
                          == Result::Succeeded;
                  },
                  [&] {
                      return QList<HistoryEntry> { { ChangeKind::Edit, ChangeHistory::PasswordTable,
                          QString::number(id), FieldTexts::changes(m_shownTexts, FieldTexts::read(this)) } };
                  });
    // On Changed the boxes are reloaded from the database, which also renews the record version
    // and clears m_changed. The dialog stays open so the user can edit the current values.
    if (outcome == GuardedSave::Changed) {
        load();
        return;
    }
    // done is called directly, so the reject override's question about unsaved changes is not
    // asked.
    if (outcome == GuardedSave::Deleted) {
        m_changed = false;
        done(QDialog::Rejected);
        return;
    }
    // Any other outcome keeps the dialog open with the edits and m_changed as they were, so the
    // user can try again.
    if (outcome != GuardedSave::Saved)
        return;
    messenger.inform(AppInfo::AppTitle, u"The changes to this License Password were saved successfully."_s);
    m_changed = false;
    accept();
}

void PasswordEditor::reject()
{
    // Cancel, Escape and the close box ask before typed changes are dropped.
    if (m_changed
        && !m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to close this form without saving changes?"_s, Messenger::Icon::Warning))
        return;
    m_changed = false;
    QDialog::reject();
}

QString PasswordEditor::entryText(AppContext& context, const QString& password, const QString& hint)
{
    if (context.showsLicensePasswords())
        return u" "_s + hint + u": "_s + password;
    return u" "_s + hint;
}

void PasswordEditor::fillPasswordCombo(
    AppContext& context, QComboBox* combo, QLabel* caption, qint32 selectId)
{
    // caption may be null; it is set before the query, so it changes even if the query then fails.
    if (caption)
        caption->setText(
            context.showsLicensePasswords() ? u"(Password Hint: Password)"_s : u"(Password Hint)"_s);
    ResultSet rows = ReadQueries(*context.data).GetLicensePasswords(-1);
    // If the query fails, the combo box and its selection are left as they were.
    if (!rows.isOpen())
        return;
    // A combo box selects its first entry by itself; only the given id is to be selected.
    int chosen = combo->count() == 0 ? -1 : combo->currentIndex();
    while (rows.next()) {
        const qint32 id = qint32(rows.value(IdColumn).toLongLong());
        combo->addItem(entryText(context, rows.text(PasswordColumn), rows.text(HintColumn)), id);
        // Example: an empty combo box gets three rows, and selectId matches the second, so chosen
        // is 1. With -1, or an id that is not found, chosen stays -1, which clears the selection
        // the first addItem made. A combo box that already had entries keeps its current index
        // unless the id is found.
        if (selectId != -1 && id == selectId)
            chosen = combo->count() - 1;
    }
    combo->setCurrentIndex(chosen);
}
