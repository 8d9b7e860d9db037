#pragma once

#include "ui/common/FieldTexts.h"

#include "data/LicenseKeyRecord.h"
#include "data/RecordVersion.h"

#include <QDialog>
#include <array>

class AppContext;
class CheckableRowModel;
class OptionalDateTimeEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct LicenseKeyUpdate;

// frmLicenseKeyEdit: edits the License Key record of one License Keys list row. The record is read
// again by its key, so that every value comes from the database and never from the list's texts;
// the saved record is written back into the list row that holds that key, wherever a sort has
// moved it meanwhile.
class LicenseKeyEditor : public QDialog {
    Q_OBJECT

public:
    LicenseKeyEditor(AppContext& context, CheckableRowModel* keys, QWidget* parent = nullptr);

    // Reads the record of the row at that position of the list into the fields. False, after
    // telling the user, when it can no longer be read.
    bool fillFrom(int row);
    // The same for a record given by its key.
    bool load(qint32 licenseKeyId);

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
    void refreshListRow(const LicenseKeyUpdate& update, bool wasSaved = true);
    QList<class OptionalDateTimeEdit*> dates() const;

    AppContext& m_context;
    CheckableRowModel* m_keys;

    qint32 iLicenseKeyId = 0;
    LicenseKeyRecord m_record; // as read
    RecordVersion m_version; // the record as read, so that a save never overwrites another desk's
    FieldTexts::Texts m_shownTexts; // every field's text after the fill, for the history
    std::array<QDateTime, 5> m_shownDates; // what each picker held after the fill, in dates() order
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
