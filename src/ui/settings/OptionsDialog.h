#pragma once

#include <QDialog>
#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// frmOptions: the License Password display choice (config.xml), the start-up view
// (config-local.xml) and the history of changes (the database), with the ways to the user manager
// and the Database Configuration view.
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionsDialog(AppContext& context, QWidget* parent = nullptr);

    // What "Launch Tessaly Desktop User Manager" opens over the dialog; the users' windows belong
    // to another feature, so the main window hands it down.
    using UserManagerOpener = std::function<void(QWidget* parent)>;
    void setUserManagerOpener(UserManagerOpener opener) { m_openUserManager = std::move(opener); }

    // Sets the controls from the loaded options and clears the changed flag.
    void FillOptions();
    // Writes what differs from the files; false when a file could not be read or written.
    bool SaveOptions();
    bool changed() const { return m_changed; }
    // Whether the dialog was left for the Database Configuration view.
    bool dataConfigurationRequested() const { return m_toDataConfiguration; }

    void saveAndClose();
    void closeAsking();
    void discard();
    void goToDataConfiguration();
    void openUserManager();

    void reject() override;

private:
    // Turns the history on (after asking) or off when the box says otherwise than the database;
    // false when it could not be. saved is set when it changed.
    bool saveHistory(bool* saved);

    AppContext& m_context;
    UserManagerOpener m_openUserManager;
    bool m_changed = false;
    bool m_toDataConfiguration = false;
    QRadioButton* m_startLast;
    QRadioButton* m_startAlways;
    QComboBox* m_startList;
    QRadioButton* m_showPassword;
    QRadioButton* m_showHint;
    QCheckBox* m_keepHistory;
    QPushButton* m_userManager;
    QPushButton* m_dataConfiguration;
};
