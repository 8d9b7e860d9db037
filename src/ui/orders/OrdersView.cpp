/*
 * Shows the Orders list on top of RecordListPanel. Filters for order status, payment status, a
 * date or last-name range, software-only orders and sort order feed Search(). Search() checks the
 * text lengths, clears the list and fills it from ordersCommand. The action buttons work on the
 * checked rows: details opens OrderDetailsDialog with parallel lists of the checked orders'
 * fields, and each status change opens ChangeOrderStatusDialog, then searches again when changes
 * were applied. restoreChoices() and storeChoices() move the filter positions to and from
 * RecentOptions, and fillFilterLists() reloads the two status combos from the database.
 */
#include "OrdersView.h"

#include "ChangeOrderStatusDialog.h"
#include "OrderDetailsDialog.h"
#include "config/RecentOptions.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ReadQueries.h"
#include "lists/ListRows.h"
#include "lists/ListTotals.h"
#include "ui/common/FlatListView.h"
#include "ui/common/OrderDateListBy.h"
#include "ui/common/ViewHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OrdersView::OrdersView(AppContext& context, QWidget* parent)
    : RecordListPanel(context, parent)
{
    setObjectName(u"picOrders"_s);
    buildControls();
}

void OrdersView::buildControls()
{
    QLabel* heading = title(u"lblOrderTop"_s, u" Order Console"_s);
    m_status = combo(u"cmbOrderStatus"_s);
    m_paymentStatus = combo(u"cmbOrderPaymentStatus"_s);
    m_listBy = new OrderDateListBy(
        { u"frameOrdersListBy"_s, u"optOrderDate"_s, u"lblOrderFrom"_s, u"dtpOrderStart"_s, u"lblOrderTo"_s,
            u"dtpOrderEnd"_s, u"optOrderLName"_s, u"txtOrderLName"_s, u"optOrderAll"_s },
        this);
    m_softwareOnly = new QCheckBox(u"List orders with software products only"_s, this);
    m_softwareOnly->setObjectName(u"chkOrderSoftwareOnly"_s);
    m_sortBy = combo(u"cmbOrderSortBy"_s);
    // Search() passes the position in this list to ordersCommand as the sort index, and
    // storeChoices() saves it as orderOrderBy, so reordering these entries changes what saved
    // values and the query mean.
    m_sortBy->addItems({ u"Order Number"_s, u"Order Date"_s, u"Last Name, First Name"_s, u"Order Status"_s,
        u"Payment Status"_s });
    QPushButton* search = button(u"cmdOrderReload"_s, u"&Search"_s);
    QPushButton* clearAll = createClearAll(u"cmdOrderClearAll"_s);
    QCheckBox* selectAll = createSelectAll(u"chkOrder"_s);
    createList(u"lvOrder"_s, u" Order Console"_s, ListColumns::orders());
    QPushButton* details = button(u"cmdOrderDetails"_s, u"View Order Deta&ils"_s);
    QPushButton* changeStatus = button(u"cmdOrderChangeStatus"_s, u"Chan&ge Order Status"_s);
    QPushButton* changePayment = button(u"cmdOrderChangePStatus"_s, u"Change Payment Stat&us"_s);

    auto* filters = new QGridLayout;
    filters->addWidget(label(u"lblOrderOrderStatus"_s, u"Order Status:"_s, m_status), 0, 0);
    filters->addWidget(m_status, 0, 1);
    filters->addWidget(label(u"lblOrderPaymentStatus"_s, u"&Payment Status:"_s, m_paymentStatus), 1, 0);
    filters->addWidget(m_paymentStatus, 1, 1);
    filters->addWidget(m_softwareOnly, 2, 0, 1, 2);
    filters->addWidget(label(u"lblOrderSortBy"_s, u"Sort By:"_s, m_sortBy), 3, 0);
    filters->addWidget(m_sortBy, 3, 1);
    // The list-by frame spans all four filter rows in column 2, and column 3 stretches to take the
    // spare width.
    filters->addWidget(m_listBy, 0, 2, 4, 1);
    filters->setColumnStretch(3, 1);

    QLineEdit* find = createFind(u"txtOrderFind"_s, u"order number, e-mail, name or payment comment"_s);
    arrange(heading, filters, { findLabel(), find, search, clearAll, selectAll },
        { details, changeStatus, changePayment });
    // The tab chain runs through the filters, then the list-by frame's own controls, then find,
    // search, the list and the action buttons.
    setTabChain(QList<QWidget*> { m_status, m_paymentStatus, m_softwareOnly, m_sortBy } + m_listBy->tabOrder()
        + QList<QWidget*> {
            find, search, clearAll, selectAll, list(), details, changeStatus, changePayment });

    setSearchButton(search);
    connect(search, &QPushButton::clicked, this, &OrdersView::searchClicked);
    // Sub Total, Tax and Grand Total of the listed orders, and of the ticked ones when any are.
    setTotals([](const CheckableRowModel::TextSnapshot& rows) {
        const ListColumns::Table& columns = ListColumns::orders();
        // These are the indexes of the columns totalled by sum; sums.value(i) belongs to
        // amounts[i].
        const std::vector<int> amounts = columns.totalled(ListColumns::Total::Sum);
        const auto line = [&](bool tickedOnly) {
            const QStringList sums = ListTotals::sums(rows, amounts, tickedOnly);
            QStringList parts;
            for (size_t i = 0; i < amounts.size(); ++i)
                parts << columns.at(amounts[i]).header + u' ' + sums.value(qsizetype(i));
            return parts.join(u", "_s);
        };
        QString text = line(false);
        // rows.checked holds char(1) for each ticked row, so the ticked part is added only when at
        // least one row is ticked.
        if (std::find(rows.checked.begin(), rows.checked.end(), char(1)) != rows.checked.end())
            text += u"; ticked: "_s + line(true);
        return text;
    });
    // activated fires only on a user choice, not on setCurrentIndex from code, so restoring
    // positions does not start a search through these connections.
    connect(m_status, &QComboBox::activated, this, &OrdersView::searchUnlessRestoring);
    connect(m_paymentStatus, &QComboBox::activated, this, &OrdersView::searchUnlessRestoring);
    // The lambda also passes m_sortIndex, the sort position kept in this view, along with the
    // newly chosen position.
    connect(
        m_sortBy, &QComboBox::activated, this, [this](int position) { sortChosen(position, m_sortIndex); });
    connect(details, &QPushButton::clicked, this, &OrdersView::viewDetails);
    connect(changeStatus, &QPushButton::clicked, this, [this] { this->changeStatus(false); });
    connect(changePayment, &QPushButton::clicked, this, [this] { this->changeStatus(true); });
}

