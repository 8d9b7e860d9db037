#pragma once

#include <QMainWindow>

class AppContext;
class LogCommands;

// frmMain: the program's main window, shown after sign-in, with its menus and the exit sequence.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Writes the remembered view choices and closes the database connection.
    void SavePreferences();
    // Asks, saves the preferences, logs and ends the program; false when the user stays.
    bool exitApplication();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void openUserManager();
    void applyRestrictions();

    AppContext& m_context;
    std::unique_ptr<LogCommands> m_logCommands;
    bool m_exiting = false;
};
