/*
 * Deletes records of the configured tables, each inside a DataAccess::Transaction, writing a
 * history entry for the delete when ChangeHistory is recording. deleteRecorded is the common path:
 * check history readiness, open a Transaction, build the entry while the record still exists,
 * delete, record, commit. deleteUnreferenced wraps deleteById: it locks the record and counts
 * references inside its own Transaction, so deleteById's Transaction is nested and only the outer
 * commit ends the work. Callers get Succeeded, Failed, or NotDeleted when other records still
 * refer to the one asked for.
 */
#include "DeleteStatements.h"

#include "ChangeHistory.h"
#include "DataAccess.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"

#include <QHash>

using namespace Qt::StringLiterals;

DeleteStatements::DeleteStatements(DataAccess& access, ChangeHistory& history)
    : m_access(access)
    , m_history(history)
{
}

// Counts rows of the alias's table whose foreign key holds id. No row and no error counts as 0; a
// failed query, or a failed read with an error description, gives nullopt so nothing is deleted on
// a guess.
std::optional<qint64> DeleteStatements::countReferences(QChar alias, const QString& foreignKey, qint32 id)
{
    const DataAccess& x = m_access;
    Command command(u"SELECT count( "_s + x.col(alias, u"primary-key"_s) + u" ) FROM "_s + x.from(alias)
        + u" WHERE "_s + x.col(alias, foreignKey) + u" =?"_s);
    command << Param::Int(id);
    ResultSet count = m_access.query(command);
    if (!count.isOpen())
        return std::nullopt;
    if (!count.next())
        return count.error().description.isEmpty() ? std::optional<qint64>(0) : std::nullopt;
    return count.value(0).toLongLong();
}

int DeleteStatements::deleteById(QChar alias, qint32 id)
{
    const DataAccess& x = m_access;
    Command command(
        u"DELETE FROM "_s + x.table(alias) + u" WHERE "_s + x.bare(alias, u"primary-key"_s) + u" = ?"_s);
    command << Param::Int(id);
    // A record another desk deleted already was not deleted by this call, and the caller says so.
    return deleteRecorded(command, true, [&]() -> HistoryEntry {
        // The record by the name the user knows it by, read before it goes.
        static const QHash<QChar, std::pair<QString, QString>> names {
            { u'c', { ChangeHistory::LicenseFrameTable, u"license-frame-name"_s } },
            { u'b', { ChangeHistory::ParameterSetTable, u"parameter-set-name"_s } },
            { u'h', { ChangeHistory::PasswordTable, QString() } },
        };
        const auto [table, nameKey] = names.value(alias);
        QString name = QString::number(id);
        if (!nameKey.isEmpty()) {
            // Runs inside deleteRecorded's Transaction, before the DELETE, so the name is still
            // readable.
            Command read(u"SELECT "_s + x.bare(alias, nameKey) + u" FROM "_s + x.table(alias) + u" WHERE "_s
                + x.bare(alias, u"primary-key"_s) + u" = ?"_s);
            read << Param::Int(id);
            ResultSet row = m_access.query(read);
            // No row leaves the id number as the name.
            if (row.next())
                name = row.text(0).trimmed();
        }
        return { ChangeKind::Delete, table, name, {} };
    });
}

int DeleteStatements::deleteRecorded(
    const Command& remove, bool mustDelete, const std::function<HistoryEntry()>& entry)
{
    ChangeHistory& history = m_history;
    // Whether to record: another desk may have turned the history on or off. Inside a bulk change's
    // transaction that was settled before it began.
    DbError unanswered;
    // Readiness is asked only outside a transaction; the unanswered error is not passed on.
    if (!m_access.inTransaction() && !history.readyForChange(&unanswered))
        return Result::Failed;
    // When a caller's Transaction is already open, this one is nested in it.
    DataAccess::Transaction transaction(m_access);
    // The entry is built before the DELETE because the name is read from the row being removed.
    const std::optional<HistoryEntry> recorded
        = history.isRecording() ? std::optional<HistoryEntry>(entry()) : std::nullopt;
    qint64 deleted = 0;
    // With mustDelete, zero rows counts as Failed; leaving without commit rolls back the
    // Transaction.
    if (!m_access.execute(remove, nullptr, &deleted) || (mustDelete && deleted == 0))
        return Result::Failed;
    DbError error;
    // Written only when a row went, each delete as its own batch; a history failure fails the
    // delete too.
    if (recorded && deleted > 0 && !history.record({ *recorded }, ChangeHistory::newBatchId(), &error)) {
        m_access.reportFailure(u"Nothing was deleted: the history of changes could not be written."_s, error);
        return Result::Failed;
    }
    return transaction.commit() ? Result::Succeeded : Result::Failed;
}

