/*
 * Builds the main window: a navigation column beside a stack of panels, with three record lists
 * and the database configuration view, whose stack index is the window code; it also builds the
 * menus, the shortcuts and a three-part status bar. The constructor wires the panels, then the
 * menus, then the session restrictions. It restores filters, geometry and the starting view only
 * after that, while the lists are told they are restoring choices. Every view change passes
 * through ShowView, which keeps m_windowCode and the navigation highlight. Documents open in
 * DocumentWindow children or through m_openUrl. Exit and closing through the window frame both
 * save preferences once, guarded by m_finished, and emit finished.
 */
#include "MainWindow.h"

#include "NavigationPanel.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/SupportInfo.h"
#include "ui/common/ColumnLayout.h"
#include "ui/common/HistoryButton.h"
#include "ui/common/StatusUndo.h"
#include "ui/common/WindowPlacement.h"
#include "ui/history/HistoryDialog.h"
#include "ui/licenseframes/LicenseFrameViewDialog.h"
#include "ui/licenseframes/LicenseFramesView.h"
#include "ui/licensekeys/LicenseKeysView.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/LogCommands.h"
#include "ui/orders/OrdersView.h"
#include "ui/settings/ConfigFileDialog.h"
#include "ui/settings/DataConfigView.h"
#include "ui/settings/OptionsDialog.h"
#include "ui/users/LoginDialog.h"
#include "ui/users/UserManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(AppInfo::AppTitle);
    // The log is shown in a window of the program rather than handed to the desktop, so ViewLog's
    // opener goes to showDocument.
    m_logCommands = std::make_unique<LogCommands>(context, [this](const QString& path) {
        showDocument(DocumentWindow::Kind::Log, path, u"The log file"_s);
        return true; // a file that cannot be read has been said
    });
    buildPanels();
    createMenus();
    // applyRestrictions and addShortcuts find actions by object name, so they must run after
    // createMenus has made every entry.
    applyRestrictions();

    // Each list counts as restoring choices only while InitialiseMainWindow refills its filters
    // and reselects them from the stored options.
    for (RecordListPanel* view : std::as_const(m_listViews))
        view->setRestoringChoices(true);
    // At start-up the file in use and the file named are the same; openConfigFileDialog later
    // compares the desk's path with m_configInUse to tell them apart.
    m_configInUse = m_context.local.configPath;
    m_dataConfiguration->showConfigurationFiles(m_configInUse, m_configInUse);
    InitialiseMainWindow();
    for (RecordListPanel* view : std::as_const(m_listViews))
        view->setRestoringChoices(false);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildPanels()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 0, 4, 0);
    auto* line = new QFrame(central);
    line->setObjectName(u"LineTop"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);

    m_navigation = new NavigationPanel(central);
    m_panels = new QStackedWidget(central);
    m_licenseKeys = new LicenseKeysView(m_context, m_panels);
    m_orders = new OrdersView(m_context, m_panels);
    m_licenseFrames = new LicenseFramesView(m_context, m_panels);
    m_statusUndo = new StatusUndo(this);
    m_licenseKeys->setStatusUndo(m_statusUndo);
    // Frame details open in a dialog over whatever parent the key list passes.
    m_licenseKeys->setFrameDetailsOpener([this](qint32 frameId, QWidget* parent) {
        LicenseFrameViewDialog::showFrameDetails(m_context, frameId, parent);
    });
    m_orders->setStatusUndo(m_statusUndo);
    // The "History..." buttons of the record windows opened over this one show the record's history.
    HistoryButton::provide(this, [this](const QString& table, const QString& record, QWidget* parent) {
        // A blank record key means the record has never been saved. A table "Order" with an empty
        // key gives "This order has not been saved yet, so it has no history." instead of an empty
        // history window.
        if (record.trimmed().isEmpty())
            m_context.messenger.inform(AppInfo::AppTitle,
                u"This %1 has not been saved yet, so it has no history."_s.arg(table.toLower()));
        else
            HistoryDialog::showRecord(m_context, table, record, parent);
    });
    // In the order of their window codes.
    m_listViews = { m_licenseKeys, m_orders, m_licenseFrames };
    // The configuration view is not in m_listViews, so the loops over list views skip it. Its
    // reloadRequested is passed on as this window's own signal.
    m_dataConfiguration = new DataConfigView(m_context, m_panels);
    connect(m_dataConfiguration, &DataConfigView::reloadRequested, this, &MainWindow::reloadRequested);
    // The panels' order is the window code.
    m_panels->addWidget(m_licenseKeys);
    m_panels->addWidget(m_orders);
    m_panels->addWidget(m_licenseFrames);
    m_panels->addWidget(m_dataConfiguration);

    auto* row = new QHBoxLayout;
    row->addWidget(m_navigation);
    row->addWidget(m_panels, 1);
    outer->addLayout(row, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(u"StatusBarMain"_s);
    m_statusPanel = new QLabel(statusBar());
    m_statusPanel->setObjectName(u"StatusBarMainPanel1"_s);
    statusBar()->addWidget(m_statusPanel, 1);
    m_totalsPanel = new QLabel(statusBar());
    m_totalsPanel->setObjectName(u"StatusBarMainTotals"_s);
    m_totalsPanel->setContentsMargins(0, 0, 16, 0); // apart from the user panel
    statusBar()->addWidget(m_totalsPanel);
    m_userPanel = new QLabel(statusBar());
    m_userPanel->setObjectName(u"StatusBarMainPanel2"_s);
    statusBar()->addPermanentWidget(m_userPanel);
    // All three lists write to the same two labels. ShowView resets the totals from the panel
    // shown each time the view changes.
    const auto statusLine = [this](const QString& text) { m_statusPanel->setText(text); };
    const auto totalsLine = [this](const QString& text) { m_totalsPanel->setText(text); };
    for (RecordListPanel* view : std::as_const(m_listViews)) {
        view->setStatusLine(statusLine);
        view->setTotalsLine(totalsLine);
    }

    connect(m_navigation->button(NavigationPanel::LicenseKeys), &QPushButton::clicked, this,
        &MainWindow::showLicenseKeys);
    connect(
        m_navigation->button(NavigationPanel::Orders), &QPushButton::clicked, this, &MainWindow::showOrders);
    connect(m_navigation->button(NavigationPanel::LicenseFrames), &QPushButton::clicked, this,
        &MainWindow::showLicenseFrames);
    connect(m_navigation->button(NavigationPanel::DataConfiguration), &QPushButton::clicked, this,
        &MainWindow::showDataConfiguration);
    connect(m_navigation->exitButton(), &QPushButton::clicked, this, &MainWindow::exitApplication);
    connect(m_navigation->button(NavigationPanel::Options), &QPushButton::clicked, this,
        &MainWindow::openOptions);
}

