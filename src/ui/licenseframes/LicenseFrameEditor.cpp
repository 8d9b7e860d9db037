/*
 * Builds and runs the dialog that adds a License Frame, or shows and changes an existing one. A
 * frame has seven text fields, a password either picked from a list or typed anew with a hint, and
 * a Parameter Set picked from a list. In view/edit mode the caller first calls load, which reads
 * the frame's record version, fills the boxes and both lists, and remembers the texts as a
 * baseline; in add mode fillCombos fills the lists with nothing selected. save trims and checks
 * the input, then writes a LicenseFrameRecord through GuardedSave together with the version read
 * and the referenced set and password, and reacts to the outcome. The buttons in the two groups
 * open the Parameter Set and password dialogs or delete entries and then refill the lists, while
 * m_edited tracks unsaved input for reject and m_saved tells the caller that something was
 * written.
 */
#include "LicenseFrameEditor.h"

#include "LicenseFrameViewDialog.h"
#include "PasswordEditor.h"
#include "ProductsDialog.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DeleteStatements.h"
#include "data/GuardedSave.h"
#include "data/ReadQueries.h"
#include "data/WriteStatements.h"
#include "ui/common/FieldTexts.h"
#include "ui/common/HistoryButton.h"
#include "ui/common/LabelLinks.h"
#include "ui/common/NamedButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Positions of GetLicenseFrames' columns.
enum : int {
    // Counted from zero, IdColumn is 0 and DescriptionColumn is 9; load reads every field by these
    // positions, so they must follow the query's column order.
    IdColumn,
    NameColumn,
    AppNameColumn,
    AppShortNameColumn,
    CompNameColumn,
    CompShortNameColumn,
    VersionColumn,
    PasswordIdColumn,
    ParameterSetIdColumn,
    DescriptionColumn
};
} // namespace

