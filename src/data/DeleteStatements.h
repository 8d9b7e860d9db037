#pragma once

#include "Records.h"

#include <functional>
#include <optional>

class ChangeHistory;
class DataAccess;
struct Command;
struct DbError;
struct HistoryEntry;

// The delete operations; while the history of changes is on, each delete writes its entry in its
// own transaction. A database error gives Result::Failed with no message of its own (the
// calling view reports it); the frame, Parameter Set and password deletes refuse, with a message,
// while other records refer to the one being deleted, and give Result::NotDeleted.
class DeleteStatements {
public:
    DeleteStatements(DataAccess& access, ChangeHistory& history);

    int DeleteOrderLineItem(const QString& orderId, const QString& productId);
    // Keeps the issued-key count of the record's order line item in step. A key that is no longer
    // there fails (gone, when given, is set). error (when given) receives why it failed.
    int DeleteLicenseKey(qint32 licenseKeyId, DbError* error = nullptr, bool* gone = nullptr);
    // Asks the administrator to confirm when no License Key record uses the frame.
    int DeleteLicenseFrame(qint32 frameId);
    int DeleteParameterSet(qint32 parameterSetId);
    int DeleteLicensePassword(qint32 passwordId);
    int DeleteUser(qint32 userId);

private:
    // The count of rows of a table whose foreign key holds the id; std::nullopt on failure.
    std::optional<qint64> countReferences(QChar alias, const QString& foreignKey, qint32 id);
    int deleteById(QChar alias, qint32 id);
    // Runs a delete in one transaction with its history entry (entry() is read before the delete,
    // only while the history is on). mustDelete: a delete that removed no row fails.
    int deleteRecorded(const Command& remove, bool mustDelete, const std::function<HistoryEntry()>& entry);
    // Deletes the record unless references() counts rows that point at it, found then holding the
    // count: both in one transaction that first locks the record, so that no desk adds a reference
    // in between (a save that points at a record locks it too). A record already gone fails.
    int deleteUnreferenced(
        QChar alias, qint32 id, const std::function<std::optional<qint64>()>& references, qint64* found);
    // Deletes a Parameter Set or password unless frames use it; refuses with the count otherwise.
    int deleteUnlessFramesUse(QChar alias, const QString& frameForeignKey, qint32 id, const QString& refusal,
        const QString& advice);

    DataAccess& m_access;
    ChangeHistory& m_history;
};