// The object name is how addShortcuts and applyRestrictions find the action later.
static QAction* entry(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

static QMenu* menu(QMenuBar* bar, const QString& name, const QString& caption)
{
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    // A greyed-out entry says why in its tool tip.
    m->setToolTipsVisible(true);
    return m;
}

void MainWindow::createMenus()
{
    QMenu* file = menu(menuBar(), u"mnuFile"_s, u"&File"_s);
    connect(entry(file, u"mnuUserManager"_s, u"&User Manager"_s), &QAction::triggered, this,
        &MainWindow::openUserManager);
    // Export and Print act on the panel shown; on the configuration view the cast gives null and
    // nothing happens.
    connect(entry(file, u"mnuExportList"_s, u"&Export List..."_s), &QAction::triggered, this, [this] {
        if (auto* panel = qobject_cast<RecordListPanel*>(m_panels->currentWidget()))
            panel->exportList();
    });
    connect(entry(file, u"mnuPrintList"_s, u"&Print List..."_s), &QAction::triggered, this, [this] {
        if (auto* panel = qobject_cast<RecordListPanel*>(m_panels->currentWidget()))
            panel->printList();
    });
    file->addSeparator()->setObjectName(u"mnuFileLine1"_s);
    connect(entry(file, u"mnuLocateConfigXML"_s, u"Specify &Configuration File"_s), &QAction::triggered, this,
        &MainWindow::openConfigFileDialog);
    connect(entry(file, u"mnuReloadConfig"_s, u"Reload Configuration"_s), &QAction::triggered, this,
        [this] { m_dataConfiguration->reloadConfiguration(); });
    file->addSeparator()->setObjectName(u"mnuFileLine2"_s);
    connect(entry(file, u"mnuViewLog"_s, u"View Log File"_s), &QAction::triggered, this,
        [this] { m_logCommands->ViewLog(); });
    connect(entry(file, u"mnuDeleteLog"_s, u"Delete Log File"_s), &QAction::triggered, this,
        [this] { m_logCommands->DeleteLog(); });
    file->addSeparator()->setObjectName(u"mnuFileLine3"_s);
    connect(entry(file, u"mnuExit"_s, u"E&xit"_s), &QAction::triggered, this, &MainWindow::exitApplication);

    QMenu* edit = menu(menuBar(), u"mnuEdit"_s, u"&Edit"_s);
    // The entry is disabled until StatusUndo's availabilityChanged enables it.
    QAction* undo = entry(edit, u"mnuUndoStatusChange"_s, u"&Undo Last Status Change"_s);
    undo->setEnabled(false);
    connect(m_statusUndo, &StatusUndo::availabilityChanged, undo, &QAction::setEnabled);
    connect(undo, &QAction::triggered, this, &MainWindow::undoLastStatusChange);

    QMenu* view = menu(menuBar(), u"munView"_s, u"&View"_s);
    connect(entry(view, u"mnuVLicense"_s, u"License Keys"_s), &QAction::triggered, this,
        &MainWindow::showLicenseKeys);
    connect(entry(view, u"mnuVOrders"_s, u"Orders"_s), &QAction::triggered, this, &MainWindow::showOrders);
    connect(entry(view, u"mnuVLicFrame"_s, u"License Frames"_s), &QAction::triggered, this,
        &MainWindow::showLicenseFrames);
    connect(entry(view, u"mnuVDataConfig"_s, u"Database Configuration"_s), &QAction::triggered, this,
        &MainWindow::showDataConfiguration);
    connect(entry(view, u"mnuVOptions"_s, u"Options"_s), &QAction::triggered, this, &MainWindow::openOptions);
    // The whole history in a window of its own, beside the views; one at a time.
    connect(entry(view, u"mnuVHistory"_s, u"History"_s), &QAction::triggered, this, [this] {
        // The dialog is looked up by the name frmHistory among direct children. A closed one
        // deletes itself, so the next trigger builds a new one, while one still open is brought to
        // the front.
        auto* history = findChild<HistoryDialog*>(u"frmHistory"_s, Qt::FindDirectChildrenOnly);
        if (!history) {
            history = new HistoryDialog(m_context, {}, this);
            history->setAttribute(Qt::WA_DeleteOnClose);
        }
        history->show();
        history->raise();
        history->activateWindow();
    });

    QMenu* options = menu(menuBar(), u"mnuOptionsTop"_s, u"&Options"_s);
    connect(entry(options, u"mnuOptions"_s, u"&Options/Settings"_s), &QAction::triggered, this,
        &MainWindow::openOptions);
    connect(
        entry(options, u"mnuDataConfig"_s, u"&Database Configuration"_s), &QAction::triggered, this, [this] {
            // This switches only when another view is shown. showDataConfiguration itself refuses
            // in a restricted session.
            if (m_windowCode != DataConfigurationCode)
                showDataConfiguration();
        });

    QMenu* license = menu(menuBar(), u"mnuLicense"_s, u"&License"_s);
    connect(entry(license, u"mnuLicenseAgreement"_s, u"Read License Agreement"_s), &QAction::triggered, this,
        [this] {
            // The .txt ending makes openDocument show the licence as the License kind of
            // DocumentWindow.
            openDocument(m_context.folders.documents + u"/License.txt"_s,
                u"The text file containing license agreement could not be located."_s,
                u"The license agreement"_s);
        });

    QMenu* help = menu(menuBar(), u"mnuHelp"_s, u"&Help"_s);
    // The guide in HTML serves as the help file; a PDF guide, where one is installed, comes first.
    const QString htmlGuide = m_context.folders.documents + u"/Documentation/Tessaly Guide.html"_s;
    connect(entry(help, u"mnuHelpContents"_s, u"&Contents and Index"_s), &QAction::triggered, this,
        [this, htmlGuide] {
            openDocument(
                htmlGuide, u"The help file "_s + htmlGuide + u" could not be found."_s, u"The help file"_s);
        });
    connect(entry(help, u"mnuHTsyTessalyGuide"_s, u"Tessaly Guide"_s), &QAction::triggered, this,
        [this, htmlGuide] {
            const QString pdfGuide = m_context.folders.documents + u"/Documentation/Tessaly Guide.pdf"_s;
            // With both files present the PDF opens, and with only the HTML guide present the HTML
            // opens. With neither present, the PDF path is chosen, so the not-found message names
            // the PDF.
            const QString guide = QFile::exists(pdfGuide) || !QFile::exists(htmlGuide) ? pdfGuide : htmlGuide;
            openDocument(guide,
                u"Tessaly Guide could not be opened successfully. The guide was not found in the expected path ("_s
                    + guide + u")."_s,
                u"Tessaly Guide"_s);
        });
    help->addSeparator()->setObjectName(u"mnuHLine1"_s);
    connect(entry(help, u"mnuSysInfo"_s, u"&System Information"_s), &QAction::triggered, this,
        &MainWindow::startSystemInformation);
    help->addSeparator()->setObjectName(u"mnuHLine2"_s);
    connect(entry(help, u"mnuSupport"_s, u"&Product Support"_s), &QAction::triggered, this,
        [this] { openWebPage(m_context.company.appSupportUrl); });
    connect(entry(help, u"mnuTsyLOnWeb"_s, u"&Tessaly on the Web"_s), &QAction::triggered, this,
        [this] { openWebPage(m_context.company.appUrl); });
    connect(entry(help, u"mnuWeb"_s, u"Velmont on the &Web"_s), &QAction::triggered, this,
        [this] { openWebPage(m_context.company.homeUrl); });
    help->addSeparator()->setObjectName(u"mnuHLine3"_s);
    connect(entry(help, u"mnuAbout"_s, u"About Tessaly Desktop..."_s), &QAction::triggered, this,
        &MainWindow::about);
    // Shortcuts go on last, because addShortcuts finds the entries by their names.
    addShortcuts();
}

void MainWindow::addShortcuts()
{
    // Shown in the menus beside their entries. Ctrl+Z in a text box stays the box's own undo.
    const std::pair<const char16_t*, QKeySequence> keys[] = {
        { u"mnuExportList", QKeySequence(u"Ctrl+E"_s) },
        { u"mnuPrintList", QKeySequence::Print },
        { u"mnuExit", QKeySequence::Quit },
        { u"mnuUndoStatusChange", QKeySequence::Undo },
        { u"mnuVLicense", QKeySequence(u"Ctrl+1"_s) },
        { u"mnuVOrders", QKeySequence(u"Ctrl+2"_s) },
        { u"mnuVLicFrame", QKeySequence(u"Ctrl+3"_s) },
        { u"mnuVDataConfig", QKeySequence(u"Ctrl+4"_s) },
        { u"mnuHelpContents", QKeySequence::HelpContents },
    };
    // A name with no action is skipped. The standard sequences (Print, Quit, Undo, HelpContents)
    // take the platform's own keys.
    for (const auto& [name, sequence] : keys) {
        if (QAction* action = findChild<QAction*>(QString::fromUtf16(name)))
            action->setShortcut(sequence);
    }
}

void MainWindow::applyRestrictions()
{
    const bool restricted = m_context.restricted;
    // What changes which database or configuration the desk uses, or who may use it, is the
    // administrator's: a restricted session sees why it is greyed out.
    const QString why = restricted
        ? u"Not in a restricted session: only the License Administrator may change this."_s
        : QString();
    // In a restricted session each of these actions is disabled with the reason as its tool tip.
    // Otherwise its tool tip is its caption without the mnemonic ampersand, so "&User Manager"
    // becomes "User Manager".
    for (const QString& name : { u"mnuUserManager"_s, u"mnuVDataConfig"_s, u"mnuDataConfig"_s,
             u"mnuReloadConfig"_s, u"mnuLocateConfigXML"_s }) {
        if (QAction* action = findChild<QAction*>(name)) {
            action->setEnabled(!restricted);
            action->setToolTip(restricted ? why : action->text().remove(u'&'));
        }
    }
    m_navigation->button(NavigationPanel::DataConfiguration)->setEnabled(!restricted);
    // The Save button is found by name inside the configuration view; if none is found, nothing
    // changes.
    if (auto* save = m_dataConfiguration->findChild<QPushButton*>(u"cmdDataConfigSave"_s))
        save->setEnabled(!restricted);
    m_licenseFrames->applyRestrictions(restricted);
    // Who works here, and whether the administrative commands are withheld.
    m_userPanel->setText(u"Signed in as "_s + m_context.currentUserName
        + (restricted ? u" (restricted session)"_s : QString()));
    // A restricted user who signs in after a reload does not stay on the Database Configuration view.
    if (restricted && m_windowCode == DataConfigurationCode)
        showLicenseKeys();
}

void MainWindow::refreshNames()
{
    // Statuses, frames and the like as the database (maybe another one now) names them, each filter
    // keeping the entry it showed where that is still there.
    for (RecordListPanel* view : std::as_const(m_listViews)) {
        // Only boxes whose current item carries data are remembered. After refilling, each box
        // goes back to the entry with the same data, or to the first entry when findData finds
        // none and returns -1.
        QHash<QComboBox*, QVariant> chosen;
        for (QComboBox* box : view->findChildren<QComboBox*>()) {
            if (box->currentData().isValid())
                chosen.insert(box, box->currentData());
        }
        view->fillFilterLists();
        for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
            const int position = it.key()->findData(it.value());
            it.key()->setCurrentIndex(position >= 0 ? position : 0);
        }
    }
}

