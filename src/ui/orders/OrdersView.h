#pragma once

#include "ui/common/RecordListPanel.h"

struct RecentOptions;
class OrderDateListBy;
class StatusUndo;

// The Orders view (picOrders): lists customers' orders with their customer, status and money
// columns, filtered and sorted.
class OrdersView : public RecordListPanel {
    Q_OBJECT

public:
    OrdersView(AppContext& context, QWidget* parent = nullptr);

    void Search() override;
    QWidget* firstControl() const override;

    void fillFilterLists() override;
    bool restoreChoices(const RecentOptions& options) override;
    void storeChoices(RecentOptions& options) const override;
    // Where the status dialogs leave what "Undo Last Status Change" restores.
    void setStatusUndo(StatusUndo* undo) { m_undo = undo; }

private:
    void buildControls();
    bool anyChecked(const QString& message);
    void viewDetails();
    void changeStatus(bool paymentStatus);

    QComboBox* m_status;
    QComboBox* m_paymentStatus;
    OrderDateListBy* m_listBy;
    QCheckBox* m_softwareOnly;
    QComboBox* m_sortBy;
    qint16 m_sortIndex = 0;
    StatusUndo* m_undo = nullptr;
};
