/*
 * Remembers the last bulk status change: its kind, the status it set, and each changed record with
 * its previous status. It undoes that change on request. remember drops entries whose previous
 * status is unknown and signals availability only when it flips. undo asks for confirmation and
 * snapshots the memory. It checks that the change history is ready, clears the memory, restores
 * through BulkProgress, and hands the restored records with their regained statuses to the caller.
 * It then logs any error and reports.
 */
#include "StatusUndo.h"

#include "BulkProgress.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"

#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

StatusUndo::StatusUndo(QObject* parent)
    : QObject(parent)
{
}

void StatusUndo::remember(StatusKind kind, qint16 statusSet, QList<Entry> entries)
{
    // Availability is read before the replacement, so the signal fires only on a change of state;
    // replacing 3 entries with 5 sends nothing.
    const bool was = isAvailable();
    m_kind = kind;
    m_statusSet = statusSet;
    // Only a record whose status was known can have it back.
    entries.removeIf([](const Entry& entry) { return !entry.previous; });
    m_entries = std::move(entries);
    if (was != isAvailable())
        emit availabilityChanged(isAvailable());
}

void StatusUndo::clear()
{
    // Only the entries are emptied; kind and status stay as they were, and isAvailable becomes
    // false.
    remember(m_kind, m_statusSet, {});
}

void StatusUndo::undo(AppContext& context, QWidget* window, const ShowRestored& showRestored)
{
    if (!isAvailable() || !context.data)
        return;
    const int total = int(count());
    if (!context.messenger.askYesNo(AppInfo::AppTitle,
            u"Restore the previous status of %1 records?"_s.arg(QLocale().toString(total))))
        return;
    const StatusKind kind = m_kind;
    const qint16 statusSet = m_statusSet;
    // A copy is taken because clear() below empties m_entries, while the restore still needs them.
    const QList<Entry> entries = m_entries;
    DataAccess& data = *context.data;
    // Another desk may have turned the history on or off since this one last looked; a database that
    // does not answer keeps the undo for later.
    DbError unanswered;
    if (!context.history->readyForChange(&unanswered)) {
        data.reportFailure(u"Nothing was changed."_s, unanswered);
        return;
    }
    // Cleared before the run, so whatever the outcome, records that failed or were skipped are not
    // offered for another undo.
    clear();
    const BulkChanges::Outcome outcome = BulkProgress::run(
        window, u"Restoring the previous statuses..."_s, total, [&](const BulkChanges::Control& control) {
            return BulkChanges(data, *context.history).restoreStatus(kind, statusSet, entries, control);
        });
    // The records restored, with the status they have again.
    QHash<QString, std::optional<qint16>> previous;
    for (const Entry& entry : entries)
        previous.insert(entry.recordId, entry.previous);
    QList<Entry> restored;
    for (const Entry& entry : outcome.done)
        restored.append({ entry.recordId, previous.value(entry.recordId) });
    if (showRestored)
        showRestored(kind, restored);
    const QString text = BulkProgress::summary(outcome, total, u"restored to their previous status"_s);
    if (!outcome.error.description.isEmpty())
        context.log.LogEntry(u"Undo Last Status Change: "_s + QString::number(outcome.error.number) + u": "_s
            + outcome.error.description);
    // Failures give an error message. Skipped records or a stop give a warning with the summary,
    // and only a full run gives the plain count.
    if (outcome.failedSome())
        context.messenger.critical(AppInfo::AppTitle, text);
    else if (outcome.skipped > 0 || outcome.stopped)
        context.messenger.warn(AppInfo::AppTitle, text);
    else
        context.messenger.inform(AppInfo::AppTitle,
            u"The previous status of %1 records was restored."_s.arg(QLocale().toString(total)));
}
