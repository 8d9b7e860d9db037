#pragma once

#include "data/ChangeHistory.h"
#include "ui/common/RecordListPanel.h"

class QDateEdit;

// The history of changes as a list, newest first: the whole history with its filters (user, days,
// kind, table, text in any value), or one record's entries only. Nothing in it changes an entry.
class HistoryView : public RecordListPanel {
    Q_OBJECT

public:
    // With a record (table and record of the filter set) the view lists that record's entries and
    // offers no filters.
    HistoryView(AppContext& context, const HistoryFilter& record = {}, QWidget* parent = nullptr);

    void Search() override;
    QWidget* firstControl() const override;
    void fillFilterLists() override;
    bool restoreChoices(const RecentOptions&) override { return false; }
    void storeChoices(RecentOptions&) const override { }

    // The filters as chosen now.
    HistoryFilter filter() const;

protected:
    QString nothingToListFor(const DbError& error) const override;

private:
    HistoryFilter m_record;
    QComboBox* m_user = nullptr;
    QCheckBox* m_fromOn = nullptr;
    QDateEdit* m_from = nullptr;
    QCheckBox* m_toOn = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_table = nullptr;
    QPushButton* m_search = nullptr;
};
