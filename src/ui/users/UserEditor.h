#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// frmTessalyUser: adds or edits one desktop user; also the first-administrator editor of start-up.
// Accepted when the user was saved.
class UserEditor : public QDialog {
    Q_OBJECT

public:
    enum class Form { Add, Edit, AddAdministrator, UpdateAdministrator };

    UserEditor(AppContext& context, Form form, QWidget* parent = nullptr);

    // The record being edited (edit forms): its key and the names to show.
    void setUser(qint32 key, const QString& userName, const QString& firstName, const QString& lastName);

public slots:
    void reject() override;

private:
    void save();
    bool adding() const { return m_form == Form::Add || m_form == Form::AddAdministrator; }

    AppContext& m_context;
    Form m_form;
    qint32 m_key = 0;
    bool m_edited = false;
    QLabel* m_title;
    QLineEdit* m_userName;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_password;
    QLineEdit* m_verify;
    QLabel* m_passwordBlank;
    QPushButton* m_save;
    QPushButton* m_close;
};