QWidget* OrdersView::firstControl() const
{
    // The order status filter is the first control, where focus goes when the view is entered.
    return m_status;
}

bool OrdersView::anyChecked(const QString& message)
{
    // With nothing checked the user is told the given message and false is returned, so each
    // action stops before opening its dialog.
    if (!model()->checkedRows().isEmpty())
        return true;
    m_context.messenger.inform(AppInfo::AppTitle, message);
    return false;
}

void OrdersView::viewDetails()
{
    if (!anyChecked(u"Please select one or more orders to view details."_s))
        return;
    // Order Number, Order Date, Order Status and Payment Status of each checked row, in list order.
    OrderDetailsDialog::Orders orders;
    const ListColumns::Table& columns = ListColumns::orders();
    // Each column is found through indexOf, so the four lists stay right even if the column order
    // of the orders table changes.
    for (int row : model()->checkedRows()) {
        const CheckableRowModel::Row& checked = model()->row(row);
        orders.numbers << checked.text(columns.indexOf(OrderColumn::Id));
        orders.dates << checked.text(columns.indexOf(OrderColumn::OrderDate));
        orders.statuses << checked.text(columns.indexOf(OrderColumn::OrderStatus));
        orders.paymentStatuses << checked.text(columns.indexOf(OrderColumn::PaymentStatus));
    }
    OrderDetailsDialog dialog(m_context, orders, window());
    // exec() runs only when load() showed the first order; load() has already told the user when
    // it could not.
    if (dialog.load())
        dialog.exec();
}

void OrdersView::changeStatus(bool paymentStatus)
{
    if (!anyChecked(paymentStatus ? u"Please select one or more orders to change payment status."_s
                                  : u"Please select one or more orders to change order status."_s))
        return;
    // The dialog gets the model and the undo object, so it acts on the checked rows and can record
    // the change.
    ChangeOrderStatusDialog dialog(m_context,
        paymentStatus ? ChangeOrderStatusDialog::Target::PaymentStatus
                      : ChangeOrderStatusDialog::Target::OrderStatus,
        model(), m_undo, window());
    // The order status shown by the filter, which has " All" first; the payment status dialog
    // starts with nothing chosen.
    if (!paymentStatus)
        dialog.preselect(m_status->currentIndex() >= 1 ? m_status->currentIndex() - 1 : 0);
    dialog.exec();
    // The list is searched again only when the dialog applied a change, so it shows the new
    // statuses.
    if (dialog.changesApplied())
        Search();
}