// Holds a reference to the caller's softwareOnlyPreference, so the choice made in the products
// dialog outlives this editor, and the caller's variable must outlive it too. All controls are
// built here, but the lists stay empty until load or fillCombos is called.
LicenseFrameEditor::LicenseFrameEditor(
    AppContext& context, Mode mode, qint16& softwareOnlyPreference, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_mode(mode)
    , m_softwareOnlyPreference(softwareOnlyPreference)
{
    setObjectName(u"frmLicFrameEdit"_s);
    buildControls();
}

// Creates every control and lays them out as the text grid, the password group, the Parameter Set
// group and the command row, then sets the tab order and connects the signals. It reads nothing
// from the database.
void LicenseFrameEditor::buildControls()
{
    const bool viewEdit = m_mode == ViewEdit;
    setWindowTitle(viewEdit ? u" View/Edit License Frame"_s : u" Add License Frame"_s);
    auto* title = new QLabel(viewEdit ? u"View/Edit License Frame"_s : u"Add License Frame"_s, this);
    title->setObjectName(u"lblLicFrameEditTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    // The title's font is 1.2 times the dialog's size, so a 9-point font becomes 10.8 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);

    // Small factories that give each control its object name in one call, and give a label its
    // link to the box it captions.
    const auto box = [this](const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    const auto label = [this](const QString& name, const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        LabelLinks::link(l, buddy);
        return l;
    };
    const auto button = [this](const QString& name, const QString& caption) {
        return namedButton(name, caption, this, false);
    };

    m_name = box(u"txtLicFrameEditName"_s);
    m_appName = box(u"txtLicFrameEditAppName"_s);
    m_appShortName = box(u"txtLicFrameEditAppShortName"_s);
    m_compName = box(u"txtLicFrameEditCompName"_s);
    m_compShortName = box(u"txtLicFrameEditCompShortName"_s);
    m_version = box(u"txtLicFrameEditVersion"_s);
    m_description = box(u"txtLicFrameEditDescription"_s);
    auto* fields = new QGridLayout;
    // Label, caption, box and the name the history records the field under.
    const QList<std::tuple<QString, QString, QLineEdit*, QString>> rows {
        { u"lblLicFrameEditName"_s, u"License Frame Name:"_s, m_name, u"License Frame Name"_s },
        { u"lblLicFrameEditAppName"_s, u"Application Name:"_s, m_appName, u"Application Name"_s },
        { u"lblLicFrameEditAppShortName"_s, u"Application Short Name:"_s, m_appShortName,
            u"Application Short Name"_s },
        { u"lblLicFrameEditCompName"_s, u"Component Name:"_s, m_compName, u"Component Name"_s },
        { u"lblLicFrameEditCompShortName"_s, u"Component Short Name:"_s, m_compShortName,
            u"Component Short Name"_s },
        { u"lblLicFrameEditVersion"_s, u"Version:"_s, m_version, u"Version"_s },
        { u"lblLicFrameEditDescription"_s, u"Description:"_s, m_description, u"Description"_s },
    };
    // Row i of the grid holds the caption in column 0 and the box in column 1; describe gives each
    // box the name the history records it under.
    for (int i = 0; i < rows.size(); ++i) {
        const auto& [name, caption, edit, field] = rows.at(i);
        FieldTexts::describe(edit, field);
        fields->addWidget(label(name, caption, edit), i, 0);
        fields->addWidget(edit, i, 1);
    }
    // Only the box column stretches, so captions keep their width when the dialog grows wider.
    fields->setColumnStretch(1, 1);

    // The password: an existing one from the list, or a new one with its hint.
    auto* passwordGroup = new QGroupBox(u"Select a License Password for the License Frame"_s, this);
    passwordGroup->setObjectName(u"frameLicFrameEditPassword"_s);
    m_existingPassword = new QRadioButton(passwordGroup);
    m_existingPassword->setObjectName(u"optLicFrameEditLicPassword"_s);
    m_passwords = new QComboBox(passwordGroup);
    m_passwords->setObjectName(u"cmbLicFrameEditPassword"_s);
    m_passwords->setAccessibleName(u"Existing Password"_s);
    LabelLinks::keepEntriesOutOfItsName(m_passwords); // an entry shows a password to an administrator
    // Keeps the list wide enough for about 24 characters even when it holds no entries.
    m_passwords->setMinimumContentsLength(24);
    m_passwordEntryCaption = new QLabel(u"(Password Hint)"_s, passwordGroup);
    m_passwordEntryCaption->setObjectName(u"lblLicFrameEditPwdcmbText"_s);
    QPushButton* editPassword = button(u"cmdLicFrameEditEditPwd"_s, u"Edit Selected Password"_s);
    QPushButton* deletePassword = button(u"cmdLicFrameEditDelPwd"_s, u"Delete Selected Password"_s);
    m_newPassword = new QRadioButton(passwordGroup);
    m_newPassword->setObjectName(u"optLicFrameEditLicNewPassword"_s);
    m_password = box(u"txtLicFrameEditLicPassword"_s);
    m_password->setAccessibleName(u"New Password"_s);
    // Each option's caption is a label linked to the box it chooses.
    auto* existingLabel = new LabelLinks::OptionCaption(
        u"Existing Password:"_s, m_existingPassword, m_passwords, passwordGroup);
    existingLabel->setObjectName(u"lblLicFrameEditExistingPassword"_s);
    auto* newLabel = new LabelLinks::OptionCaption(
        u"Enter a new Password: "_s, m_newPassword, m_password, passwordGroup);
    newLabel->setObjectName(u"lblLicFrameEditNewPassword"_s);
    // Neither is a field of its own: the save records that the frame's password changed.
    FieldTexts::leaveOut(m_passwords);
    FieldTexts::leaveOut(m_password);

    auto* requirement = new QLabel(u"(8-16 characters)"_s, passwordGroup);
    requirement->setObjectName(u"lblLicFrameEditPwdReq"_s);
    m_hint = box(u"txtLicFrameEditPasswordHint"_s);
    auto* hintLabel = label(u"lblLicFrameEditPasswordHint"_s, u"Password Hint:"_s, m_hint);
    FieldTexts::describe(m_hint, u"Password Hint"_s);
    // Row 0 holds the existing-password option, the list and the hint caption; row 1 the edit and
    // delete buttons; row 2 the new-password option, the box and the length note; row 3 the hint.
    auto* passwordGrid = new QGridLayout(passwordGroup);
    passwordGrid->addLayout(LabelLinks::optionRow(m_existingPassword, existingLabel), 0, 0);
    passwordGrid->addWidget(m_passwords, 0, 1);
    passwordGrid->addWidget(m_passwordEntryCaption, 0, 2);
    auto* passwordCommands = new QHBoxLayout;
    passwordCommands->addWidget(editPassword);
    passwordCommands->addWidget(deletePassword);
    passwordCommands->addStretch();
    // The button row starts at column 1 and spans two columns, so it sits under the list and its
    // caption.
    passwordGrid->addLayout(passwordCommands, 1, 1, 1, 2);
    passwordGrid->addLayout(LabelLinks::optionRow(m_newPassword, newLabel), 2, 0);
    passwordGrid->addWidget(m_password, 2, 1);
    passwordGrid->addWidget(requirement, 2, 2);
    passwordGrid->addWidget(hintLabel, 3, 0, Qt::AlignRight);
    passwordGrid->addWidget(m_hint, 3, 1, 1, 2);
    passwordGrid->setColumnStretch(1, 1);

    auto* parameterGroup = new QGroupBox(u"Select a License Parameter Set for the License Frame"_s, this);
    parameterGroup->setObjectName(u"frameLicFrameEditLicParam"_s);
    m_parameterSets = new QComboBox(parameterGroup);
    m_parameterSets->setObjectName(u"cmbLicFrameEditLicParam"_s);
    m_parameterSets->setMinimumContentsLength(24);
    auto* parameterLabel = label(u"lblLicFrameEditLicParam"_s, u"License Parameter Set:"_s, m_parameterSets);
    FieldTexts::describe(m_parameterSets, u"License Parameter Set"_s);
    QPushButton* viewParameters = button(u"cmdLicFrameEditViewParam"_s, u"View Selected Parameter Set"_s);
    QPushButton* editParameters = button(u"cmdLicFrameEditEditParam"_s, u"Edit Selected Parameter Set"_s);
    QPushButton* addParameters = button(u"cmdLicFrameEditAddParam"_s, u"Add License Parameter Set"_s);
    QPushButton* deleteParameters
        = button(u"cmdLicFrameEditDeleteParam"_s, u"Delete Selected Parameter Set"_s);
    // The list spans columns 1 and 2, and the four buttons sit two per row beneath it, with both
    // columns stretching equally.
    auto* parameterGrid = new QGridLayout(parameterGroup);
    parameterGrid->addWidget(parameterLabel, 0, 0);
    parameterGrid->addWidget(m_parameterSets, 0, 1, 1, 2);
    parameterGrid->addWidget(viewParameters, 1, 1);
    parameterGrid->addWidget(editParameters, 1, 2);
    parameterGrid->addWidget(addParameters, 2, 1);
    parameterGrid->addWidget(deleteParameters, 2, 2);
    parameterGrid->setColumnStretch(1, 1);
    parameterGrid->setColumnStretch(2, 1);

    m_products = button(u"cmdLicFrameEditLicProducts"_s, u"Associate Products"_s);
    // Associate Products needs a stored frame, so it starts disabled in add mode and the first
    // successful save enables it.
    m_products->setEnabled(viewEdit);
    QPushButton* saveButton = button(u"cmdLicFrameEditLicSave"_s, u"Save"_s);
    QPushButton* close = button(u"cmdLicFrameEditLicCancel"_s, u"Close"_s);
    auto* commands = new QHBoxLayout;
    commands->addWidget(m_products);
    // Until a frame id above zero is known, which means none loaded or saved yet, the lambda hands
    // over an empty text instead of the frame's name.
    commands->addWidget(HistoryButton::create(
        u"cmdLicFrameEditHistory"_s, ChangeHistory::LicenseFrameTable,
        [this] { return m_frameId > 0 ? m_name->text() : QString(); }, this));
    commands->addStretch();
    commands->addWidget(saveButton);
    commands->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addWidget(passwordGroup);
    layout->addWidget(parameterGroup);
    layout->addLayout(commands);
    setMinimumWidth(560);

    // Tab moves through the controls in this order, so a new control must be inserted here to get
    // its place.
    QWidget* chain[] = { m_name, m_appName, m_appShortName, m_compName, m_compShortName, m_version,
        m_description, m_existingPassword, m_passwords, editPassword, deletePassword, m_newPassword,
        m_password, m_hint, m_parameterSets, viewParameters, editParameters, addParameters, deleteParameters,
        m_products, saveButton, close };
    // Starting at 1 makes each pair (previous, current): the 22 controls give 21 setTabOrder
    // calls.
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // Choosing a listed password, or typing a new one, selects the option it belongs to.
    connect(m_passwords, &QComboBox::activated, this, [this] { m_existingPassword->setChecked(true); });
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_newPassword->setChecked(true); });
    // Typing a hint also selects the new-password option, because save only takes the hint along
    // with a new password.
    connect(m_hint, &QLineEdit::textEdited, this, [this] { m_newPassword->setChecked(true); });
    connect(saveButton, &QPushButton::clicked, this, &LicenseFrameEditor::save);
    connect(close, &QPushButton::clicked, this, &LicenseFrameEditor::reject);
    // What the user types or picks is an unsaved edit until it is saved.
    for (QLineEdit* edit : { m_name, m_appName, m_appShortName, m_compName, m_compShortName, m_version,
             m_description, m_password, m_hint })
        connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // Like textEdited above, activated fires only on user actions, so load's setText calls and the
    // list refills leave m_edited false.
    for (QComboBox* list : { m_passwords, m_parameterSets })
        connect(list, &QComboBox::activated, this, [this] { m_edited = true; });
    // Uses clicked rather than toggled, so setChecked calls such as those in
    // chooseExistingPassword or after a save do not mark an edit.
    for (QRadioButton* option : { m_existingPassword, m_newPassword })
        connect(option, &QRadioButton::clicked, this, [this] { m_edited = true; });
    connect(viewParameters, &QPushButton::clicked, this, &LicenseFrameEditor::viewParameterSet);
    connect(editParameters, &QPushButton::clicked, this, &LicenseFrameEditor::editParameterSet);
    connect(addParameters, &QPushButton::clicked, this, &LicenseFrameEditor::addParameterSet);
    connect(deleteParameters, &QPushButton::clicked, this, &LicenseFrameEditor::deleteParameterSet);
    connect(editPassword, &QPushButton::clicked, this, &LicenseFrameEditor::editPassword);
    connect(deletePassword, &QPushButton::clicked, this, &LicenseFrameEditor::deletePassword);
    connect(m_products, &QPushButton::clicked, this, &LicenseFrameEditor::associateProducts);
}

// Lets the caller start with the existing-password option; setChecked emits no clicked signal, so
// m_edited is left as it was.
void LicenseFrameEditor::chooseExistingPassword()
{
    m_existingPassword->setChecked(true);
}

// An id of -1 selects no entry, so checkInput asks for a choice in each list before the first
// save.
void LicenseFrameEditor::fillCombos()
{
    refillParameterSets(-1);
    refillPasswords(-1);
}

// Clears the list before PasswordEditor's shared fill, which also receives the hint caption label
// and the id to select.
void LicenseFrameEditor::refillPasswords(qint32 selectId)
{
    m_passwords->clear();
    PasswordEditor::fillPasswordCombo(m_context, m_passwords, m_passwordEntryCaption, selectId);
}

void LicenseFrameEditor::refillParameterSets(qint32 selectId)
{
    m_parameterSets->clear();
    LicenseFrameViewDialog::fillParameterSetCombo(m_context, m_parameterSets, selectId);
}

// m_frameId is set first, even when the load then fails. The record version is read before the
// fields, so a change made elsewhere after this read is caught by the save. Each failure tells the
// user why and returns false before any box is filled.
bool LicenseFrameEditor::load(qint32 frameId)
{
    m_frameId = frameId;
    DbError error;
    m_recordVersion = RecordVersion::read(
        *m_context.data, { u'c', { { u"primary-key"_s, Param::Int(frameId) } } }, &error);
    // Without what the record held, a save could not tell another desk's change from none.
    if (!m_recordVersion.isValid()) {
        m_context.data->reportFailure(u"The License Frame could not be read."_s, error);
        return false;
    }
    // The row is read by the column positions above; a result set that is not open means the query
    // itself failed.
    ResultSet frame = ReadQueries(*m_context.data).GetLicenseFrames(frameId);
    if (!frame.isOpen()) {
        m_context.messenger.critical(
            AppInfo::AppTitle, u"There was a problem in loading this license Frame details."_s);
        return false;
    }
    // When no row comes back, a non-empty error description means the read failed, and an empty
    // one means the frame no longer exists.
    if (frame.next()) {
        m_name->setText(frame.text(NameColumn));
        m_appName->setText(frame.text(AppNameColumn));
        m_appShortName->setText(frame.text(AppShortNameColumn));
        m_compName->setText(frame.text(CompNameColumn));
        m_compShortName->setText(frame.text(CompShortNameColumn));
        m_version->setText(frame.text(VersionColumn));
        m_description->setText(frame.text(DescriptionColumn));
        // A missing id (or one whose record is gone) selects nothing: the administrator chooses anew.
        m_passwordId
            = frame.isNull(PasswordIdColumn) ? -1 : qint32(frame.value(PasswordIdColumn).toLongLong());
        // Follows the same rule as the password: a NULL column gives -1, and otherwise the value
        // is read as a 64-bit integer and narrowed to qint32.
        m_parameterSetId = frame.isNull(ParameterSetIdColumn)
            ? -1
            : qint32(frame.value(ParameterSetIdColumn).toLongLong());
    } else if (!frame.error().description.isEmpty()) {
        m_context.messenger.critical(
            AppInfo::AppTitle, u"There was a problem in loading this license Frame details."_s);
        return false;
    } else {
        m_context.messenger.critical(AppInfo::AppTitle,
            u"The License Frame could not be found: another user may have deleted it. Please search again."_s);
        return false;
    }
    // The lists are refilled only once both ids are known, so each one selects the frame's own
    // entry.
    refillPasswords(m_passwordId);
    refillParameterSets(m_parameterSetId);
    // Read after the refills, so the history baseline also holds the Parameter Set's text as it is
    // shown.
    m_shownTexts = FieldTexts::read(this);
    rememberLoadedTexts();
    return true;
}

// The keys are the names that unchanged() later gives back; save sends them in frame.unchanged,
// next to its two foreign-key names.
void LicenseFrameEditor::rememberLoadedTexts()
{
    m_loadedTexts.remember({ { u"license-frame-name"_s, m_name }, { u"application-name"_s, m_appName },
        { u"app-shortname"_s, m_appShortName }, { u"component-name"_s, m_compName },
        { u"component-shortname"_s, m_compShortName }, { u"version"_s, m_version },
        { u"description"_s, m_description } });
}

// Collects every failed rule instead of stopping at the first, so an empty name plus no Parameter
// Set gives two lines. With the new-password option, the password must pass PasswordEditor's rule
// and the hint must be filled; with the existing option, a list entry must be selected.
QString LicenseFrameEditor::checkInput() const
{
    // The rules see the texts as they will be stored: without blanks around them.
    QStringList problems;
    if (m_name->text().trimmed().isEmpty())
        problems << u"Enter a name for this License Frame."_s;
    if (m_newPassword->isChecked()) {
        const QString rule = PasswordEditor::passwordRule(m_password->text().trimmed());
        if (!rule.isEmpty())
            problems << rule;
        if (m_hint->text().trimmed().isEmpty())
            problems << u"Enter a License Password Hint."_s;
    } else if (m_passwords->currentIndex() < 0) {
        problems << u"Select a License Password for this License Frame."_s;
    }
    if (m_parameterSets->currentIndex() < 0)
        problems << u"Select a License Parameter Set for this License Frame."_s;
    return problems.join(u'\n');
}

// Runs in order: trims, checks, asks for confirmation in view/edit mode, writes through
// GuardedSave, and then handles the outcome. Any return before GuardedSave leaves the database
// untouched.
void LicenseFrameEditor::save()
{
    Messenger& messenger = m_context.messenger;
    // A text the user did not change keeps its stored form, blanks around it included.
    if (m_mode == ViewEdit) {
        // In view/edit mode only the texts the user changed are trimmed; in add mode every text is
        // trimmed, because none is stored yet.
        m_loadedTexts.trimChanged();
    } else {
        for (QLineEdit* box :
            { m_name, m_appName, m_appShortName, m_compName, m_compShortName, m_version, m_description })
            box->setText(box->text().trimmed());
    }
    // Password and hint are always trimmed, so the value checkInput tests is the one that gets
    // stored.
    for (QLineEdit* box : { m_password, m_hint })
        box->setText(box->text().trimmed());
    const QString problems = checkInput();
    if (!problems.isEmpty()) {
        messenger.critical(
            AppInfo::AppTitle, u"Please Note the following before saving this License Frame:\n"_s + problems);
        return;
    }
    // Only view/edit mode asks for confirmation; adding saves straight away.
    if (m_mode == ViewEdit
        && !messenger.askYesNo(AppInfo::AppTitle,
            u"Would you like to save changes made to the License Frame?"_s, Messenger::Icon::Warning))
        return;

    LicenseFrameRecord frame;
    // Id 0 marks a record that does not exist yet.
    frame.id = m_mode == ViewEdit ? m_frameId : 0;
    frame.name = m_name->text();
    frame.applicationName = m_appName->text();
    frame.applicationShortName = m_appShortName->text();
    frame.componentName = m_compName->text();
    frame.componentShortName = m_compShortName->text();
    frame.version = m_version->text();
    frame.description = m_description->text();
    // Both ids come from the selected entries' data, and checkInput has already made sure an entry
    // is selected where one is needed.
    frame.parameterSetId = qint32(m_parameterSets->currentData().toLongLong());
    if (m_newPassword->isChecked()) {
        // -1 means no existing password; the new password and its hint travel in the record
        // instead.
        frame.passwordId = -1;
        frame.newPassword = m_password->text();
        frame.newPasswordHint = m_hint->text();
    } else {
        frame.passwordId = qint32(m_passwords->currentData().toLongLong());
    }
    // Texts and ids equal to their loaded values are listed as unchanged: for example, the same
    // Parameter Set id as loaded adds license-parameters-foreign-key.
    if (m_mode == ViewEdit) {
        frame.unchanged = m_loadedTexts.unchanged();
        if (frame.parameterSetId == m_parameterSetId)
            frame.unchanged << u"license-parameters-foreign-key"_s;
        if (frame.passwordId == m_passwordId)
            frame.unchanged << u"password-foreign-key"_s;
    }
    LicenseFrameSaved saved;
    DataAccess& access = *m_context.data;
    // The new password and the frame are saved together or not at all; an existing frame only while
    // it still holds what was read.
    QList<RecordVersion> versions;
    if (m_mode == ViewEdit)
        versions << m_recordVersion;
    // The Parameter Set and the existing password the frame will point at are locked with the save:
    // one another desk deleted meanwhile refuses it.
    QList<SaveReference> references { { { u'b', { { u"primary-key"_s, Param::Int(frame.parameterSetId) } } },
        u"The License Parameter Set \"%1\""_s.arg(m_parameterSets->currentText().trimmed()) } };
    // Only an existing password is locked, because a new one is not yet in the database.
    if (frame.passwordId != -1)
        references.append({ { u'h', { { u"primary-key"_s, Param::Int(frame.passwordId) } } },
            u"The chosen License Password"_s });
    // GuardedSave receives the versions to check, the name used in its messages, the write, the
    // history builder and the references. Both lambdas capture frame and saved by reference, so
    // the history lambda reads saved through the same object that the write fills.
    const GuardedSave::Outcome outcome
        = GuardedSave(access, *m_context.history)
              .run(
                  versions, u"this License Frame"_s,
                  [&] {
                      // Only Result::Succeeded counts as a successful write; any other result is
                      // reported to GuardedSave as false.
                      return WriteStatements(access).SaveLicenseFrame(
                                 m_mode == ViewEdit ? SaveMode::ExistingRecord : SaveMode::NewRecord, frame,
                                 &saved)
                          == Result::Succeeded;
                  },
                  [&] {
                      // In add mode the baseline is an empty Texts, so every field is listed; in
                      // view/edit mode only the fields that differ from the loaded or last saved
                      // texts are listed.
                      QList<FieldChange> fields = FieldTexts::changes(
                          m_mode == ViewEdit ? m_shownTexts : FieldTexts::Texts(), FieldTexts::read(this));
                      // The list shows passwords or their hints: only that the frame's password changed is
                      // kept.
                      if (saved.newPasswordSaved || m_mode != ViewEdit || frame.passwordId != m_passwordId)
                          fields.append({ u"License Password"_s, QString(), ChangeHistory::PasswordChanged });
                      // Makes one entry for the frame, keyed by its name, as Add or Edit depending
                      // on the mode. A newly saved password gets its own Add entry under its new
                      // id, holding only the changed marker.
                      QList<HistoryEntry> entries { { m_mode == ViewEdit ? ChangeKind::Edit : ChangeKind::Add,
                          ChangeHistory::LicenseFrameTable, frame.name, fields } };
                      if (saved.newPasswordSaved)
                          entries.append({ ChangeKind::Add, ChangeHistory::PasswordTable,
                              QString::number(saved.passwordId),
                              { { u"License Password"_s, QString(), ChangeHistory::PasswordChanged } } });
                      return entries;
                  },
                  references);
    // On Refused the typed texts stay in the boxes and m_edited stays set, so the user can correct
    // the choices and save again.
    if (outcome == GuardedSave::Refused) {
        // The lists as they are now, with the user's choices kept where they still stand.
        refillParameterSets(qint32(m_parameterSets->currentData().toLongLong()));
        refillPasswords(qint32(m_passwords->currentData().toLongLong()));
        return;
    }
    // Changed means the frame was altered elsewhere: it is read again, which replaces the user's
    // edits, and m_edited is cleared so that closing does not ask.
    if (outcome == GuardedSave::Changed) {
        load(m_frameId);
        m_edited = false;
        return;
    }
    // The frame is gone, so done closes the dialog directly, without the unsaved-changes question
    // in reject.
    if (outcome == GuardedSave::Deleted) {
        done(QDialog::Rejected);
        return;
    }
    // After a new password is stored, the existing option is selected and the typed password and
    // hint are emptied, so the next save does not add the same password again.
    if (outcome == GuardedSave::Saved && saved.newPasswordSaved) {
        refillPasswords(frame.passwordId);
        m_existingPassword->setChecked(true);
        m_password->clear();
        m_hint->clear();
    }
    // Any other outcome leaves the editor's state and baselines as they were.
    if (outcome != GuardedSave::Saved)
        return;
    // The saved ids become the new baseline for the unchanged checks and for what stays selected
    // after a delete.
    m_passwordId = saved.passwordId;
    m_parameterSetId = saved.parameterSetId;
    // The next save compares with the record as this one left it.
    if (m_mode == ViewEdit)
        m_recordVersion = RecordVersion::read(access, m_recordVersion.key());
    // The frame just created is the one "Associate Products" works on.
    m_frameId = frame.id;
    m_products->setEnabled(true);
    m_saved = true;
    m_edited = false;
    // The saved state becomes the baseline for both the history and the unchanged-text checks of
    // the next save.
    m_shownTexts = FieldTexts::read(this);
    rememberLoadedTexts();
}

// Asks only when m_edited is set; the question defaults to No, so pressing Enter keeps the dialog
// open.
void LicenseFrameEditor::reject()
{
    if (m_edited
        && !m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Are you sure you want to close this form without saving changes?"_s, Messenger::Icon::Warning))
        return;
    QDialog::reject();
}

// The id is read from the entry's data as a 64-bit integer and narrowed to qint32; when false is
// returned, id is left untouched.
bool LicenseFrameEditor::selectedId(QComboBox* combo, const QString& message, qint32& id)
{
    if (combo->currentIndex() < 0) {
        m_context.messenger.inform(AppInfo::AppTitle, message);
        combo->setFocus();
        return false;
    }
    id = qint32(combo->currentData().toLongLong());
    return true;
}

// Opens the shared Parameter Set dialog read-only, and shows it only when fillFromDatabase returns
// 1.
void LicenseFrameEditor::viewParameterSet()
{
    qint32 id = 0;
    if (!selectedId(m_parameterSets, u"Please select a License Parameter Set to view details."_s, id))
        return;
    LicenseFrameViewDialog dialog(m_context, this);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::View, id,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    if (dialog.fillFromDatabase() == 1)
        dialog.exec();
}

// m_saved is set before the dialog opens, so the caller searches the frames list again even if the
// dialog is cancelled. An accepted dialog refills the list, selecting the set the dialog reports.
void LicenseFrameEditor::editParameterSet()
{
    qint32 id = 0;
    if (!selectedId(m_parameterSets, u"Please select a License Parameter Set to edit."_s, id))
        return;
    LicenseFrameViewDialog dialog(m_context, this);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, id,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    m_saved = true;
    if (dialog.fillFromDatabase() == 1 && dialog.exec() == QDialog::Accepted)
        refillParameterSets(dialog.parameterSetId());
}

// After an accepted add, the new set is selected in the list, replacing the user's previous
// choice.
void LicenseFrameEditor::addParameterSet()
{
    LicenseFrameViewDialog dialog(m_context, this);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Add, 0,
        u" License Parameter Set"_s, u"Add License Parameter Set:"_s);
    if (dialog.fillEmpty() == 1 && dialog.exec() == QDialog::Accepted)
        refillParameterSets(dialog.parameterSetId());
}

// NotDeleted returns silently, Failed reports a problem, and any other result confirms and refills
// the list. The frame's own set stays selected unless it was the one deleted: deleting id 7 while
// the frame uses 7 selects nothing, while deleting 5 reselects 7.
void LicenseFrameEditor::deleteParameterSet()
{
    qint32 id = 0;
    if (!selectedId(m_parameterSets, u"Please select a License Parameter Set to delete."_s, id))
        return;
    Messenger& messenger = m_context.messenger;
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"This action will delete the selected License Parameter Set. Would you like to continue?"_s))
        return;
    switch (DeleteStatements(*m_context.data, *m_context.history).DeleteParameterSet(id)) {
    case Result::NotDeleted:
        return;
    case Result::Failed:
        messenger.critical(
            AppInfo::AppTitle, u"There was a problem in deleting the selected License Parameter Set."_s);
        return;
    default:
        messenger.inform(AppInfo::AppTitle, u"Selected License Parameter Set was deleted successfully."_s);
        refillParameterSets(id == m_parameterSetId ? -1 : m_parameterSetId);
    }
}

