#pragma once

#include "ChangeHistory.h"
#include "DbTypes.h"
#include "StatusChanges.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

class DataAccess;

// Changes many records: each record by its own statement, with its own success or failure, but
// committed in batches, so that a hundred thousand records change in seconds. A batch in which a
// statement fails is rolled back and done again one record per transaction, so that a failed record
// fails alone. Between batches it stops when asked; what was committed stays and is reported.
//
// While the history of changes is on, each record changed gets its entry, written in the
// transaction of its batch, and all the entries of one bulk change share one batch id.
//
// Runs on the calling thread (the bulk changes run it on a worker, behind a modal progress dialog):
// while it runs it is the only user of the DataAccess, and it shows no message.
class BulkChanges {
public:
    static constexpr int BatchSize = 500;

    struct Control {
        std::function<void(int done)> progress; // records handled so far, after each batch
        const std::atomic<bool>* stop = nullptr;
    };

    // One record changed, with its status before the change (none for a delete, or none set).
    struct Entry {
        QString recordId;
        std::optional<qint16> previous;
    };

    struct Outcome {
        QList<Entry> done; // changed (or deleted), in order
        int failed = 0; // could not be changed: gone meanwhile, changed no row, or refused
        int refused = 0; // of those, the ones the database refused (error holds the last reason)
        int skipped = 0; // an undo's records another desk changed or deleted since the change
        int notDone = 0; // left untouched after a stop or a lost connection
        bool stopped = false;
        bool connectionLost = false;
        DbError error; // the last failure, for the log
        // A change that ends at its first failure (a delete): the record it ended at, whose failure
        // error holds; the records after it are counted in notDone.
        QString endedAt;
        // A failure that concerns the database rather than a record ends the change where it is, as
        // the rest would fail alike or run outside the transaction the database ended: it was busy
        // (another program's lock), a record was locked by another desk, its disk was full, or it
        // ended the transaction by itself. error holds its words; the rest is counted in notDone.
        enum class End { None, Busy, Locked, Full, TransactionEnded };
        End endedBy = End::None;

        // Whether some record was not changed for a failure (as against a stop the user asked for).
        bool failedSome() const { return failed > 0 || connectionLost || endedBy != End::None; }
    };
    // Which of those ends a failure stands for; None for one that concerns its record alone.
    static Outcome::End endOf(const DbError& error);

    BulkChanges(DataAccess& access, ChangeHistory& history);

    // Sets one status on the records (ids as their keys' texts). A record keeps the status it has
    // when its update runs: the status read before is what an undo restores.
    Outcome setStatus(StatusKind kind, qint16 statusId, const QStringList& recordIds, const Control& control);
    // Undoes setStatus: each record gets its previous status back, but only while it still holds the
    // status that was set; the others count as skipped.
    Outcome restoreStatus(
        StatusKind kind, qint16 statusSet, const QList<Entry>& entries, const Control& control);
    // Deletes License Key records (DeleteStatements::DeleteLicenseKey), first to last, and ends at
    // the first one that cannot be deleted (refused, or gone): the records after it are kept.
    Outcome deleteLicenseKeys(const QStringList& recordIds, const Control& control);

    // What one record's statements did.
    enum class Step { Done, Failed, Skipped, Error };
    struct StepResult {
        Step step = Step::Error;
        std::optional<qint16> previous;
    };

private:
    // Runs one(index) for every record in batches; before(first, last) runs ahead of each batch
    // inside its transaction (a read for the whole batch); false from it fails the batch. together,
    // when given and the database sends statements together, does a whole batch at once in place
    // of one() per record (false: a statement failed).
    // entryFor(index, result) is the history entry of a record done. endAtFailure: the first record
    // that fails ends the change (Outcome::endedAt).
    using Together = std::function<bool(int first, int last, QList<StepResult>& results)>;
    using EntryFor = std::function<HistoryEntry(int index, const StepResult& result)>;
    Outcome run(const QStringList& recordIds, const std::function<bool(int first, int last)>& before,
        const std::function<StepResult(int index, bool alone)>& one, const Control& control,
        const Together& together = {}, const EntryFor& entryFor = {}, bool endAtFailure = false);
    // Writes the entries of the records done among results (from index first on).
    bool recordDone(int first, const QList<StepResult>& results, const EntryFor& entryFor);
    // A status's name for the history, or its number when the names could not be read.
    QString statusText(const QHash<qint16, QString>& names, std::optional<qint16> status) const;
    // Sends the statements together in chunks; counts receives each one's row count.
    bool sendTogether(const QStringList& statements, QList<qint64>& counts);

    DataAccess& m_access;
    ChangeHistory& m_history;
    DbError m_error; // the last failure of a statement
    QString m_batchId; // the history's batch of this bulk change
};