void MainWindow::listAfresh()
{
    // The rows came from the database read before: the view shown lists its records again, the
    // others wait for their Search.
    for (RecordListPanel* view : std::as_const(m_listViews))
        view->forgetRows();
    // On the configuration view the cast fails and no list searches.
    if (auto* view = qobject_cast<RecordListPanel*>(m_panels->currentWidget()))
        view->Search();
}

void MainWindow::configurationReloaded()
{
    // After a reload the file read is the file in use, so the view shows the same file as both
    // named and in use.
    m_configInUse = m_context.local.configPath;
    m_dataConfiguration->showConfigurationFiles(m_configInUse, m_configInUse);
    // Statuses remembered under the old configuration may name other tables now.
    clearUndo();
    // The tree is dropped and reloaded at once only when its view is shown in an unrestricted
    // session; otherwise showDataConfiguration loads it when the view is next shown.
    m_dataConfiguration->forgetTree();
    if (m_windowCode == DataConfigurationCode && !m_context.restricted)
        m_dataConfiguration->LoadDataConfigTree();
}

void MainWindow::openOptions()
{
    FocusCurrentView();
    // Options stays highlighted while its dialog is open; afterwards the highlight returns to the
    // current view's entry.
    m_navigation->highlight(NavigationPanel::Options);
    bool toDataConfiguration = false;
    {
        OptionsDialog dialog(m_context, this);
        // The options dialog opens the User Manager through this callback, over whatever parent it
        // passes.
        dialog.setUserManagerOpener([this](QWidget* parent) {
            UserManager manager(m_context, parent);
            manager.exec();
        });
        dialog.FillOptions();
        dialog.exec();
        // The request is read before the dialog goes out of scope, and the view changes only after
        // the dialog is gone.
        toDataConfiguration = dialog.dataConfigurationRequested();
    }
    m_navigation->highlight(NavigationPanel::Entry(m_windowCode));
    if (toDataConfiguration)
        showDataConfiguration();
}

