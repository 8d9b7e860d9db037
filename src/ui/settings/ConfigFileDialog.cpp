/*
 * Lets the user choose which config.xml the program reads: either the one in the application
 * folder or one found elsewhere. The choice is recorded by writing its path into the local
 * configuration file. The constructor builds two radio options, each with a text box, and picks
 * one from the path already in LocalConfig. browse fills the second box from a file picker, which
 * setFilePicker can replace. save checks the choice, asks for confirmation and hands the path to
 * writeLocalConfig, which updates LocalConfig only after the write succeeds. At start-up,
 * cancelling asks whether to end the program, and an unreadable local file sets the fatal flag.
 */
#include "ConfigFileDialog.h"

#include "config/SchemaMap.h"
#include "config/SettingsFiles.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "ui/common/LabelLinks.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString ConfigFileName = u"config.xml"_s;
}

ConfigFileDialog::ConfigFileDialog(
    Messenger& messenger, const LogFile& log, LocalConfig& local, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_messenger(messenger)
    , m_log(log)
    , m_local(local)
    , m_mode(mode)
    , m_pickFile([](QWidget* owner, const QString& directory) {
        // The default picker opens in the given folder with config.xml preselected, and its filter
        // shows only files of that name; it returns an empty text when cancelled.
        return QFileDialog::getOpenFileName(
            owner, u"config.xml"_s, directory + u'/' + ConfigFileName, u"config.xml (config.xml)"_s);
    })
{
    setObjectName(u"frmConfigFile"_s);
    setWindowTitle(u" Specify Configuration File"_s);
    setModal(true);

    auto* frame = new QGroupBox(u"Specify Configuration File"_s, this);
    frame->setObjectName(u"frameConfigFile"_s);
    m_useLocal = new QRadioButton(frame);
    m_useLocal->setObjectName(u"optUseLocalConfigXML"_s);
    m_localPath = new QLineEdit(m_local.appRoot + u'/' + ConfigFileName, frame);
    m_localPath->setObjectName(u"txtConfigFileLocal"_s);
    m_localPath->setAccessibleName(u"Local configuration file"_s);
    m_localPath->setEnabled(false);
    m_locate = new QRadioButton(frame);
    m_locate->setObjectName(u"optLocateConfigXML"_s);
    m_location = new QLineEdit(frame);
    m_location->setObjectName(u"txtConfigFileLocation"_s);
    m_location->setAccessibleName(u"Location of the configuration file"_s);
    m_location->setMinimumWidth(420);
    // Each option's caption is a label linked to the box it fills in.
    auto* useLocalCaption = new LabelLinks::OptionCaption(
        u"Use local configuration file in application folder"_s, m_useLocal, m_localPath, frame);
    useLocalCaption->setObjectName(u"lblUseLocalConfigXML"_s);
    auto* locateCaption = new LabelLinks::OptionCaption(
        u"Locate Tessaly Desktop configuration file (config.xml)"_s, m_locate, m_location, frame);
    locateCaption->setObjectName(u"lblLocateConfigXML"_s);
    auto* browseButton = new QPushButton(u"Browse"_s, frame);
    browseButton->setObjectName(u"cmdConfigFileBrowse"_s);
    auto* saveButton = new QPushButton(u"Save Changes"_s, this);
    saveButton->setObjectName(u"cmdConfigFileSave"_s);
    saveButton->setDefault(true);
    auto* cancelButton = new QPushButton(u"Cancel"_s, this);
    cancelButton->setObjectName(u"cmdConfigFileCancel"_s);

    auto* grid = new QGridLayout(frame);
    grid->addLayout(LabelLinks::optionRow(m_useLocal, useLocalCaption), 0, 0, 1, 2);
    grid->addWidget(m_localPath, 1, 0, 1, 2);
    grid->addLayout(LabelLinks::optionRow(m_locate, locateCaption), 2, 0, 1, 2);
    grid->addWidget(m_location, 3, 0);
    grid->addWidget(browseButton, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setTabOrder(m_useLocal, m_locate);
    setTabOrder(m_locate, m_location);
    setTabOrder(m_location, browseButton);
    setTabOrder(browseButton, saveButton);
    setTabOrder(saveButton, cancelButton);

    // An empty configPath (nothing chosen yet) falls to the second option with an empty box. For
    // example, with appRoot /opt/app, configPath /opt/app/config.xml selects the first option,
    // while /srv/cfg/config.xml selects the second with that path shown.
    if (!m_local.configPath.isEmpty() && m_local.configPath == m_localPath->text()) {
        m_useLocal->setChecked(true);
    } else {
        m_location->setText(m_local.configPath);
        m_locate->setChecked(true);
    }

    // textEdited fires only for the user's typing, not for setText, so typing into the box selects
    // its option while the constructor's own fill does not.
    connect(m_location, &QLineEdit::textEdited, this, [this] { m_locate->setChecked(true); });
    connect(browseButton, &QPushButton::clicked, this, &ConfigFileDialog::browse);
    connect(saveButton, &QPushButton::clicked, this, &ConfigFileDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &ConfigFileDialog::cancel);
}

void ConfigFileDialog::browse()
{
    // The picker starts where the current file lies: configPath /srv/cfg/config.xml starts it in
    // /srv/cfg, and an empty configPath starts it in appRoot.
    const QString directory
        = m_local.configPath.isEmpty() ? m_local.appRoot : QFileInfo(m_local.configPath).absolutePath();
    const QString chosen = m_pickFile(this, directory);
    // A cancelled picker, or a name that is not an existing file, leaves the box and the options
    // as they were.
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    // cleanPath turns separators into '/' and folds '.' and '..'; save's name check splits on '/'.
    m_location->setText(QDir::cleanPath(chosen));
    m_locate->setChecked(true);
}

void ConfigFileDialog::save()
{
    const QString localFile = m_localPath->text();
    QString newPath;
    QString error;
    // Every error branch leaves newPath empty, so the no-change test below cannot fire for an
    // invalid entry, which always reaches the error message.
    if (m_locate->isChecked()) {
        const QString typed = m_location->text().trimmed();
        if (typed.isEmpty()) {
            error = u"Location of application configuration file was not specified."_s;
        } else if (QDir::cleanPath(typed) == localFile) {
            m_useLocal->setChecked(true);
            newPath = localFile;
        } else if (typed.section(u'/', -1) != ConfigFileName) {
            error = u"Application configuration file must be named 'config.xml'."_s;
        } else if (!QFileInfo(typed).isFile()) {
            error = u"Specified configuration file can not be located."_s;
        } else {
            // A relative path is kept as the file it names now, wherever the program starts next.
            newPath = QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
            // A relative entry can resolve to the local file: typing config.xml while the working
            // folder is /opt/app gives /opt/app/config.xml, and the first option is selected.
            if (newPath == localFile)
                m_useLocal->setChecked(true);
        }
    } else {
        newPath = localFile;
    }

    // Choosing the file already in use writes nothing and leaves the dialog open.
    if (!newPath.isEmpty() && newPath == m_local.configPath) {
        m_messenger.inform(
            AppInfo::AppTitle, u"No changes were made to the location of application configuration file."_s);
        return;
    }
    if (!error.isEmpty()) {
        m_messenger.critical(AppInfo::AppTitle, u"Configuration file can not be saved:\n"_s + error);
        return;
    }
    if (!m_messenger.askYesNo(AppInfo::AppTitle,
            u"This operation will change the application configuration file. Are you very sure to continue this operation?"_s))
        return;
    // Reached only after the user confirms. A failed write returns with configPath unchanged, so a
    // second Save still compares against the old path.
    if (!writeLocalConfig(newPath)) {
        // At start-up a local configuration that cannot be read ends the program; anything else
        // leaves the dialog open, and the running program keeps the settings it has.
        if (m_fatal)
            QDialog::reject();
        return;
    }
    m_messenger.inform(AppInfo::AppTitle,
        u"The new"_s + AppInfo::AppTitle + u" configuration file was saved successfully.\n"_s
            + (m_mode == Mode::Startup
                    ? u"This file will be loaded and used to determine database configuration and other application configurations."_s
                    : u"The new configuration file will not be loaded unless you restart the application or reload configurations."_s));
    accept();
}

bool ConfigFileDialog::writeLocalConfig(const QString& newPath)
{
    const QString path = m_local.localConfigPath;
    if (!QFile::exists(path)) {
        const QString advice
            = u"Please make sure that the local configuration file exists in the root path("_s
            + m_local.appRoot + u") of the application."_s;
        m_messenger.critical(
            u"Fatal Error: cannot continue"_s, path + u" file can not be found.\n"_s + advice);
        m_log.LogEntry(u"Fatal Error: "_s + path + u" file can not be found. "_s + advice);
        // A missing local file is fatal only at start-up; from the menu the message is all, and
        // the dialog stays open.
        m_fatal = m_mode == Mode::Startup;
        return false;
    }
    const ConfigWrite written = SettingsFiles::saveConfigFilePath(path, newPath);
    if (written.status == ConfigWrite::Failed) {
        m_messenger.critical(AppInfo::AppTitle, written.error);
        m_log.LogEntry(QString(written.error).replace(u'\n', u' '));
        // Only a file that cannot be read at all ends a start-up; a failed write is told and left.
        m_fatal = m_mode == Mode::Startup && written.unreadable;
        return false;
    }
    // Updated only after the write, so on failure the in-memory path still matches what the file
    // holds.
    m_local.configPath = newPath;
    return true;
}

void ConfigFileDialog::cancel()
{
    // From the menu, Cancel just closes. At start-up it means exiting the program, so it is asked
    // first, and No keeps the dialog open.
    if (m_mode == Mode::Menu) {
        // The base reject is called by name: the override below routes back into cancel, so an
        // unqualified call would loop.
        QDialog::reject();
        return;
    }
    if (!m_messenger.askYesNo(AppInfo::AppTitle, u"Are you sure you want to exit the application?"_s))
        return;
    m_log.LogEntry(u"Exiting"_s + AppInfo::AppTitle + u"..."_s);
    QDialog::reject();
}

void ConfigFileDialog::reject()
{
    // Escape and the window's close button are the Cancel button.
    cancel();
}
