#pragma once

#include <QDialog>

class AppContext;
class CheckableRowModel;
class OptionalDateTimeEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// frmLicenseKeyEdit: edits the License Key record of one License Keys list row, filled from the
// row's texts (not read again), saves it and writes the saved values back into that row.
class LicenseKeyEditor : public QDialog {
    Q_OBJECT

public:
    LicenseKeyEditor(AppContext& context, CheckableRowModel* keys, QWidget* parent = nullptr);

    // Fills the fields from the row at that position of the list.
    void fillFrom(int row);

    bool isModified() const { return bModified; }

    // The entry problems of a Disk Serial Number, as one message line; empty when it is right.
    static QString diskSerialNumberProblem(const QString& diskSerialNumber);

public slots:
    // Close, Escape and the window's close box: asks first when something was changed.
    void reject() override;

private:
    void save();
    QStringList entryProblems() const;
    void markModified();

    AppContext& m_context;
    CheckableRowModel* m_keys;

    qint16 iMode = 1;
    qint32 iLicenseKeyId = 0;
    qint32 iLicenseKeyGridIndex = -1;
    bool bModified = false;
    bool bInitialLoad = false;

    QLabel* m_title;
    QLineEdit* m_id;
    QLabel* m_orderNumber;
    QLabel* m_productId;
    QComboBox* m_frame;
    QComboBox* m_status;
    QLineEdit* m_diskSerialNumber;
    QLineEdit* m_key;
    OptionalDateTimeEdit* m_dsnObtained;
    OptionalDateTimeEdit* m_keyGenerated;
    OptionalDateTimeEdit* m_keyUpdated;
    OptionalDateTimeEdit* m_startDate;
    OptionalDateTimeEdit* m_endDate;
    QPushButton* m_save;
    QPushButton* m_close;
};