void MainWindow::openConfigFileDialog()
{
    // The menu entry is already disabled when restricted; this also stops any other caller.
    if (m_context.restricted)
        return;
    // before is the file the desk named before the dialog; m_configInUse is the file the running
    // program read.
    const QString before = m_context.local.configPath;
    ConfigFileDialog dialog(
        m_context.messenger, m_context.log, m_context.local, ConfigFileDialog::Mode::Menu, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The Database Configuration view shows the file named now, and says which one is in use.
    m_dataConfiguration->configurationFileMoved();
    m_dataConfiguration->showConfigurationFiles(m_configInUse, m_context.local.configPath);
    if (m_windowCode == DataConfigurationCode && !m_dataConfiguration->treeLoaded())
        m_dataConfiguration->LoadDataConfigTree();
    // With A in use and named, choosing B asks whether to reload. Choosing A again matches before,
    // so nothing is asked. With B named earlier, going back to A matches the file in use, so again
    // nothing is asked.
    if (m_context.local.configPath == before || m_context.local.configPath == m_configInUse)
        return;
    // The lists go on reading the database of the file in use until the configuration is read again.
    if (m_context.messenger.askYesNo(AppInfo::AppTitle,
            u"The desk now names the configuration file %1.\nThe program goes on with the database of %2 "
            u"until "
            "the configuration is read again.\n\nReload now? You will sign in again."_s.arg(
                QDir::toNativeSeparators(m_context.local.configPath),
                QDir::toNativeSeparators(m_configInUse))))
        emit reloadRequested();
}

void MainWindow::InitialiseMainWindow()
{
    // The remembered choices are read with the context's default date range passed in.
    m_recent
        = RecentOptions::read(m_context.preferences, m_context.defaultStartDate, m_context.defaultEndDate);
    // The filter lists come from the database first, so that the remembered positions select in them.
    for (RecordListPanel* view : std::as_const(m_listViews)) {
        view->fillFilterLists();
        // A list counts as already searched when restoreChoices returns true.
        view->setSearchedOnce(view->restoreChoices(m_recent));
        ColumnLayout::restore(view->list(), m_context.preferences);
    }

    // The geometry is stored as Base64 text under the Layout key's "Main Window" value; an empty
    // value or one that fails to restore falls back to a default size.
    const QByteArray geometry = QByteArray::fromBase64(
        m_context.preferences.GetValue(AppInfo::MainKey + u"/Layout"_s, u"Main Window"_s, QString())
            .toLatin1());
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // The default is 95% of the width and 85% of the height of the primary screen's
            // available area, so 1920×1040 gives 1824×884.
            resize(available.width() * 95 / 100, available.height() * 85 / 100);
        }
    } else {
        // Remembered on a larger screen, or on one no longer there: whole on the screen it opens on.
        WindowPlacement::fitToScreen(this);
    }

    // A startLastWindow of 1 reopens the view last left, as stored by SavePreferences; any other
    // value uses startWindowId.
    const int code
        = m_context.local.startLastWindow == 1 ? m_recent.lastWindow : m_context.local.startWindowId;
    // The configuration code in a restricted session, or any code outside Orders to License
    // Frames, shows License Keys instead.
    if (code == DataConfigurationCode && !m_context.restricted)
        showDataConfiguration();
    else
        showListView(code >= OrdersCode && code <= LicenseFramesCode ? code : LicenseKeysCode);
}

