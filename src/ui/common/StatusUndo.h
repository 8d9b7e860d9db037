#pragma once

#include "data/BulkChanges.h"
#include "data/StatusChanges.h"

#include <QList>
#include <QObject>
#include <functional>

class AppContext;
class QWidget;

// The memory behind "Undo Last Status Change": the status the last bulk status change set and,
// for each record it changed, the status it had before. A new change replaces it; undoing, a
// configuration reload and a sign-out empty it.
class StatusUndo : public QObject {
    Q_OBJECT

public:
    using Entry = BulkChanges::Entry;

    explicit StatusUndo(QObject* parent = nullptr);

    void remember(StatusKind kind, qint16 statusSet, QList<Entry> entries);
    void clear();

    bool isAvailable() const { return !m_entries.isEmpty(); }
    StatusKind kind() const { return m_kind; }
    qsizetype count() const { return m_entries.size(); }

    // "Undo Last Status Change": asks, gives every record its previous status back off the window's
    // thread (BulkProgress), but only where the record still holds the status that was set, hands
    // the restored records to showRestored so that the lists show them, and tells how it went,
    // naming the records skipped because another user changed them since.
    using ShowRestored = std::function<void(StatusKind kind, const QList<Entry>& restored)>;
    void undo(AppContext& context, QWidget* window, const ShowRestored& showRestored);

signals:
    void availabilityChanged(bool available);

private:
    StatusKind m_kind = StatusKind::Order;
    qint16 m_statusSet = 0;
    QList<Entry> m_entries;
};
