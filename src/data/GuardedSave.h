#pragma once

#include "RecordVersion.h"

#include <QList>
#include <QString>
#include <functional>

class ChangeHistory;
class DataAccess;
struct HistoryEntry;

// One save of an editor, guarded by the versions of the records it read: the save's statements
// run in one transaction once every record still holds what was read (RecordVersion::stillHolds),
// and the history's entries for it are written in the same transaction.
class GuardedSave {
public:
    // How the save ended.
    enum Outcome { Saved, Changed, Deleted, Refused, Failed };

    GuardedSave(DataAccess& access, ChangeHistory& history);

    // Saved: done and committed. Changed or Deleted: another desk changed or deleted a record
    // meanwhile; the user was told with what names the record, and nothing was written. Failed:
    // nothing was written; a failed check or commit is reported here, a failed save by save itself.
    // While the history of changes is on, the entries entries gives (asked once the save has run, so
    // that they may name new records) are written in the same transaction; when they cannot be,
    // nothing is saved. Refused: a record among references (locked with the save) was deleted
    // meanwhile; the user was told which, and nothing was written.
    Outcome run(const QList<RecordVersion>& versions, const QString& what, const std::function<bool()>& save,
        const std::function<QList<HistoryEntry>()>& entries = {},
        const QList<SaveReference>& references = {});

private:
    DataAccess& m_access;
    ChangeHistory& m_history;
};
