#pragma once

#include "ui/common/FieldTexts.h"

#include "data/RecordVersion.h"

#include "ui/common/LoadedTexts.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// frmLicFrameEdit: creates a License Frame or views and changes one, with its License Password and
// Parameter Set; from here the sets and passwords are viewed, edited, added and deleted, and the
// frame's products associated.
class LicenseFrameEditor : public QDialog {
    Q_OBJECT

public:
    enum Mode : qint16 { Add = 0, ViewEdit = 1 };

    // softwareOnlyPreference: the "Software Products Only" choice the products dialog keeps.
    LicenseFrameEditor(
        AppContext& context, Mode mode, qint16& softwareOnlyPreference, QWidget* parent = nullptr);

    // Reads the frame into the boxes and fills both lists, selecting its password and Parameter Set.
    // Reads the frame; false (and the user told why) when it cannot be read or is gone.
    bool load(qint32 frameId);
    // The lists of an empty editor, nothing selected.
    void fillCombos();
    void chooseExistingPassword();

    // Set when something was saved through the dialog; the frames list is then searched again.
    bool saved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }
    // The frame being edited; in add mode the frame last saved, or -1.
    qint32 frameId() const { return m_frameId; }
    qint32 parameterSetId() const { return m_parameterSetId; }
    qint32 passwordId() const { return m_passwordId; }

    // The input rules, all failed ones collected, one per line; an empty text when all pass.
    QString checkInput() const;
    // Whether something was typed or picked and not saved yet.
    bool isEdited() const { return m_edited; }

public slots:
    // Close, Escape and the close box: asks before dropping typed changes.
    void reject() override;

private:
    void buildControls();
    void save();
    void refillPasswords(qint32 selectId);
    void refillParameterSets(qint32 selectId);
    // The chosen entry's id; false, after the message and with the focus on the combo box, when none is
    // chosen.
    bool selectedId(QComboBox* combo, const QString& message, qint32& id);
    void viewParameterSet();
    void editParameterSet();
    void addParameterSet();
    void deleteParameterSet();
    void editPassword();
    void deletePassword();
    void associateProducts();

    AppContext& m_context;
    Mode m_mode;
    qint16& m_softwareOnlyPreference;
    qint32 m_frameId = -1;
    qint32 m_parameterSetId = -1;
    qint32 m_passwordId = -1;
    bool m_saved = false;
    bool m_edited = false;
    FieldTexts::Texts m_shownTexts; // the fields as loaded or last saved, for the history
    // The frame's texts as loaded or last saved: a save writes only those the user changed.
    LoadedTexts m_loadedTexts;
    void rememberLoadedTexts();

    QLineEdit* m_name;
    QLineEdit* m_appName;
    QLineEdit* m_appShortName;
    QLineEdit* m_compName;
    QLineEdit* m_compShortName;
    QLineEdit* m_version;
    QLineEdit* m_description;
    QRadioButton* m_existingPassword;
    QRadioButton* m_newPassword;
    QComboBox* m_passwords;
    QLabel* m_passwordEntryCaption;
    QLineEdit* m_password;
    QLineEdit* m_hint;
    QComboBox* m_parameterSets;
    QPushButton* m_products;
    RecordVersion m_recordVersion; // the frame as read, so that a save never overwrites another desk's
};
