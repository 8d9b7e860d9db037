#include "StatusUndo.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/Records.h"

using namespace Qt::StringLiterals;

StatusUndo::StatusUndo(QObject* parent)
    : QObject(parent)
{
}

void StatusUndo::remember(StatusKind kind, QList<Entry> entries)
{
    const bool was = isAvailable();
    m_kind = kind;
    m_entries = std::move(entries);
    if (was != isAvailable())
        emit availabilityChanged(isAvailable());
}

void StatusUndo::clear()
{
    remember(m_kind, {});
}

StatusUndo::Outcome StatusUndo::restore(DataAccess& access)
{
    Outcome outcome;
    StatusChanges changes(access);
    const QList<Entry> entries = m_entries;
    clear();
    for (const Entry& entry : entries) {
        if (changes.update(m_kind, entry.previousStatus, entry.recordId) == Result::Succeeded)
            outcome.restored << entry;
        else
            ++outcome.failed;
    }
    return outcome;
}

void StatusUndo::undo(AppContext& context, const ShowRestored& showRestored)
{
    if (!isAvailable() || !context.data)
        return;
    const qsizetype total = count();
    if (!context.messenger.askYesNo(
            AppInfo::AppTitle, u"Restore the previous status of %1 records?"_s.arg(total)))
        return;
    const StatusKind changedKind = kind();
    const Outcome outcome = restore(*context.data);
    if (showRestored)
        showRestored(changedKind, outcome.restored);
    if (outcome.failed > 0)
        context.messenger.critical(AppInfo::AppTitle,
            u"The previous status of %1 of %2 records could not be restored; those records may have been deleted meanwhile."_s
                .arg(outcome.failed)
                .arg(total));
    else
        context.messenger.inform(
            AppInfo::AppTitle, u"The previous status of %1 records was restored."_s.arg(total));
}
