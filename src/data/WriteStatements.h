#pragma once

#include "DbTypes.h"
#include "Records.h"

#include <QStringList>
#include <optional>

class DataAccess;
struct Command;
struct DbError;

// The insert and update operations. Each returns Succeeded or Failed. The saves of named records
// refuse duplicates with a message, allocate new identifiers as the largest plus 1, and report
// database failures themselves; the status updates leave all messages to the calling dialog. An
// update that finds no record to change (deleted meanwhile) fails.
class WriteStatements {
public:
    explicit WriteStatements(DataAccess& access);

    int UpdateOrderStatus(qint16 statusId, const QString& orderId);
    int UpdatePaymentStatus(qint16 statusId, const QString& orderId);
    int UpdateLicenseStatus(qint16 statusId, qint32 licenseKeyId);
    int UpdateProductFrame(qint16 dissociate, qint32 frameId, const QString& productId);

    // The record's texts are trimmed and its new identifiers written back into it. An update
    // writes only the columns not named unchanged (Records.h).
    int SaveLicenseFrame(SaveMode mode, LicenseFrameRecord& frame, LicenseFrameSaved* saved = nullptr);
    int SaveParameterSet(SaveMode mode, ParameterSetRecord& set);
    // callerIsPasswordEditor: 0 when the License Frame editor saves a new password with its frame.
    int SaveLicensePassword(SaveMode mode, qint32& id, const QString& password, const QString& hint,
        qint16 callerIsPasswordEditor, qint32* newId = nullptr, const UnchangedColumns& unchanged = {});
    int SaveLicenseKey(const LicenseKeyUpdate& key);
    // password: plain in, enciphered out; empty on an update keeps the stored password.
    int SaveUser(SaveMode mode, qint32& id, const QString& userName, const QString& firstName,
        const QString& lastName, QString& password, const UnchangedColumns& unchanged = {});

private:
    // Whether another record bears the name: in a new record any row, in an existing one a row
    // whose identifier is not its own. std::nullopt when the check itself failed.
    std::optional<bool> isDuplicate(const Command& check, SaveMode mode, qint32 ownId, DbError& error);
    int failed(const QString& firstLine, const DbError& error);
    // Runs an insert or update; an update that changed no row fails with "no longer exists".
    bool write(const Command& command, SaveMode mode, DbError& error);
    bool changedRows(const Command& command);
    Command saveCommand(QChar alias, const QList<std::pair<QString, Param>>& columns, SaveMode mode,
        const UnchangedColumns& unchanged) const;
    // Refuses a name another record bears ("A/Another <what> with the name ...") and gives a new
    // record its identifier; false after a refusal or a reported failure.
    bool claimName(QChar alias, const QString& nameKey, const QString& name, SaveMode mode, qint32& id,
        const QString& what, const QString& firstLine);

    DataAccess& m_access;
};