int DeleteStatements::DeleteOrderLineItem(const QString& orderId, const QString& productId)
{
    const DataAccess& x = m_access;
    Command command(u"DELETE FROM "_s + x.table(u'd') + u" WHERE "_s + x.bare(u'd', u"order-foreign-key"_s)
        + u" = ? AND "_s + x.bare(u'd', u"product-foreign-key"_s) + u" = ?"_s);
    // Both keys go as text parameters; the history names the order by its trimmed id, with one
    // field holding the product id.
    command << Param::Text(orderId) << Param::Text(productId);
    // A line item that was no longer there was not deleted by this call, and the caller says so.
    return deleteRecorded(command, true, [&]() -> HistoryEntry {
        return { ChangeKind::Delete, ChangeHistory::OrderTable, orderId.trimmed(),
            { { u"Line Item (Product Id)"_s, productId, QString() } } };
    });
}

// Does not go through deleteRecorded and writes no history entry. error is filled only through
// failed(), and gone only when no row was deleted.
int DeleteStatements::DeleteLicenseKey(qint32 licenseKeyId, DbError* error, bool* gone)
{
    if (gone)
        *gone = false;
    DbError failure;
    const auto failed = [&] {
        if (error)
            *error = failure;
        return Result::Failed;
    };
    const DataAccess& x = m_access;
    Command lookup(u"SELECT "_s + x.col(u'd', u"license-key-generated"_s) + u", "_s
        + x.col(u'd', u"order-foreign-key"_s) + u", "_s + x.col(u'd', u"product-foreign-key"_s) + u" FROM "_s
        + x.from(u'd') + u", "_s + x.from(u'a') + u" WHERE "_s + x.col(u'a', u"primary-key"_s) + u" =? AND "_s
        + x.col(u'a', u"order-foreign-key"_s) + u" = "_s + x.col(u'd', u"order-foreign-key"_s) + u" AND "_s
        + x.col(u'a', u"product-foreign-key"_s) + u" = "_s + x.col(u'd', u"product-foreign-key"_s));
    lookup << Param::Int(licenseKeyId);
    // The issued-key count and the record go together or not at all.
    DataAccess::Transaction transaction(m_access);
    ResultSet item = m_access.query(lookup, &failure);
    if (!item.isOpen())
        return failed();
    // The line item is found by joining the key's order and product to it. A missing row or a NULL
    // in any column skips the count-down but still deletes the key.
    if (item.next() && !item.isNull(0) && !item.isNull(1) && !item.isNull(2)) {
        const qint64 issued = item.value(0).toLongLong();
        const QString orderId = item.text(1);
        const qint64 productId = item.value(2).toLongLong();
        // The lookup's result is released before the UPDATE runs on the same connection.
        item = ResultSet(); // the statement is done before the next one runs
        if (issued >= 1) {
            // Counted down where it stands, so that two desks deleting keys of one line item at once
            // both count.
            const QString generated = x.bare(u'd', u"license-key-generated"_s);
            // Example: the count is 1 and two desks delete keys together; the first makes it 0,
            // and the second's condition ">= 1" matches no row, so the count never goes below 0
            // and the update still succeeds.
            Command update(u"UPDATE "_s + x.table(u'd') + u" SET "_s + generated + u" = "_s + generated
                + u" - 1 WHERE "_s + x.bare(u'd', u"order-foreign-key"_s) + u" =? AND "_s
                + x.bare(u'd', u"product-foreign-key"_s) + u" =? AND "_s + generated + u" >= 1"_s);
            // The product id read as a 64-bit number is narrowed to a 32-bit parameter.
            update << Param::Text(orderId) << Param::Int(qint32(productId));
            if (!m_access.execute(update, &failure))
                return failed();
        }
    } else if (!item.error().description.isEmpty()) {
        failure = item.error();
        return failed();
    }
    item = ResultSet();
    // A key that was no longer there was not deleted by this call, and the caller counts it.
    Command remove(
        u"DELETE FROM "_s + x.table(u'a') + u" WHERE "_s + x.bare(u'a', u"primary-key"_s) + u" = ?"_s);
    remove << Param::Int(licenseKeyId);
    qint64 deleted = 0;
    if (!m_access.execute(remove, &failure, &deleted))
        return failed();
    // The Transaction is not committed, so a count already lowered is rolled back with the failed
    // delete.
    if (deleted == 0) {
        failure = DbError { 0, u"it no longer exists: another user may have deleted it."_s };
        if (gone)
            *gone = true;
        return failed();
    }
    return transaction.commit(&failure) ? Result::Succeeded : failed();
}

