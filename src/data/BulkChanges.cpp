#include "BulkChanges.h"

#include "DataAccess.h"
#include "DeleteStatements.h"
#include "Records.h"

#include <QHash>

using namespace Qt::StringLiterals;

BulkChanges::BulkChanges(DataAccess& access, ChangeHistory& history)
    : m_access(access)
    , m_history(history)
    , m_batchId(ChangeHistory::newBatchId())
{
}

namespace {

QString statusField(StatusKind kind)
{
    switch (kind) {
    case StatusKind::Order:
        return u"Order Status"_s;
    case StatusKind::Payment:
        return u"Payment Status"_s;
    case StatusKind::License:
        break;
    }
    return u"License Status"_s;
}

QString statusTable(StatusKind kind)
{
    return kind == StatusKind::License ? ChangeHistory::LicenseKeyTable : ChangeHistory::OrderTable;
}

} // namespace

QString BulkChanges::statusText(const QHash<qint16, QString>& names, std::optional<qint16> status) const
{
    if (!status)
        return {};
    const auto found = names.constFind(*status);
    return found != names.constEnd() ? *found : QString::number(*status);
}

bool BulkChanges::recordDone(int first, const QList<StepResult>& results, const EntryFor& entryFor)
{
    if (!entryFor || !m_history.isRecording())
        return true;
    QList<HistoryEntry> entries;
    for (int i = 0; i < results.size(); ++i) {
        if (results.at(i).step == Step::Done)
            entries.append(entryFor(first + i, results.at(i)));
    }
    return m_history.record(entries, m_batchId, &m_error);
}

BulkChanges::Outcome::End BulkChanges::endOf(const DbError& error)
{
    using End = Outcome::End;
    const QString& text = error.description;
    // SQLite's SQLITE_FULL, PostgreSQL's disk_full (53100) and out_of_memory (53200), the system's ENOSPC.
    if (error.number == 13 || error.sqlState == u"53100"_s || error.sqlState == u"53200"_s
        || text.contains(u"database or disk is full"_s, Qt::CaseInsensitive)
        || text.contains(u"No space left on device"_s, Qt::CaseInsensitive))
        return End::Full;
    // A row lock another desk held past the wait: PostgreSQL's lock_not_available and deadlock,
    // MariaDB's lock wait timeout.
    if (error.sqlState == u"55P03"_s || error.sqlState == u"40P01"_s || error.number == 1205)
        return End::Locked;
    // A wait given up on: another program's lock on a SQLite file, a statement out of time
    // (PostgreSQL's query_canceled, which its statement timeout gives).
    if (error.gaveUpWaiting || error.sqlState == u"57014"_s)
        return End::Busy;
    return End::None;
}

