/*
 * Shows the orders checked in the Orders list one at a time. The heading labels come from the
 * parallel lists given to the constructor, while the line items are read again from the database
 * at each step. load() has to run before exec(): it rejects the dialog when there is no order
 * number or no data access, and otherwise shows index 0. ShowOrderAt() records a RecordVersion for
 * each listed product. deleteSelected() checks each checked item against that version inside its
 * own transaction before deleting it, then reads the order again. print() rebuilds the heading
 * from the label texts.
 */
#include "OrderDetailsDialog.h"

#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DeleteStatements.h"
#include "data/ReadQueries.h"
#include "data/RecordVersion.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListRows.h"
#include "ui/common/FlatListView.h"
#include "ui/common/HistoryButton.h"
#include "ui/common/ListExport.h"
#include "ui/common/ListPrint.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OrderDetailsDialog::OrderDetailsDialog(AppContext& context, Orders orders, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_orders(std::move(orders))
{
    setObjectName(u"frmOrderDetails"_s);
    setWindowTitle(u" Order Details"_s);
    setModal(true);

    // The heading labels can be selected with the mouse, so an order number can be copied out of
    // the window.
    const auto label = [this](const QString& name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_number = label(u"lblOrderDetailsOrdNum"_s, u"Order Number: "_s);
    m_date = label(u"lblOrderDetailsOrdDate"_s, u"Order Date: "_s);
    m_status = label(u"lblOrderDetailsOrdStatus"_s, u"Order Status: "_s);
    m_payment = label(u"lblOrderDetailsPayStatus"_s, u"Payment Status: "_s);
    QLabel* itemsLabel = label(u"lblOrderDetailsOrdLineItems"_s, u"Order &Line Items:"_s);

    // The model starts empty with the line-item columns described; ShowOrderAt fills it for each
    // order.
    m_model = new CheckableRowModel({}, this);
    m_model->describe(ListColumns::lineItems());
    m_list = new FlatListView(this);
    m_list->setObjectName(u"lvOrderDetails"_s);
    m_list->setAccessibleName(u"Order Line Items"_s);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setModel(m_model);
    // With the last section not stretched, the ResizeToContents pass after each load sizes every
    // column to its text.
    m_list->header()->setStretchLastSection(false);
    ListExport::addToContextMenu(m_list, m_context.messenger, &m_context.preferences);
    itemsLabel->setBuddy(m_list);

    m_selectAll = new QCheckBox(u"Select/Deselect all"_s, this);
    m_selectAll->setObjectName(u"chkOrderDetails"_s);
    m_previous = new QPushButton(u"< Previous"_s, this);
    m_previous->setObjectName(u"cmdOrderDetailsPrevious"_s);
    m_next = new QPushButton(u"Next >"_s, this);
    m_next->setObjectName(u"cmdOrderDetailsNext"_s);
    auto* remove = new QPushButton(u"Delete Selected Items"_s, this);
    remove->setObjectName(u"cmdOrderDetailsDelete"_s);
    auto* print = new QPushButton(u"&Print..."_s, this);
    print->setObjectName(u"cmdOrderDetailsPrint"_s);
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdOrderDetailsOK"_s);
    close->setDefault(true);

    auto* heading = new QGridLayout;
    heading->addWidget(m_number, 0, 0);
    heading->addWidget(m_date, 0, 1);
    heading->addWidget(m_status, 1, 0);
    heading->addWidget(m_payment, 1, 1);
    heading->setColumnStretch(1, 1);
    auto* listTop = new QHBoxLayout;
    listTop->addWidget(itemsLabel);
    listTop->addStretch();
    listTop->addWidget(m_selectAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    // The lambda reads m_index when it is clicked, so the history follows the order shown; value()
    // gives an empty number if the index is out of range.
    buttons->addWidget(HistoryButton::create(
        u"cmdOrderDetailsHistory"_s, ChangeHistory::OrderTable,
        [this] { return m_orders.numbers.value(m_index); }, this));
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(listTop);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // The tab order runs from the check box through the list, the stepping buttons and the actions
    // to Close, which is also the default button.
    setTabOrder(m_selectAll, m_list);
    setTabOrder(m_list, m_previous);
    setTabOrder(m_previous, m_next);
    setTabOrder(m_next, remove);
    setTabOrder(remove, print);
    setTabOrder(print, close);
    resize(900, 420);
    m_list->setFocus();

    // clicked, unlike toggled, fires only on user clicks, so setting the box from code never
    // checks or unchecks rows.
    connect(m_selectAll, &QCheckBox::clicked, m_model, &CheckableRowModel::setAllChecked);
    // The stepping buttons are disabled at the ends, and ShowOrderAt ignores an index out of range
    // in any case.
    connect(m_previous, &QPushButton::clicked, this, [this] { ShowOrderAt(m_index - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowOrderAt(m_index + 1); });
    connect(remove, &QPushButton::clicked, this, &OrderDetailsDialog::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &OrderDetailsDialog::print);
}

bool OrderDetailsDialog::load()
{
    // An empty first order number is refused as well as an empty list, so the read below always
    // has an order to look up.
    if (m_orders.numbers.isEmpty() || m_orders.numbers.constFirst().isEmpty() || !m_context.data) {
        m_context.messenger.critical(
            AppInfo::AppTitle, u"Order details could not be loaded successfully for selected orders"_s);
        // The dialog is rejected before it is ever shown; the caller sees false and skips exec().
        reject();
        return false;
    }
    ShowOrderAt(0);
    return true;
}

void OrderDetailsDialog::ShowOrderAt(int index)
{
    const int count = int(m_orders.numbers.size());
    // An index out of range leaves both m_index and the shown order unchanged.
    if (index < 0 || index >= count)
        return;
    m_index = index;
    // The date and status lists may be shorter than the numbers; a missing entry shows as empty
    // text instead of reading past the end.
    const auto entry
        = [index](const QStringList& list) { return index < list.size() ? list.at(index) : QString(); };
    const QString orderNumber = entry(m_orders.numbers);

    // The model is cleared before the read, so a failed read leaves an empty list instead of the
    // previous order's items.
    m_model->clear();
    CheckableRowModel::Rows rows;
    QStringList products;
    ResultSet items = ReadQueries(*m_context.data).GetOrderLineItems(orderNumber);
    // If the result set did not open, the list stays empty and no message is shown.
    if (items.isOpen()) {
        const ListRows::TableRows builder(ListColumns::lineItems(), items, -1);
        while (items.next()) {
            const QStringList texts = builder.texts();
            // The first column's text serves both as the row key and as the product id used later
            // for versioning and deleting.
            rows.push_back(CheckableRowModel::Row::make(texts, texts.constFirst()));
            products << texts.constFirst();
        }
    }
    // What each line item holds as listed, so that a delete never removes one another desk changed.
    m_itemVersions.clear();
    // QHash::insert replaces an existing value, so a product listed twice keeps only the version
    // read last.
    for (const QString& product : std::as_const(products)) {
        m_itemVersions.insert(product,
            RecordVersion::read(*m_context.data,
                { u'd',
                    { { u"order-foreign-key"_s, Param::Text(orderNumber) },
                        { u"product-foreign-key"_s, Param::Text(product) } } }));
    }
    m_model->setRows(std::move(rows));
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);

    m_number->setText(u"Order Number: "_s + orderNumber);
    m_date->setText(u"Order Date: "_s + entry(m_orders.dates));
    m_status->setText(u"Order Status: "_s + entry(m_orders.statuses));
    m_payment->setText(u"Payment Status: "_s + entry(m_orders.paymentStatuses));

    // A stepping button that is about to be disabled must not keep the focus, or it gets lost.
    const bool hadFocus = m_previous->hasFocus() || m_next->hasFocus();
    // With three orders: at index 0 only Next is enabled, at 1 both are, and at 2 only Previous
    // is.
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index < count - 1);
    // Example: Next has the focus and the user steps to the last order. Next is disabled and loses
    // the focus, so it goes to Previous, or to the list if there is only one order.
    if (hadFocus && !m_previous->hasFocus() && !m_next->hasFocus())
        (m_next->isEnabled()              ? m_next
                : m_previous->isEnabled() ? m_previous
                                          : static_cast<QWidget*>(m_list))
            ->setFocus();
}

void OrderDetailsDialog::deleteSelected()
{
    // These are model row indexes of the checked line items; with none checked the method returns
    // before asking anything.
    const QList<int> checked = m_model->checkedRows();
    if (checked.isEmpty())
        return;
    Messenger& messenger = m_context.messenger;
    // Two confirmations are asked, both defaulting to No; a No to either one ends the method with
    // nothing deleted.
    if (!messenger.askYesNoDefaultNo(
            AppInfo::AppTitle, u"Are you sure you want to delete these order line items?"_s))
        return;
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"Would you like to continue deleting these order line items?"_s, Messenger::Icon::Warning))
        return;
    const QString orderNumber = m_orders.numbers.value(m_index);
    DataAccess& access = *m_context.data;
    DeleteStatements deletes(access, *m_context.history);
    int failed = 0;
    int changed = 0;
    // Each item gets its own transaction object scoped to the iteration, so every item is
    // committed or left on its own.
    for (int row : checked) {
        const QString product = m_model->row(row).text(0);
        // Each line item goes only while it still holds what was listed.
        DataAccess::Transaction transaction(access);
        const RecordVersion::Check check = m_itemVersions.value(product).stillHolds(access);
        // A changed or deleted item is counted apart from failures; any other check result that is
        // not Unchanged, a failed delete or a failed commit counts as a failure.
        if (check == RecordVersion::Check::Changed || check == RecordVersion::Check::Deleted)
            ++changed;
        else if (check != RecordVersion::Check::Unchanged
            || deletes.DeleteOrderLineItem(orderNumber, product) != Result::Succeeded
            || !transaction.commit())
            ++failed;
    }
    // The list shows what is really left, after a failure too.
    ShowOrderAt(m_index);
    // Both messages can appear. Example: 5 checked, 1 changed elsewhere and 1 failing gives a
    // warning "1 of 5" and then an error "1 of 5".
    if (changed > 0)
        messenger.warn(AppInfo::AppTitle,
            u"%1 of %2 selected order line items were not deleted: another user changed or deleted them since they were listed. The list now shows them as they are."_s
                .arg(changed)
                .arg(checked.size()));
    if (failed > 0)
        messenger.critical(AppInfo::AppTitle,
            u"There was a problem in deleting the selected order line items: %1 of %2 could not be deleted."_s
                .arg(failed)
                .arg(checked.size()));
}

void OrderDetailsDialog::print()
{
    // The order's fields as the window shows them ("Order Status: Paid"), then its line items.
    QList<std::pair<QString, QString>> fields;
    // Each label is split at its first colon: "Order Status: Paid" becomes the pair ("Order
    // Status", "Paid").
    for (const QLabel* field : { m_number, m_date, m_status, m_payment }) {
        const QString text = field->text();
        const qsizetype colon = text.indexOf(u':');
        fields.append({ text.left(colon).trimmed(), text.mid(colon + 1).trimmed() });
    }
    // The order number is taken from the first field, so the title reads "Order " followed by that
    // number.
    const QString title = u"Order "_s + fields.constFirst().second;
    // The clock's current time is passed to the record document along with the fields and the
    // line-item list.
    ListPrint::preview(
        ListPrint::recordDocument(title, fields, m_list, m_context.clock.now()), title, this, true);
}