// As with the Parameter Set, m_saved is set before the editor opens. An accepted edit refills the
// list, keeping the edited password selected.
void LicenseFrameEditor::editPassword()
{
    qint32 id = 0;
    if (!selectedId(m_passwords, u"Please select a License Password to edit."_s, id))
        return;
    PasswordEditor editor(m_context, this);
    editor.setPasswordId(id);
    m_saved = true;
    if (editor.load() == 1 && editor.exec() == QDialog::Accepted)
        refillPasswords(id);
}

// Follows the same rule as deleteParameterSet: the frame's own password stays selected unless it
// was the one deleted, in which case nothing is selected.
void LicenseFrameEditor::deletePassword()
{
    qint32 id = 0;
    if (!selectedId(m_passwords, u"Please select a License Password to delete."_s, id))
        return;
    Messenger& messenger = m_context.messenger;
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"This action will delete the selected License Password. Would you like to continue?"_s))
        return;
    switch (DeleteStatements(*m_context.data, *m_context.history).DeleteLicensePassword(id)) {
    case Result::NotDeleted:
        return;
    case Result::Failed:
        messenger.critical(
            AppInfo::AppTitle, u"There was a problem in deleting the selected License Password."_s);
        return;
    default:
        messenger.inform(AppInfo::AppTitle, u"Selected License Password was deleted successfully."_s);
        refillPasswords(id == m_passwordId ? -1 : m_passwordId);
    }
}

// The products dialog shares the caller's software-only preference and cannot discard. With
// m_frameId still -1, setFrame receives 0 and no products are loaded; otherwise it receives 1 and
// the frame's own products are loaded first.
void LicenseFrameEditor::associateProducts()
{
    ProductsDialog dialog(m_context, m_softwareOnlyPreference, this);
    // In add mode the frame saved last is the one whose products are edited.
    const bool haveFrame = m_frameId != -1;
    dialog.setFrame(haveFrame ? 1 : 0, m_frameId);
    dialog.setDiscardEnabled(false);
    if (haveFrame)
        dialog.loadOwnProducts();
    dialog.exec();
}
