#pragma once

#include "data/StatusChanges.h"

#include <QList>
#include <QObject>
#include <functional>

class AppContext;
class DataAccess;

// The memory behind "Undo Last Status Change": for the records the last bulk status change
// changed, the status each had before. A new change replaces it; undoing, a configuration reload
// and a sign-out empty it.
class StatusUndo : public QObject {
    Q_OBJECT

public:
    struct Entry {
        QString recordId;
        qint16 previousStatus = 0;
    };
    struct Outcome {
        QList<Entry> restored;
        int failed = 0;
    };

    explicit StatusUndo(QObject* parent = nullptr);

    void remember(StatusKind kind, QList<Entry> entries);
    void clear();

    bool isAvailable() const { return !m_entries.isEmpty(); }
    StatusKind kind() const { return m_kind; }
    qsizetype count() const { return m_entries.size(); }

    // Writes every previous status back through the kind's update statement, then forgets them.
    // A record deleted meanwhile cannot be updated and counts as failed; nothing is recreated.
    Outcome restore(DataAccess& access);

    // "Undo Last Status Change": asks, restores, hands the restored records to showRestored so that
    // the lists show them, and tells how it went.
    using ShowRestored = std::function<void(StatusKind kind, const QList<Entry>& restored)>;
    void undo(AppContext& context, const ShowRestored& showRestored);

signals:
    void availabilityChanged(bool available);

private:
    StatusKind m_kind = StatusKind::Order;
    QList<Entry> m_entries;
};