void MainWindow::ShowView(int code)
{
    // Any code outside the stack's range shows License Keys.
    if (code < LicenseKeysCode || code > DataConfigurationCode)
        code = LicenseKeysCode;
    // A list still filling is completed (or stopped) before another view shows.
    if (auto* panel = qobject_cast<RecordListPanel*>(m_panels->currentWidget()))
        panel->waitForFill();
    m_statusPanel->clear();
    // The stack index is the window code because of the order in which buildPanels added the
    // panels.
    m_panels->setCurrentIndex(code);
    // The totals belong to the list shown.
    const auto* shown = qobject_cast<RecordListPanel*>(m_panels->currentWidget());
    // The configuration view has no totals, so the totals label goes blank there.
    m_totalsPanel->setText(shown ? shown->totalsText() : QString());
    m_windowCode = code;
    m_navigation->highlight(NavigationPanel::Entry(code));
    FocusCurrentView();
}

void MainWindow::FocusCurrentView()
{
    if (m_windowCode == DataConfigurationCode) {
        // In a restricted session the configuration tree is not focused.
        if (!m_context.restricted)
            m_dataConfiguration->tree()->setFocus();
        return;
    }
    // QList::value returns the key list for a code with no list view, so something always gets
    // focus.
    m_listViews.value(m_windowCode, m_licenseKeys)->firstControl()->setFocus();
}

