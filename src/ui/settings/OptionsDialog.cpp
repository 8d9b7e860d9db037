/*
 * Runs the modal options dialog for three settings: how the License Password is shown, which
 * console opens at start-up, and whether the database keeps a history of changes. It also has two
 * buttons, one opening the user manager and one leaving for Database Configuration. FillOptions
 * copies the loaded options and the database's current history state into the controls and clears
 * m_changed. Only user clicks set m_changed again. Save, Close, Escape and the Database
 * Configuration button all go through SaveOptions. SaveOptions writes the history first, then
 * config.xml, then config-local.xml, and stops at the first failure. Restricted users get a
 * cut-down dialog with no way to Database Configuration.
 */
#include "OptionsDialog.h"

#include "config/SettingsFiles.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "ui/common/LabelLinks.h"
#include "ui/common/NamedButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the dialog but loads no values into it; the caller must call FillOptions before showing
// it.
OptionsDialog::OptionsDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(u"frmOptions"_s);
    setWindowTitle(u" Options/Settings"_s);
    setModal(true);

    auto* title = new QLabel(u" Options/Settings"_s, this);
    title->setObjectName(u"lblOptionsTop"_s);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);

    auto* startup = new QGroupBox(u"Startup Console"_s, this);
    startup->setObjectName(u"frameOptionsStartup"_s);
    m_startLast = new QRadioButton(u"Start with last console before exiting"_s, startup);
    m_startLast->setObjectName(u"optOptionStartupBeforeExit"_s);
    m_startAlways = new QRadioButton(startup);
    m_startAlways->setObjectName(u"optOptionStartupAlways"_s);
    m_startList = new QComboBox(startup);
    m_startList->setObjectName(u"cmbOptionStartupWList"_s);
    m_startList->setAccessibleName(u"Start-up console"_s);
    // The option's caption names the list it chooses from.
    auto* alwaysCaption
        = new LabelLinks::OptionCaption(u"Always start with"_s, m_startAlways, m_startList, startup);
    alwaysCaption->setObjectName(u"lblOptionStartupAlways"_s);
    m_startList->addItems({ u"License Key Console"_s, u"Order Console"_s, u"License Frame Console"_s,
        u"Data Configuration Console"_s });
    auto* startupLayout = new QVBoxLayout(startup);
    startupLayout->addWidget(m_startLast);
    auto* alwaysRow = new QHBoxLayout;
    alwaysRow->addLayout(LabelLinks::optionRow(m_startAlways, alwaysCaption));
    alwaysRow->addWidget(m_startList, 1);
    startupLayout->addLayout(alwaysRow);

    auto* password = new QGroupBox(u"License Password"_s, this);
    password->setObjectName(u"frameLicensePwdOption"_s);
    m_showPassword = new QRadioButton(u"Display License Password"_s, password);
    m_showPassword->setObjectName(u"optOptionLicPwdUsePwd"_s);
    m_showHint = new QRadioButton(u"Display License Password Hint only"_s, password);
    m_showHint->setObjectName(u"optOptionLicPwdUseHint"_s);
    auto* passwordLayout = new QVBoxLayout(password);
    passwordLayout->addWidget(m_showPassword);
    passwordLayout->addWidget(m_showHint);

    auto* history = new QGroupBox(u"History"_s, this);
    history->setObjectName(u"frameOptionHistory"_s);
    m_keepHistory = new QCheckBox(u"Keep a &history of changes in the database"_s, history);
    m_keepHistory->setObjectName(u"chkOptionKeepHistory"_s);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(m_keepHistory);

    auto* security = new QGroupBox(u"Security"_s, this);
    security->setObjectName(u"frameOptionSecurity"_s);
    m_userManager = new QPushButton(u"Launch Tessaly Desktop User Manager"_s, security);
    m_userManager->setObjectName(u"cmdOptionsChangePassword"_s);
    m_dataConfiguration = new QPushButton(u"Database Configuration"_s, security);
    m_dataConfiguration->setObjectName(u"cmdOptionsDataConfig"_s);
    auto* securityLayout = new QVBoxLayout(security);
    securityLayout->addWidget(m_userManager);
    securityLayout->addWidget(m_dataConfiguration);

    // Every footer button is made the same way, with the dialog as parent.
    const auto button = [this](const QString& name, const QString& caption) {
        return namedButton(name, caption, this, false);
    };
    QPushButton* save = button(u"cmdSaveOptions"_s, u"Save Options"_s);
    // Enter saves, as in other settings dialogs; the buttons that open other windows answer only to
    // a click or Space.
    save->setDefault(true);
    m_userManager->setAutoDefault(false);
    m_dataConfiguration->setAutoDefault(false);
    QPushButton* discardButton = button(u"cmdDiscardOptionChanges"_s, u"Discard Changes"_s);
    QPushButton* close = button(u"cmdCloseOptions"_s, u"Close"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(discardButton);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(startup);
    layout->addWidget(password);
    layout->addWidget(history);
    layout->addWidget(security);
    layout->addLayout(buttons);

    // Each pair of option buttons is a group of its own; the tab order goes down the frames.
    for (QRadioButton* b : { m_startLast, m_startAlways })
        b->setAutoExclusive(true);
    setTabOrder(m_startLast, m_startAlways);
    setTabOrder(m_startAlways, m_startList);
    setTabOrder(m_startList, m_showPassword);
    setTabOrder(m_showPassword, m_showHint);
    setTabOrder(m_showHint, m_keepHistory);
    setTabOrder(m_keepHistory, m_userManager);
    setTabOrder(m_userManager, m_dataConfiguration);
    setTabOrder(m_dataConfiguration, save);
    setTabOrder(save, discardButton);
    setTabOrder(discardButton, close);

    // clicked and activated fire only on user action, not on setChecked or setCurrentIndex, so
    // FillOptions can fill the controls without marking the dialog changed.
    for (QRadioButton* b : { m_startLast, m_startAlways, m_showPassword, m_showHint })
        connect(b, &QRadioButton::clicked, this, [this] { m_changed = true; });
    connect(m_startList, &QComboBox::activated, this, [this] { m_changed = true; });
    connect(m_keepHistory, &QCheckBox::clicked, this, [this] { m_changed = true; });
    // Save, Discard and Close each go to their own slot; Close shares its path with Escape through
    // reject.
    connect(save, &QPushButton::clicked, this, &OptionsDialog::saveAndClose);
    connect(discardButton, &QPushButton::clicked, this, &OptionsDialog::discard);
    connect(close, &QPushButton::clicked, this, &OptionsDialog::closeAsking);
    connect(m_dataConfiguration, &QPushButton::clicked, this, &OptionsDialog::goToDataConfiguration);
    connect(m_userManager, &QPushButton::clicked, this, &OptionsDialog::openUserManager);

    // Restricted users keep only the start-up choice; the password display, history and both
    // launch buttons are disabled for them.
    if (m_context.restricted) {
        m_showPassword->setEnabled(false);
        m_showHint->setEnabled(false);
        m_keepHistory->setEnabled(false); // administrators only turn it on or off
        m_userManager->setEnabled(false);
        m_dataConfiguration->setEnabled(false);
        // Drops "Data Configuration Console" (index 3), so a restricted list holds indexes 0 to 2;
        // FillOptions maps a stored 3 onto 2 to match.
        m_startList->removeItem(3);
    }
}

