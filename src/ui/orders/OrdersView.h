#pragma once

#include "ui/common/RecordListPanel.h"

struct RecentOptions;
class QDateEdit;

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
    QRadioButton* m_byDate;
    QRadioButton* m_byName;
    QRadioButton* m_all;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QLineEdit* m_lastName;
    QCheckBox* m_softwareOnly;
    QComboBox* m_sortBy;
    qint16 m_sortIndex = 0;
};
