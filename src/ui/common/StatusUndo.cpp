#include "StatusUndo.h"

#include "data/Records.h"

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