void OptionsDialog::FillOptions()
{
    // A stored 1 shows the password; any other value, including 0, selects the hint.
    if (m_context.options.licensePasswordDisplay == 1)
        m_showPassword->setChecked(true);
    else
        m_showHint->setChecked(true);
    // Likewise, only a stored 1 picks "last console"; any other value picks the fixed console.
    if (m_context.local.startLastWindow == 1)
        m_startLast->setChecked(true);
    else
        m_startAlways->setChecked(true);
    // As the database holds it now: another desk may have turned it on or off.
    m_keepHistory->setChecked(m_context.history && m_context.history->refresh() == ChangeHistory::State::On);
    // qint16 holds the stored index; a negative or too large value leaves the list with no
    // selection (index -1).
    qint16 windowId = m_context.local.startWindowId;
    if (m_context.restricted) {
        // A restricted user cannot open the Database Configuration view.
        if (windowId == 3) {
            windowId = 2;
            // The stored value in m_context.local is changed too, so the replacement holds in
            // memory even if the dialog is never saved.
            m_context.local.startWindowId = 2;
        }
        // The list shows the stored view, so that an untouched dialog saves as it opened.
        m_startList->setCurrentIndex(windowId >= 0 && windowId < m_startList->count() ? windowId : -1);
    } else {
        m_startList->setCurrentIndex(windowId >= 0 && windowId < m_startList->count() ? windowId : -1);
    }
    // Filling raises no signals, but the flag is cleared here anyway so that Discard, which calls
    // this, leaves the dialog unchanged.
    m_changed = false;
}

