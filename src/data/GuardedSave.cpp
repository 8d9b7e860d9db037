/*
 * Runs one editor save as a guarded sequence inside a single transaction: it checks the history,
 * opens the transaction, checks every record version the editor read, locks every referenced
 * record, runs the caller's save, writes the history entries while recording, and then commits.
 * Each step that fails returns before the commit, so nothing of that save is committed. Checks,
 * locks and the commit are reported here; a failed save reports its own failure.
 */
#include "GuardedSave.h"

#include "ChangeHistory.h"
#include "DataAccess.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"

using namespace Qt::StringLiterals;

GuardedSave::GuardedSave(DataAccess& access, ChangeHistory& history)
    : m_access(access)
    , m_history(history)
{
}

GuardedSave::Outcome GuardedSave::run(const QList<RecordVersion>& versions, const QString& what,
    const std::function<bool()>& save, const std::function<QList<HistoryEntry>()>& entries,
    const QList<SaveReference>& references)
{
    // Whether the history is on now: another desk may have turned it on or off meanwhile.
    DataAccess& access = m_access;
    ChangeHistory& changes = m_history;
    DbError unanswered;
    // The history is asked only when the caller gives entries, and before the transaction opens; a
    // history that cannot answer stops the save before anything is opened.
    if (entries && !changes.readyForChange(&unanswered)) {
        access.reportFailure(u"The changes could not be saved."_s, unanswered);
        return GuardedSave::Failed;
    }
    DataAccess::Transaction transaction(access);
    DbError error;
    // Only a failure that carries a description stops the save here; a transaction reported as not
    // open without one goes on.
    if (!transaction.isOpen() && !transaction.error().description.isEmpty()) {
        access.reportFailure(u"The changes could not be saved."_s, transaction.error());
        return GuardedSave::Failed;
    }
    // Versions are checked in order and the first one that is not Unchanged ends the run after the
    // user is warned: Changed gives Changed, and any other conflict gives Deleted.
    for (const RecordVersion& version : versions) {
        const RecordVersion::Check check = version.stillHolds(access, &error);
        if (check == RecordVersion::Check::Failed) {
            access.reportFailure(
                u"The record could not be checked before saving, so nothing was saved."_s, error);
            return GuardedSave::Failed;
        }
        if (check != RecordVersion::Check::Unchanged) {
            access.messenger.warn(AppInfo::AppTitle, RecordVersion::conflictText(check, what));
            return check == RecordVersion::Check::Changed ? GuardedSave::Changed : GuardedSave::Deleted;
        }
    }
    // Each reference is locked inside the transaction, so another desk cannot delete it before the
    // commit; a reference that is already gone gives Refused.
    for (const SaveReference& reference : references) {
        bool exists = false;
        if (!access.lockRecord(reference.key.alias, reference.key.columns, &exists, &error)) {
            access.reportFailure(
                u"The record could not be checked before saving, so nothing was saved."_s, error);
            return GuardedSave::Failed;
        }
        if (!exists) {
            access.messenger.warn(AppInfo::AppTitle,
                u"%1 was deleted by another user since it was chosen, so nothing was saved. Please choose "
                "another one."_s.arg(reference.what));
            return GuardedSave::Refused;
        }
    }
    if (!save())
        return GuardedSave::Failed;
    // entries() is called only here, after save has run and only while recording, and all of this
    // save's entries share one new batch id.
    if (entries && changes.isRecording() && !changes.record(entries(), ChangeHistory::newBatchId(), &error)) {
        access.reportFailure(
            u"The changes could not be saved: the history of changes could not be written."_s, error);
        return GuardedSave::Failed;
    }
    // outcomeUnknown chooses the message that the changes may have been saved, because the
    // commit's result could not be learned.
    if (!transaction.commit(&error)) {
        access.reportFailure(error.outcomeUnknown ? u"The changes may or may not have been saved."_s
                                                  : u"The changes could not be saved."_s,
            error);
        return GuardedSave::Failed;
    }
    return GuardedSave::Saved;
}
