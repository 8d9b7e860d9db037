/*
 * Sets up the shared status-change dialog either for order status or for payment status. texts()
 * supplies the object names, captions and messages for the chosen target, and the constructor
 * picks the matching StatusKind and fills the choice list from the matching read query. Without a
 * data connection the dialog is still built, but its list stays empty.
 */
#include "ChangeOrderStatusDialog.h"

#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ReadQueries.h"

using namespace Qt::StringLiterals;

namespace {

StatusChangeDialog::Texts texts(ChangeOrderStatusDialog::Target target)
{
    // Only OrderStatus gets these texts; any other target falls through to the payment status
    // texts below.
    if (target == ChangeOrderStatusDialog::Target::OrderStatus)
        return { u"frmChangeOrderStatus"_s, u" Change Order Status"_s, u"lblChangeOrderStatusTop"_s,
            u"Select the Order Status you want to change to:"_s, u"cmbOrderStatusChange"_s,
            u"cmdChangeOrderStatusOK"_s, u"cmdChangeOrderStatusCancel"_s,
            u"Please select the Order Status to change to continue."_s,
            u"Are you sure you want to change the order status of selected orders?"_s,
            u"There was a problem in changing order status of selected orders."_s,
            u"Order status of the selected orders was changed successfully."_s,
            u"There was a problem in changing order status for selected orders."_s };
    return { u"frmChangePaymentStatus"_s, u" Change Payment Status"_s, u"lblChangePaymentStatusTop"_s,
        u"Select the Payment Status you want to change to:"_s, u"cmbPaymentStatusChange"_s,
        u"cmdChangePaymentStatusOK"_s, u"cmdChangePaymentStatusCancel"_s,
        u"Please select the Payment Status to change to continue."_s,
        u"Are you sure you want to change the payment status of selected orders?"_s,
        u"There was a problem in changing payment status of selected orders."_s,
        u"Payment status of the selected orders was changed successfully."_s,
        u"There was a problem in changing payment status for selected orders."_s };
}

} // namespace

ChangeOrderStatusDialog::ChangeOrderStatusDialog(
    AppContext& context, Target target, CheckableRowModel* orders, StatusUndo* undo, QWidget* parent)
    : StatusChangeDialog(context, target == Target::OrderStatus ? StatusKind::Order : StatusKind::Payment,
        texts(target), orders, undo, parent)
{
    // With no data access there is nothing to read, so the list and the preselection are both
    // skipped.
    if (!context.data)
        return;
    ReadQueries queries(*context.data);
    // The key and caption column names come from the schema, so fillStatuses knows which columns
    // of the result to use as id and as shown text.
    if (target == Target::OrderStatus)
        fillStatuses(queries.GetOrderStatuses(), context.schema.column(u'i', u"primary-key"_s),
            context.schema.column(u'i', u"order-status"_s));
    else
        fillStatuses(queries.GetPaymentStatuses(), context.schema.column(u'j', u"primary-key"_s),
            context.schema.column(u'j', u"payment-status"_s));
    // -1 starts the dialog with nothing chosen; OrdersView may then preselect the order status its
    // filter shows.
    preselect(-1);
}