bool OptionsDialog::SaveOptions()
{
    // The hint button counts as 0, matching how FillOptions reads any non-1 value.
    const qint16 display = m_showPassword->isChecked() ? 1 : 0;
    const qint16 startLast = m_startLast->isChecked() ? 1 : 0;
    // currentIndex is -1 when nothing is selected; saveAndClose blocks that only when "Always
    // start with" is chosen, so with "last console" a -1 can be written.
    const qint16 windowId = qint16(m_startList->currentIndex());

    // Logs the error on one line, with newlines turned into spaces, shows it in full, and returns
    // false so the caller keeps the dialog open.
    const auto failed = [this](const ConfigWrite& write) {
        m_context.log.LogEntry(QString(write.error).replace(u'\n', u' '));
        m_context.messenger.critical(AppInfo::AppTitle, write.error);
        return false;
    };
    bool historySaved = false;
    // History goes first; if it fails or the user declines the question, neither settings file is
    // touched.
    if (!saveHistory(&historySaved))
        return false;
    const ConfigWrite config = SettingsFiles::saveLicensePasswordDisplay(m_context.local.configPath, display);
    if (config.status == ConfigWrite::Failed)
        return failed(config);
    // The in-memory option changes only when the file write reports Saved.
    if (config.status == ConfigWrite::Saved)
        m_context.options.licensePasswordDisplay = display;
    const ConfigWrite local
        = SettingsFiles::saveStartupWindow(m_context.local.localConfigPath, startLast, windowId);
    if (local.status == ConfigWrite::Failed)
        return failed(local);
    // One message covers all three writes. When nothing reported Saved and the history did not
    // change, no message is shown, but the flag still clears and true is returned.
    if (config.status == ConfigWrite::Saved || local.status == ConfigWrite::Saved || historySaved) {
        m_context.options.startLastWindow = startLast;
        m_context.options.startWindowId = windowId;
        m_context.local.startLastWindow = startLast;
        m_context.local.startWindowId = windowId;
        m_context.messenger.inform(AppInfo::AppTitle, u"All the changes were saved successfully."_s);
    }
    m_changed = false;
    return true;
}

// Compares the box with the database's current state rather than with what FillOptions showed, so
// a state already changed at another desk is not written again.
bool OptionsDialog::saveHistory(bool* saved)
{
    // Restricted users and sessions without data access leave the history alone and count as
    // success.
    if (m_context.restricted || !m_context.data)
        return true;
    ChangeHistory& history = *m_context.history;
    const bool on = history.refresh() == ChangeHistory::State::On;
    if (m_keepHistory->isChecked() == on)
        return true;
    // Turning history on needs a Yes. Declining returns false, so SaveOptions stops and the dialog
    // stays open with the box still ticked. The question names the table, as data access gives it,
    // in which the history is kept.
    if (m_keepHistory->isChecked()
        && !m_context.messenger.askYesNo(AppInfo::AppTitle,
            u"Keep a history of changes in the database?\nFrom now on every change made from this program, "
            u"on "
            "any desk connected to this database, is recorded with who made it and when, in the table %1 "
            "(made now if it does not exist). The history can be read by every user; nobody can change or "
            "delete it from the program."_s.arg(m_context.data->table(u'z'))))
        return false;
    DbError error;
    const bool done = m_keepHistory->isChecked() ? history.turnOn(&error) : history.turnOff(&error);
    // The failure is reported through data access with the database error; *saved stays false.
    if (!done) {
        m_context.data->reportFailure(m_keepHistory->isChecked()
                ? u"The history of changes could not be turned on."_s
                : u"The history of changes could not be turned off."_s,
            error);
        return false;
    }
    m_context.log.LogEntry(m_keepHistory->isChecked() ? u"The history of changes was turned on."_s
                                                      : u"The history of changes was turned off."_s);
    *saved = true;
    return true;
}

void OptionsDialog::saveAndClose()
{
    // "Always start with" needs a console chosen; otherwise the dialog stays open and nothing is
    // written.
    if (m_startAlways->isChecked() && m_startList->currentIndex() < 0) {
        m_context.messenger.inform(AppInfo::AppTitle,
            u"Please note following before saving these changes:\nSelect a startup up window from dropdown."_s);
        return;
    }
    if (SaveOptions())
        accept();
}

void OptionsDialog::closeAsking()
{
    // A save that failed keeps the dialog, and what was chosen in it, open.
    if (m_changed
        && m_context.messenger.askYesNo(
            AppInfo::AppTitle, u"Would you like to save changes before closing?"_s)
        && !SaveOptions())
        return;
    // Calls the base reject directly, because the overridden reject comes back here.
    QDialog::reject();
}

// Escape and the title-bar close box run the same save-or-close question as the Close button.
void OptionsDialog::reject()
{
    // Escape and the window's close button are the Close button.
    closeAsking();
}

void OptionsDialog::discard()
{
    // Without changes there is nothing to restore and no message is shown.
    if (!m_changed)
        return;
    // Reloads every control from the stored options and the database, which also clears m_changed.
    FillOptions();
    m_context.messenger.inform(AppInfo::AppTitle, u"Changes made to the options/settings were discarded."_s);
}

void OptionsDialog::goToDataConfiguration()
{
    // As with Close, a No here leaves without saving, and a failed save keeps the dialog open.
    if (m_changed
        && m_context.messenger.askYesNo(
            AppInfo::AppTitle, u"Would you like to save changes before going to database configuaration?"_s)
        && !SaveOptions())
        return;
    // The flag tells the caller, through dataConfigurationRequested, to open that view. The base
    // reject is used so the save question is not asked a second time.
    m_toDataConfiguration = true;
    QDialog::reject();
}

void OptionsDialog::openUserManager()
{
    // Does nothing for restricted users, or when the main window has not set an opener.
    if (m_context.restricted || !m_openUserManager)
        return;
    m_openUserManager(this);
}
