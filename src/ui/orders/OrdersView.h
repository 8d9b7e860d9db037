#pragma once

#include "ui/common/RecordListPanel.h"

struct RecentOptions;
class OrderDateListBy;

// The Orders view (picOrders): lists customers' orders with their customer, status and money
// columns, filtered and sorted.
class OrdersView : public RecordListPanel {
    Q_OBJECT

public:
    OrdersView(AppContext& context, QWidget* parent = nullptr);

    void Search() override;
    QWidget* firstControl() const override;

    void fillCombos();
    // Returns whether the view must not search on its first showing.
    bool applyPreferences(const RecentOptions& options);
    void storePreferences(RecentOptions& options) const;

private:
    void buildControls();
    bool anyChecked(const QString& message);

    QComboBox* m_status;
    OrderDateListBy* m_listBy;
    QCheckBox* m_softwareOnly;
    QComboBox* m_sortBy;
    qint16 m_sortIndex = 0;
};
