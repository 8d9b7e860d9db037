#pragma once

#include "ui/common/FieldTexts.h"

#include "data/RecordVersion.h"
#include "ui/common/LoadedTexts.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;

// frmLicPwdEdit: changes one License Password and its hint. Accepted when the change was saved.
class PasswordEditor : public QDialog {
    Q_OBJECT

public:
    explicit PasswordEditor(AppContext& context, QWidget* parent = nullptr);

    void setPasswordId(qint32 id) { m_passwordId = id; }
    qint32 passwordId() const { return m_passwordId; }
    // Reads the password into the boxes: 1 when loaded, 0 (after telling why) when it is missing.
    int load();

    // The hint, or the hint, ": " and the password when the display option is 1, after one blank.
    static QString entryText(AppContext& context, const QString& password, const QString& hint);
    // Sets the caption that tells how entries read, appends one entry per password (the id as
    // item data) and selects the one with the given id (-1 selects none). Does not empty the combo box.
    static void fillPasswordCombo(AppContext& context, QComboBox* combo, QLabel* caption, qint32 selectId);
    // The rule a License Password must meet; an empty text when it does.
    static QString passwordRule(const QString& password);

public slots:
    void reject() override;

private:
    void track(QLineEdit* box, QString& lastKnown, const QString& text);
    void save();

    AppContext& m_context;
    qint32 m_passwordId = 0;
    bool m_changed = false;
    bool m_loading = false;
    FieldTexts::Texts m_shownTexts; // as loaded, for the history (which never keeps the password)
    LoadedTexts m_loadedTexts; // as loaded: a save writes only what changed
    RecordVersion m_recordVersion; // the password as read, so that a save never overwrites another desk's
    QString m_lastPassword;
    QString m_lastHint;
    QLineEdit* m_password;
    QLineEdit* m_hint;
};