BulkChanges::Outcome BulkChanges::run(const QStringList& recordIds,
    const std::function<bool(int first, int last)>& before,
    const std::function<StepResult(int index, bool alone)>& one, const Control& control,
    const Together& together, const EntryFor& entryFor, bool endAtFailure)
{
    Outcome outcome;
    const bool sendTogether = together && m_access.sendsStatementsTogether();
    const int total = int(recordIds.size());
    const auto record = [&](int index, const StepResult& result) {
        switch (result.step) {
        case Step::Done:
            outcome.done.append({ recordIds.at(index), result.previous });
            break;
        case Step::Skipped:
            ++outcome.skipped;
            break;
        case Step::Error:
            ++outcome.refused;
            [[fallthrough]];
        case Step::Failed:
            ++outcome.failed;
            break;
        }
    };
    // The change ends before the record at handled: what was committed stays and is reported.
    const auto end = [&](Outcome::End why, int handled) {
        outcome.endedBy = why;
        outcome.connectionLost = m_error.connectionLost;
        outcome.error = m_error;
        outcome.notDone = total - handled;
        return outcome;
    };
    // After a failed statement, whether the change can go on: the connection is there, the database
    // kept the transaction, and the failure concerns the record rather than the database.
    const auto ending = [&](bool transactionEnded) {
        if (m_error.connectionLost)
            return std::optional<Outcome::End>(Outcome::End::None);
        if (transactionEnded)
            return std::optional<Outcome::End>(Outcome::End::TransactionEnded);
        const Outcome::End why = endOf(m_error);
        return why == Outcome::End::None ? std::nullopt : std::optional<Outcome::End>(why);
    };
    for (int first = 0; first < total; first += BatchSize) {
        if (control.stop && control.stop->load()) {
            outcome.stopped = true;
            outcome.notDone = total - first;
            break;
        }
        const int last = std::min(total, first + BatchSize);
        m_error = DbError();
        // The batch in one transaction; its results count only once it is committed.
        QList<StepResult> results;
        bool whole = false;
        bool transactionEnded = false;
        {
            DataAccess::Transaction transaction(m_access);
            if (transaction.isOpen() && before(first, last)) {
                whole = true;
                if (sendTogether) {
                    whole = together(first, last, results);
                } else {
                    for (int index = first; index < last && whole; ++index) {
                        const StepResult result = one(index, false);
                        whole = result.step != Step::Error;
                        results.append(result);
                    }
                }
                // The entries of the batch go with it, or not at all.
                whole = whole && recordDone(first, results, entryFor) && transaction.commit(&m_error);
                // A statement failed: the database may have ended the transaction by itself.
                if (!whole && transaction.isOpen())
                    transactionEnded = !m_access.databaseKeptTransaction();
            } else if (!transaction.isOpen()) {
                m_error = transaction.error();
            }
        }
        if (whole) {
            for (int i = 0; i < results.size(); ++i)
                record(first + i, results.at(i));
            if (control.progress)
                control.progress(last);
            continue;
        }
        if (const std::optional<Outcome::End> why = ending(transactionEnded))
            return end(*why, first);
        // Rolled back: each record of the batch once more, in a transaction of its own.
        for (int index = first; index < last; ++index) {
            m_error = DbError();
            StepResult result;
            bool ended = false;
            {
                DataAccess::Transaction transaction(m_access);
                if (transaction.isOpen() && before(index, index + 1)) {
                    result = one(index, true);
                    // Only a record done is committed; whatever a failed one left goes back.
                    if (result.step == Step::Done
                        && (!recordDone(index, { result }, entryFor) || !transaction.commit(&m_error)))
                        result.step = Step::Error;
                    if (result.step == Step::Error && transaction.isOpen())
                        ended = !m_access.databaseKeptTransaction();
                } else if (!transaction.isOpen()) {
                    m_error = transaction.error();
                }
            }
            if (result.step == Step::Error) {
                if (const std::optional<Outcome::End> why = ending(ended))
                    return end(*why, index);
            }
            if (result.step == Step::Error && !m_error.description.isEmpty())
                outcome.error = m_error;
            record(index, result);
            if (endAtFailure && (result.step == Step::Failed || result.step == Step::Error)) {
                outcome.error = m_error;
                outcome.endedAt = recordIds.at(index).trimmed();
                outcome.notDone = total - index - 1;
                return outcome;
            }
        }
        if (control.progress)
            control.progress(last);
    }
    return outcome;
}

bool BulkChanges::sendTogether(const QStringList& statements, QList<qint64>& counts)
{
    // In chunks, so that one round trip carries many statements without one huge text.
    constexpr qsizetype Chunk = 100;
    counts.clear();
    for (qsizetype first = 0; first < statements.size(); first += Chunk) {
        QList<qint64> chunk;
        if (!m_access.executeTogether(statements.mid(first, Chunk), &chunk, &m_error))
            return false;
        counts += chunk;
    }
    return true;
}

BulkChanges::Outcome BulkChanges::setStatus(
    StatusKind kind, qint16 statusId, const QStringList& recordIds, const Control& control)
{
    StatusChanges changes(m_access);
    QHash<qint16, QString> names;
    if (m_history.isRecording())
        changes.statusNames(kind, &names, nullptr);
    const EntryFor entryFor = [&](int index, const StepResult& result) {
        return HistoryEntry { ChangeKind::StatusChange, statusTable(kind), recordIds.at(index).trimmed(),
            { { statusField(kind), statusText(names, result.previous), statusText(names, statusId) } } };
    };
    QHash<QString, std::optional<qint16>> statuses;
    const auto readBatch = [&](int first, int last) {
        statuses.clear();
        return changes.currentStatuses(kind, recordIds.mid(first, last - first), &statuses, &m_error);
    };
    const auto one = [&](int index, bool) {
        const QString& recordId = recordIds.at(index);
        // The update runs only over the status just read; another desk's change in between is read
        // again, so that an undo restores what the record really held.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto found = statuses.constFind(recordId.trimmed());
            if (found == statuses.constEnd())
                return StepResult { Step::Failed, {} }; // gone
            const qint64 changed = changes.updateIfStatus(kind, statusId, recordId, *found, &m_error);
            if (changed < 0)
                return StepResult { Step::Error, {} };
            if (changed > 0)
                return StepResult { Step::Done, *found };
            // This record alone is read again: the others of the batch keep what was read for them.
            QHash<QString, std::optional<qint16>> again;
            if (!changes.currentStatuses(kind, { recordId }, &again, &m_error))
                return StepResult { Step::Error, {} };
            const auto now = again.constFind(recordId.trimmed());
            if (now == again.constEnd())
                statuses.remove(recordId.trimmed());
            else
                statuses.insert(recordId.trimmed(), *now);
        }
        return StepResult { Step::Failed, {} };
    };
    const auto together = [&](int first, int last, QList<StepResult>& results) {
        QStringList statements;
        QList<int> sent; // the positions in results of the statements
        for (int index = first; index < last; ++index) {
            const QString& recordId = recordIds.at(index);
            const auto found = statuses.constFind(recordId.trimmed());
            const std::optional<QString> update = found == statuses.constEnd()
                ? std::nullopt
                : changes.literalUpdate(kind, statusId, recordId, *found);
            if (found != statuses.constEnd() && !update)
                return false; // no literal form: one by one
            results.append(StepResult { found == statuses.constEnd() ? Step::Failed : Step::Done,
                found == statuses.constEnd() ? std::nullopt : *found });
            if (update) {
                statements << *update;
                sent << int(results.size()) - 1;
            }
        }
        QList<qint64> counts;
        if (!sendTogether(statements, counts))
            return false;
        // A record another desk changed between the read and the update is read and tried again.
        for (int i = 0; i < sent.size(); ++i) {
            if (counts.at(i) == 0) {
                const StepResult again = one(first + sent.at(i), false);
                if (again.step == Step::Error)
                    return false;
                results[sent.at(i)] = again;
            }
        }
        return true;
    };
    // Only License Keys have whole-number keys to write in.
    return run(recordIds, readBatch, one, control,
        kind == StatusKind::License ? Together(together) : Together(), entryFor);
}