void MainWindow::showListView(int code)
{
    ShowView(code);
    m_listViews.value(code, m_licenseKeys)->searchOnFirstShowing();
}

void MainWindow::showLicenseKeys()
{
    showListView(LicenseKeysCode);
}

void MainWindow::showOrders()
{
    showListView(OrdersCode);
}

void MainWindow::showLicenseFrames()
{
    showListView(LicenseFramesCode);
}

void MainWindow::showDataConfiguration()
{
    if (m_context.restricted)
        return;
    // The tree loads on its first showing and again after forgetTree has dropped it.
    if (!m_dataConfiguration->treeLoaded())
        m_dataConfiguration->LoadDataConfigTree();
    ShowView(DataConfigurationCode);
}

QString MainWindow::totalsText() const
{
    return m_totalsPanel->text();
}

QString MainWindow::statusText() const
{
    return m_statusPanel->text();
}

QString MainWindow::userStatusText() const
{
    return m_userPanel->text();
}

void MainWindow::openUserManager()
{
    if (m_context.restricted)
        return;
    // An unrestricted session still passes the administrator check before the User Manager opens;
    // a cancelled check opens nothing.
    LoginDialog check(m_context, LoginDialog::Mode::AdministratorCheck, this);
    if (check.exec() != QDialog::Accepted)
        return;
    UserManager manager(m_context, this);
    manager.exec();
}

