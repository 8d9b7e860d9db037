#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

// Whether a save inserts a new record or updates an existing one.
enum class SaveMode : qint16 { NewRecord = 0, ExistingRecord = 1 };

// Results of the operations that change data.
namespace Result {
enum : int { Failed = 0, Succeeded = 1, NotDeleted = 2 };
}

// The columns (by schema key) that an update of an existing record leaves as they are stored,
// because the user did not change them: a value read as "True" or with trailing blanks is never
// rewritten as 1 or trimmed behind the user's back. A new record writes every column.
using UnchangedColumns = QStringList;

// A License Frame as its editor saves it. passwordId -1 asks for the new password to be saved first.
struct LicenseFrameRecord {
    qint32 id = 0;
    QString name;
    QString applicationName;
    QString applicationShortName;
    QString componentName;
    QString componentShortName;
    QString version;
    QString description;
    qint32 parameterSetId = 0;
    qint32 passwordId = -1;
    QString newPassword;
    QString newPasswordHint;
    UnchangedColumns unchanged;
};

// What the frame editor must do after a save: show the new password as an existing one, and
// select the saved Parameter Set and password in its lists.
struct LicenseFrameSaved {
    bool newPasswordSaved = false;
    qint32 parameterSetId = 0;
    qint32 passwordId = 0;
};

struct ParameterSetRecord {
    qint32 id = 0;
    QString name;
    qint16 useStartDate = 0;
    qint16 useEndDate = 0;
    std::array<QString, 10> params;
    QString description;
    UnchangedColumns unchanged;
};

// One License Key record as its editor writes it. -1 and empty texts leave a column unchanged;
// the five dates are written (an empty date as NULL) unless named in leaveDates, so that a save
// that did not touch a date never rewrites the stored value; the License Key itself is written
// unless keepLicenseKey.
struct LicenseKeyUpdate {
    enum DateField : int { DsnObtained = 1, KeyGenerated = 2, KeyUpdated = 4, StartDate = 8, EndDate = 16 };

    qint32 id = 0;
    QString licenseKey;
    qint32 frameId = -1;
    qint16 statusId = -1;
    QString orderId;
    QString productId;
    QString diskSerialNumber;
    QDateTime dsnObtained;
    QDateTime keyGenerated;
    QDateTime keyUpdated;
    QDateTime startDate;
    QDateTime endDate;
    int leaveDates = 0;
    bool keepLicenseKey = false;
};
