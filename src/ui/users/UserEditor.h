#pragma once

#include "ui/common/FieldTexts.h"

#include "data/RecordVersion.h"
#include "ui/common/LoadedTexts.h"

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
    // The user as the database holds it now; false (with a message) when it cannot be read or is gone.
    bool loadUser(qint32 key);

public slots:
    void reject() override;

private:
    void save();
    bool adding() const { return m_form == Form::Add || m_form == Form::AddAdministrator; }

    AppContext& m_context;
    Form m_form;
    qint32 m_key = 0;
    RecordVersion m_recordVersion; // the user as read, so that a save never overwrites another desk's
    bool m_edited = false;
    FieldTexts::Texts m_shownTexts; // the fields as read, for the history
    LoadedTexts m_loadedTexts; // the names as read: a save writes only those changed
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