BulkChanges::Outcome BulkChanges::restoreStatus(
    StatusKind kind, qint16 statusSet, const QList<Entry>& entries, const Control& control)
{
    StatusChanges changes(m_access);
    QStringList recordIds;
    for (const Entry& entry : entries)
        recordIds << entry.recordId;
    QHash<qint16, QString> names;
    if (m_history.isRecording())
        changes.statusNames(kind, &names, nullptr);
    const EntryFor entryFor = [&](int index, const StepResult&) {
        return HistoryEntry { ChangeKind::Undo, statusTable(kind), recordIds.at(index).trimmed(),
            { { statusField(kind), statusText(names, statusSet),
                statusText(names, entries.at(index).previous) } } };
    };
    const auto one = [&](int index, bool) {
        const Entry& entry = entries.at(index);
        if (!entry.previous)
            return StepResult { Step::Skipped, {} };
        const qint64 changed
            = changes.updateIfStatus(kind, *entry.previous, entry.recordId, statusSet, &m_error);
        if (changed < 0)
            return StepResult { Step::Error, {} };
        return StepResult { changed > 0 ? Step::Done : Step::Skipped, statusSet };
    };
    const auto together = [&](int first, int last, QList<StepResult>& results) {
        QStringList statements;
        QList<int> sent;
        for (int index = first; index < last; ++index) {
            const Entry& entry = entries.at(index);
            if (!entry.previous) {
                results.append(StepResult { Step::Skipped, {} });
                continue;
            }
            const std::optional<QString> update
                = changes.literalUpdate(kind, *entry.previous, entry.recordId, statusSet);
            if (!update)
                return false;
            results.append(StepResult { Step::Done, statusSet });
            statements << *update;
            sent << int(results.size()) - 1;
        }
        QList<qint64> counts;
        if (!sendTogether(statements, counts))
            return false;
        for (int i = 0; i < sent.size(); ++i) {
            if (counts.at(i) == 0)
                results[sent.at(i)].step = Step::Skipped;
        }
        return true;
    };
    return run(
        recordIds, [](int, int) { return true; }, one, control,
        kind == StatusKind::License ? Together(together) : Together(), entryFor);
}

BulkChanges::Outcome BulkChanges::deleteLicenseKeys(const QStringList& recordIds, const Control& control)
{
    DeleteStatements deletes(m_access, m_history);
    const auto one = [&](int index, bool alone) {
        bool numeric = false;
        const qint32 id = recordIds.at(index).trimmed().toInt(&numeric);
        if (!numeric) {
            m_error = DbError { 0, u"\"%1\" is no License Key Id."_s.arg(recordIds.at(index)) };
            return StepResult { Step::Failed, {} };
        }
        bool gone = false;
        if (deletes.DeleteLicenseKey(id, &m_error, &gone) == Result::Succeeded)
            return StepResult { Step::Done, {} };
        // A key that is no longer there fails alone; a refusal may have left part of the record's
        // statements in a batch, which goes back.
        return StepResult { gone && alone ? Step::Failed : Step::Error, {} };
    };
    const EntryFor entryFor = [&](int index, const StepResult&) {
        return HistoryEntry { ChangeKind::Delete, ChangeHistory::LicenseKeyTable,
            recordIds.at(index).trimmed(), {} };
    };
    return run(
        recordIds, [](int, int) { return true; }, one, control, {}, entryFor, true);
}