void MainWindow::openDocument(const QString& path, const QString& missingMessage, const QString& what)
{
    // Each failure says what failed: a file that is missing, one that cannot be read, or one that
    // no program of this desktop opens.
    const QFileInfo file(path);
    // isFile is false both for a missing path and for a directory, and both give missingMessage.
    if (!file.isFile()) {
        m_context.messenger.critical(AppInfo::AppTitle, missingMessage);
        return;
    }
    // The file is opened and closed only to learn whether it can be read, so the message can give
    // the system's reason.
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly)) {
        m_context.messenger.critical(AppInfo::AppTitle,
            what + u" ("_s + path + u") could not be opened: "_s + readable.errorString() + u'.');
        return;
    }
    readable.close();
    // The guide (in HTML) and the licence open in windows of the program; a PDF guide needs the
    // desktop's program for it.
    if (path.endsWith(u".pdf"_s, Qt::CaseInsensitive)) {
        if (!m_openUrl(QUrl::fromLocalFile(path)))
            m_context.messenger.critical(AppInfo::AppTitle,
                what + u" ("_s + path
                    + u") could not be opened: no program of this desktop is set up to show files of its kind."_s);
        return;
    }
    // .txt files take the License kind and every other file that is not a PDF takes the Guide
    // kind.
    showDocument(path.endsWith(u".txt"_s, Qt::CaseInsensitive) ? DocumentWindow::Kind::License
                                                               : DocumentWindow::Kind::Guide,
        path, what);
}