int DeleteStatements::deleteUnreferenced(
    QChar alias, qint32 id, const std::function<std::optional<qint64>()>& references, qint64* found)
{
    *found = 0;
    // Whether to record, settled before the transaction begins.
    DbError unanswered;
    // Unlike deleteRecorded, readiness is asked here even when a transaction is already open.
    if (!m_history.readyForChange(&unanswered))
        return Result::Failed;
    DataAccess::Transaction transaction(m_access);
    // A Transaction that is not open and carries no error is let through.
    if (!transaction.isOpen() && !transaction.error().description.isEmpty())
        return Result::Failed;
    bool exists = false;
    // The lock keeps other desks from changing or deleting the record until the commit; a record
    // already gone is Failed.
    if (!m_access.lockRecord(alias, { { u"primary-key"_s, Param::Int(id) } }, &exists) || !exists)
        return Result::Failed;
    const std::optional<qint64> count = references();
    if (!count)
        return Result::Failed;
    // found receives the count only when there are references.
    if (*count > 0) {
        *found = *count;
        return Result::NotDeleted;
    }
    // Runs in a Transaction nested in this one; any result but Succeeded is passed on without a
    // commit, so the lock is released by rollback.
    const int deleted = deleteById(alias, id);
    if (deleted != Result::Succeeded)
        return deleted;
    return transaction.commit() ? Result::Succeeded : Result::Failed;
}

int DeleteStatements::DeleteLicenseFrame(qint32 frameId)
{
    const auto keysOfFrame = [&] { return countReferences(u'a', u"license-Frame-foreign-key"_s, frameId); };
    const auto refuse = [this](qint64 keys) {
        m_access.messenger.warn(AppInfo::AppTitle,
            u"License Frame can not be deleted. There are "_s + QString::number(keys)
                + u" License Keys associated with this License Frame.\n\n"_s
                  u"Also you will NOT be able to create any new License Key requests for this License Frame.\n"_s
                  u"Please delete (or dissociate) all the associated License Keys before deleting this License Frame.\n"_s
                  u"And make sure that there will be no requirement to create new License Key requests for this License Frame."_s);
        return Result::NotDeleted;
    };
    // Counted before asking, so the user is not asked about a frame that keys still use.
    const std::optional<qint64> keys = keysOfFrame();
    if (!keys)
        return Result::Failed;
    if (*keys > 0)
        return refuse(*keys);
    const QString question
        = u"WARNING: Note that you will NOT be able to create any new License Key requests for this License Frame.\n"_s
          u"Please make sure that there will be no requirement to create new License Key requests for this License Frame.\n\n"_s
          u"\t\t           Would you like to delete this License Frame?"_s;
    // A No answer leaves everything untouched.
    if (!m_access.messenger.askYesNoDefaultNo(AppInfo::AppTitle, question, Messenger::Icon::Warning))
        return Result::NotDeleted;
    // Counted again under the frame's lock: a key may have been added while the question was open.
    qint64 found = 0;
    const int result = deleteUnreferenced(u'c', frameId, keysOfFrame, &found);
    // A key added while the question was open is refused with the new count; Failed and Succeeded
    // pass through.
    return result == Result::NotDeleted ? refuse(found) : result;
}

// Counts frames whose frameForeignKey holds id. With 3 frames the warning reads refusal, "3
// License Frames.", a blank line, then advice.
int DeleteStatements::deleteUnlessFramesUse(
    QChar alias, const QString& frameForeignKey, qint32 id, const QString& refusal, const QString& advice)
{
    qint64 frames = 0;
    const int result = deleteUnreferenced(
        alias, id, [&] { return countReferences(u'c', frameForeignKey, id); }, &frames);
    if (result == Result::NotDeleted)
        m_access.messenger.warn(
            AppInfo::AppTitle, refusal + QString::number(frames) + u" License Frames.\n\n"_s + advice);
    return result;
}

int DeleteStatements::DeleteParameterSet(qint32 parameterSetId)
{
    return deleteUnlessFramesUse(u'b', u"license-parameters-foreign-key"_s, parameterSetId,
        u"License Parameter Set can not be deleted. This License Parameter Set is associated with "_s,
        u"Please dissociate the License Parameter Set with all the License Frames before deleting."_s);
}

int DeleteStatements::DeleteLicensePassword(qint32 passwordId)
{
    return deleteUnlessFramesUse(u'h', u"password-foreign-key"_s, passwordId,
        u"License Password can not be deleted. This License Password is associated with "_s,
        u"Please dissociate the License Password with all the License Frames before deleting."_s);
}

int DeleteStatements::DeleteUser(qint32 userId)
{
    // The user manager counts a delete that removed no row as a failure.
    const DataAccess& x = m_access;
    Command command(
        u"DELETE FROM "_s + x.table(u'l') + u" WHERE "_s + x.bare(u'l', u"primary-key"_s) + u" = ?"_s);
    command << Param::Int(userId);
    // mustDelete is true, so a user already removed by another desk gives Failed. The history
    // names the user by the trimmed username, or by the id when no row is read.
    return deleteRecorded(command, true, [&]() -> HistoryEntry {
        Command read(u"SELECT "_s + x.bare(u'l', u"username"_s) + u" FROM "_s + x.table(u'l') + u" WHERE "_s
            + x.bare(u'l', u"primary-key"_s) + u" = ?"_s);
        read << Param::Int(userId);
        ResultSet row = m_access.query(read);
        return { ChangeKind::Delete, ChangeHistory::UserTable,
            row.next() ? row.text(0).trimmed() : QString::number(userId), {} };
    });
}