void OrdersView::fillFilterLists()
{
    const SchemaMap& schema = m_context.schema;
    ReadQueries queries(*m_context.data);
    // Each combo is filled from its query, using the schema's key column as the id and the status
    // column as the shown text.
    ViewHelpers::fillFilter(m_status, queries.GetOrderStatuses(), schema.column(u'i', u"primary-key"_s),
        schema.column(u'i', u"order-status"_s));
    ViewHelpers::fillFilter(m_paymentStatus, queries.GetPaymentStatuses(),
        schema.column(u'j', u"primary-key"_s), schema.column(u'j', u"payment-status"_s));
}

bool OrdersView::restoreChoices(const RecentOptions& options)
{
    // The software-only choice is stored as 0 or 1.
    m_softwareOnly->setChecked(options.softwareOrdersOnly != 0);
    // The result of apply() on the list-by frame is what restoreChoices returns, unchanged.
    const bool searchedOnce
        = m_listBy->apply(options.orderListBy, options.orderStartDate, options.orderEndDate);
    ViewHelpers::selectPosition(m_status, options.orderStatusPosition);
    ViewHelpers::selectPosition(m_paymentStatus, options.orderPaymentStatusPosition);
    ViewHelpers::selectPosition(m_sortBy, options.orderOrderBy);
    // m_sortIndex is kept in step with the restored sort position before any sort choice passes it
    // on.
    m_sortIndex = qint16(m_sortBy->currentIndex());
    return searchedOnce;
}

void OrdersView::storeChoices(RecentOptions& options) const
{
    options.orderListBy = m_listBy->listBy();
    options.orderStartDate = m_listBy->startDate();
    options.orderEndDate = m_listBy->endDate();
    // Combo positions are stored, not ids, narrowed to qint16; the order status keeps -1 when
    // nothing is chosen.
    options.orderStatusPosition = qint16(m_status->currentIndex());
    // The payment status position is clamped so that no choice (-1) is stored as 0.
    options.orderPaymentStatusPosition = qint16(std::max(0, m_paymentStatus->currentIndex()));
    options.orderOrderBy = qint16(m_sortBy->currentIndex());
    options.softwareOrdersOnly = m_softwareOnly->isChecked() ? 1 : 0;
}

void OrdersView::Search()
{
    // With no sort chosen, the first entry (Order Number) is used and set in the combo.
    if (m_sortBy->currentIndex() < 0)
        m_sortBy->setCurrentIndex(0);
    const qint16 sortIndex = qint16(m_sortBy->currentIndex());
    // The everything check below treats -1 from idFilter as no status filter.
    const qint16 status = qint16(ViewHelpers::idFilter(m_status));
    const qint16 paymentStatus = qint16(ViewHelpers::idFilter(m_paymentStatus));
    const qint16 softwareOnly = m_softwareOnly->isChecked() ? 1 : 0;

    const OrderDateListBy::Filter filter = m_listBy->filter();
    const ReadQueries queries(*m_context.data);
    // Each text is checked against the longest its columns take, together with the box that holds
    // it; a false result ends the search with the old rows still listed.
    if (!searchTextsFit({ { u"The text in Find"_s, findText(),
                              queries.longestOf(ReadQueries::ordersFindColumns()), findBox() },
            { u"The Last Name"_s, filter.lastNamePattern, queries.longestOf({ { u'f', u"last-name"_s } }),
                m_listBy->lastNameBox() } }))
        return;
    // The search covers everything only when no filter, date, last name or find text is set.
    setSearchCoversEverything(status == -1 && paymentStatus == -1 && softwareOnly == 0
        && !filter.from.isValid() && !filter.to.isValid() && filter.lastNamePattern.isEmpty()
        && findText().isEmpty());
    // Clearing happens only after the length check has passed.
    clearForSearch(); // the old rows go before the new ones are read
    // The argument order differs from the field order: the software-only flag and the find text
    // come before the payment status, which is last.
    const Command query = queries.ordersCommand(status, sortIndex, filter.from, filter.to,
        filter.lastNamePattern, softwareOnly, findText(), paymentStatus);
    fillList(
        query,
        [](const ResultSet& rows) {
            // The builder is held by a shared_ptr, so it stays alive as long as any copy of the
            // row lambda does.
            auto builder = std::make_shared<ListRows::OrderRows>(rows);
            // Each call adds the current row in packed form, with its key, to the batch being
            // filled.
            return
                [builder](CheckableRowModel::Rows& batch) { batch.add(builder->packed(), builder->key()); };
        },
        u"Order"_s, u"No matching Order could be found..."_s);
}
