#pragma once

#include "ui/common/StatusChangeDialog.h"

// frmChangeOrderStatus and frmChangePaymentStatus: set one order status (with the status of the
// orders' line items) or one payment status on every order checked in the Orders list.
class ChangeOrderStatusDialog : public StatusChangeDialog {
    Q_OBJECT

public:
    enum class Target { OrderStatus, PaymentStatus };

    // Fills the list with every order status or every payment status.
    ChangeOrderStatusDialog(
        AppContext& context, Target target, CheckableRowModel* orders, StatusUndo* undo, QWidget* parent);
};