bool MainWindow::showDocument(DocumentWindow::Kind kind, const QString& path, const QString& what)
{
    // One window of a kind: asked again, it shows the file as it is now.
    DocumentWindow* window = nullptr;
    // A window of this kind showing another file is deleted and replaced; one with the same path
    // is reused and read again by load.
    for (DocumentWindow* open : findChildren<DocumentWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->kind() == kind)
            window = open;
    }
    if (!window || window->path() != path) {
        delete window;
        window = new DocumentWindow(
            kind, path, [this](const QUrl& url) { return m_openUrl(url); }, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    QString error;
    if (!window->load(&error)) {
        m_context.messenger.critical(
            AppInfo::AppTitle, what + u" ("_s + path + u") could not be opened: "_s + error + u'.');
        // A window that cannot load is removed whether it is new or reused; deleteLater frees it
        // once control returns to the event loop.
        window->deleteLater();
        return false;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void MainWindow::openWebPage(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // The opener is called only for a non-blank address that parses in strict mode; any failure
    // gives the one message.
    if (address.trimmed().isEmpty() || !url.isValid() || !m_openUrl(url))
        m_context.messenger.critical(
            AppInfo::AppTitle, u"The web page "_s + address + u" could not be opened."_s);
}

void MainWindow::startSystemInformation()
{
    // Whichever system information program the desktop has.
    for (const QString& program :
        { u"hardinfo"_s, u"gnome-system-monitor"_s, u"ksysguard"_s, u"xfce4-taskmanager"_s }) {
        // The first program that starts ends the search; startDetached returns false when a
        // program cannot be run, for example when it is not installed.
        if (QProcess::startDetached(program, {}))
            return;
    }
    m_context.messenger.critical(
        AppInfo::AppTitle, u"The system information program could not be started."_s);
}

void MainWindow::about()
{
    AboutDialog dialog(
        SupportInfo::text(m_context.folders, m_context.local.configPath, m_context.dataSource.get()), this);
    dialog.exec();
}

void MainWindow::clearUndo()
{
    m_statusUndo->clear();
}

void MainWindow::undoLastStatusChange()
{
    // The rows to rewrite must all be listed before the restored statuses are shown in them.
    m_licenseKeys->waitForFill();
    m_orders->waitForFill();
    // License key rows are updated in place from the restored entries; for orders the whole list
    // is searched again.
    m_statusUndo->undo(m_context, this, [this](StatusKind kind, const QList<StatusUndo::Entry>& restored) {
        // The list shows the restored statuses as the status dialog showed the new ones.
        if (kind == StatusKind::License)
            m_licenseKeys->statusesRestored(restored);
        else
            m_orders->Search();
    });
}

void MainWindow::SavePreferences()
{
    // Each list writes its filter choices into m_recent and its column layout into the
    // preferences.
    for (RecordListPanel* view : std::as_const(m_listViews)) {
        view->storeChoices(m_recent);
        ColumnLayout::store(view->list(), m_context.preferences);
    }
    m_context.preferences.CreateKey(AppInfo::MainKey + u"/Layout"_s);
    m_context.preferences.SetValue(
        AppInfo::MainKey + u"/Layout"_s, u"Main Window"_s, QString::fromLatin1(saveGeometry().toBase64()));
    // The view left is stored as lastWindow, which InitialiseMainWindow reads back when
    // startLastWindow is 1.
    m_recent.lastWindow = qint16(m_windowCode);
    m_recent.write(m_context.preferences);
    // The database connection closes here, so this must run only at the end; leave and closeEvent
    // each call it once, guarded by m_finished.
    if (m_context.dataSource)
        m_context.dataSource->CloseConnection();
}

bool MainWindow::exitApplication()
{
    // With unsaved configuration changes, Yes commits the edit in progress and saves, and a save
    // that does not return 1 cancels the exit. No goes on to the exit question without saving.
    if (m_dataConfiguration->hasUnsavedChanges()
        && m_context.messenger.askYesNo(AppInfo::AppTitle,
            u"Are you sure you want to save the changes made to database configuration?"_s)) {
        m_dataConfiguration->commitOpenEdit();
        if (m_dataConfiguration->SaveDataConfig() != 1)
            return false;
    }
    // Each false return leaves the window open and nothing saved.
    if (!m_context.messenger.askYesNo(AppInfo::AppTitle, u"Are you sure you want to exit the application?"_s))
        return false;
    leave();
    return true;
}

void MainWindow::leave()
{
    // A second call does nothing, so preferences are saved and the exit line logged only once.
    if (m_finished)
        return;
    SavePreferences();
    m_context.log.LogEntry(u"Exiting"_s + AppInfo::AppTitle + u"..."_s);
    // m_finished is set before close(), so the closeEvent that close() raises returns at once and
    // does not save a second time.
    m_finished = true;
    close();
    emit finished();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; nothing here can keep the window open.
    event->accept();
    if (m_finished)
        return;
    // Closing through the window frame asks nothing and writes no exit line.
    SavePreferences();
    m_finished = true;
    emit finished();
}
