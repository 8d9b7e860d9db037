#pragma once

#include "DocumentWindow.h"
#include "config/RecentOptions.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class AppContext;
class DataConfigView;
class LicenseFramesView;
class LicenseKeysView;
class LogCommands;
class NavigationPanel;
class OrdersView;
class QLabel;
class QStackedWidget;
class QUrl;
class RecordListPanel;
class StatusUndo;

// frmMain: the navigation panel, the four view panels, the menus and the status bar. It chooses
// the first view, switches views, remembers the views' choices between starts and runs the exit
// sequence; each view does its own work.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum WindowCode { LicenseKeysCode = 0, OrdersCode = 1, LicenseFramesCode = 2, DataConfigurationCode = 3 };
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens files and web pages; the desktop's default application unless a test replaces it.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    void InitialiseMainWindow();
    void ShowView(int code);
    void FocusCurrentView();
    // Writes the remembered view choices and closes the database connection.
    void SavePreferences();
    // Asks, saves, logs and ends the program; false when the user stays.
    bool exitApplication();
    // The end of the exit sequence without its questions: preferences written, connection closed,
    // the exit logged.
    void leave();

    // Enables or disables what a restricted session may not use; run again after every sign-in.
    void applyRestrictions();
    // The configuration was reloaded: edits of the Database Configuration view are dropped.
    void configurationReloaded();
    // Reads again the names the filters offer (after a reload, or another desk's changes).
    void refreshNames();
    // After a reload: every list emptied, the one shown searched again.
    void listAfresh();
    void openOptions();
    void openConfigFileDialog();

    int currentWindowCode() const { return m_windowCode; }
    DataConfigView* dataConfigView() const { return m_dataConfiguration; }
    QString statusText() const;
    // The totals of the list shown, beside the count.
    QString totalsText() const;
    // The status bar's user panel: the signed-in user, and whether the session is restricted.
    QString userStatusText() const;
    LicenseKeysView* licenseKeysView() const { return m_licenseKeys; }
    OrdersView* ordersView() const { return m_orders; }
    LicenseFramesView* licenseFramesView() const { return m_licenseFrames; }

    // Forgets the last status change, so that it can no longer be undone; for a configuration
    // reload and a sign-out.
    void clearUndo();

signals:
    // The program is to end: the window was closed or the exit sequence ran.
    void finished();
    // The administrator confirmed a reload: the configuration is to be read again and the user
    // signed in again.
    void reloadRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanels();
    void createMenus();
    // The keyboard shortcuts of the menu entries.
    void addShortcuts();
    void showListView(int code);
    void showLicenseKeys();
    void showOrders();
    void showLicenseFrames();
    void showDataConfiguration();
    void openUserManager();
    // Opens a file with the desktop's program for it; what names it in the failure messages.
    void openDocument(const QString& path, const QString& missingMessage, const QString& what);
    // The guide, licence or log in a window of the program; false, said, when it cannot be read.
    bool showDocument(DocumentWindow::Kind kind, const QString& path, const QString& what);
    void openWebPage(const QString& address);
    void startSystemInformation();
    void about();
    void undoLastStatusChange();

    AppContext& m_context;
    std::unique_ptr<LogCommands> m_logCommands;
    UrlOpener m_openUrl;
    NavigationPanel* m_navigation = nullptr;
    QStackedWidget* m_panels = nullptr;
    LicenseKeysView* m_licenseKeys = nullptr;
    OrdersView* m_orders = nullptr;
    LicenseFramesView* m_licenseFrames = nullptr;
    DataConfigView* m_dataConfiguration = nullptr;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_userPanel = nullptr;
    QLabel* m_totalsPanel = nullptr;
    StatusUndo* m_statusUndo = nullptr;
    RecentOptions m_recent;
    QList<RecordListPanel*> m_listViews; // by window code
    int m_windowCode = LicenseKeysCode;
    QString m_configInUse; // the config.xml read at start-up or at the last reload
    bool m_finished = false;
};
