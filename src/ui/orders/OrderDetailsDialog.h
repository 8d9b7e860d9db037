#pragma once

#include "data/RecordVersion.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

class AppContext;
class CheckableRowModel;
class QCheckBox;
class QLabel;
class QPushButton;
class FlatListView;

// frmOrderDetails: the line items of the orders checked in the Orders list, one order at a time,
// with stepping between them and the deletion of checked line items of the order shown.
class OrderDetailsDialog : public QDialog {
    Q_OBJECT

public:
    // The checked orders as four parallel lists, in list order.
    struct Orders {
        QStringList numbers;
        QStringList dates;
        QStringList statuses;
        QStringList paymentStatuses;
    };

    OrderDetailsDialog(AppContext& context, Orders orders, QWidget* parent = nullptr);

    // Shows the first order; false, after telling the user, when it cannot be shown.
    bool load();
    void ShowOrderAt(int index);

    CheckableRowModel* lineItems() const { return m_model; }

private:
    void deleteSelected();
    void print();

    AppContext& m_context;
    Orders m_orders;
    int m_index = 0;
    QHash<QString, RecordVersion> m_itemVersions; // by product id, as listed
    QLabel* m_number;
    QLabel* m_date;
    QLabel* m_status;
    QLabel* m_payment;
    CheckableRowModel* m_model;
    FlatListView* m_list;
    QCheckBox* m_selectAll;
    QPushButton* m_previous;
    QPushButton* m_next;
};
