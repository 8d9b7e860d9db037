#pragma once

#include <QDialog>

class AppContext;
class QCheckBox;
class QLineEdit;
class QPushButton;

// frmLogin: signs a user in at start-up (normal mode), or asks for the License Administrator's
// password again before the user manager opens (administrator check). Accepted on success.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Normal, AdministratorCheck };

    LoginDialog(AppContext& context, Mode mode, QWidget* parent = nullptr);

    // Offers a remembered user name: ticks the save box and fills the name.
    void offerSavedUserName(const QString& userName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void login();

    AppContext& m_context;
    Mode m_mode;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QCheckBox* m_saveUserName;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
