#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class DataAccess;
struct DbError;

// Which status a bulk status change sets: an order's status (with its line items'), an order's
// payment status, or a License Key record's License Status.
enum class StatusKind { Order, Payment, License };

// A bulk status change on one record at a time: the record's status before the change, so that it
// can be restored, and the change itself through the kind's update statement. Records are named
// by the text of their list's first column.
class StatusChanges {
public:
    explicit StatusChanges(DataAccess& access);

    // UpdateOrderStatus, UpdatePaymentStatus or UpdateLicenseStatus; Result::Succeeded or Failed.
    int update(StatusKind kind, qint16 statusId, const QString& recordId);

    // The statuses of many records in one statement, by record id; a record that is gone is not
    // there, one without a status maps to std::nullopt. False on failure, with error filled.
    bool currentStatuses(StatusKind kind, const QStringList& recordIds,
        QHash<QString, std::optional<qint16>>* statuses, DbError* error);
    // Sets the status of one record only while it still holds expected (NULL: no status): the rows
    // changed (0 when another desk changed or deleted it), or -1 when the statement failed. An
    // order's line items follow its status.
    qint64 updateIfStatus(StatusKind kind, qint16 statusId, const QString& recordId,
        std::optional<qint16> expected, DbError* error);
    // The same update as one statement with its values written in, for statements sent together;
    // only for License Key records (whole-number keys), std::nullopt otherwise.
    std::optional<QString> literalUpdate(
        StatusKind kind, qint16 statusId, const QString& recordId, std::optional<qint16> expected) const;

    // The names of a kind's statuses by id, as the windows show them. False on failure.
    bool statusNames(StatusKind kind, QHash<qint16, QString>* names, DbError* error);

    // A License Key id from its list text: the whole number, without blanks; std::nullopt otherwise.
    static std::optional<qint32> licenseKeyId(const QString& text);

private:
    DataAccess& m_access;
};
