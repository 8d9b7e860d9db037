#include "OrdersView.h"

#include "app/AppContext.h"
#include "app/AppInfo.h"
#include "app/Messenger.h"
#include "config/RecentOptions.h"
#include "data/DataAccess.h"
#include "data/ListRows.h"
#include "data/ReadQueries.h"
#include "ui/common/ViewHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OrdersView::OrdersView(AppContext& context, QWidget* parent) : RecordListPanel(context, parent)
{
    setObjectName(u"picOrders"_s);
    buildControls();
}

void OrdersView::buildControls()
{
    QLabel* heading = title(u"lblOrderTop"_s, u" Order Console"_s);
    m_status = combo(u"cmbOrderStatus"_s);
    m_byDate = option(u"optOrderDate"_s, u"By Order Date"_s);
    m_start = new QDateEdit(this);
    m_start->setObjectName(u"dtpOrderStart"_s);
    m_start->setCalendarPopup(true);
    m_end = new QDateEdit(this);
    m_end->setObjectName(u"dtpOrderEnd"_s);
    m_end->setCalendarPopup(true);
    m_byName = option(u"optOrderLName"_s, u"Last Name"_s);
    m_lastName = lineEdit(u"txtOrderLName"_s);
    m_all = option(u"optOrderAll"_s, u"All"_s);
    m_softwareOnly = new QCheckBox(u"List orders with software products only"_s, this);
    m_softwareOnly->setObjectName(u"chkOrderSoftwareOnly"_s);
    m_sortBy = combo(u"cmbOrderSortBy"_s);
    m_sortBy->addItems({ u"Order Number"_s, u"Order Date"_s, u"Last Name, First Name"_s, u"Order Status"_s,
        u"Payment Status"_s });
    QPushButton* search = button(u"cmdOrderReload"_s, u"Search"_s);
    QPushButton* clearAll = createClearAll(u"cmdOrderClearAll"_s);
    QCheckBox* selectAll = createSelectAll(u"chkOrder"_s);
    createList(u"lvOrder"_s, u" Order Console"_s,
        { u"Order Number"_s, u"Order Date"_s, u"Customer Id"_s, u"Customer Email"_s, u"First Name"_s,
            u"Last Name"_s, u"Order Status"_s, u"Payment Status"_s, u"Payment Comments"_s, u"Software"_s,
            u"Sub Total"_s, u"Tax"_s, u"Shipping & Handling"_s, u"Grand Total"_s });
    QPushButton* details = button(u"cmdOrderDetails"_s, u"View Order Details"_s);
    QPushButton* changeStatus = button(u"cmdOrderChangeStatus"_s, u"Change Order Status"_s);
    QPushButton* changePayment = button(u"cmdOrderChangePStatus"_s, u"Change Payment Status"_s);

    auto* listBy = new QGroupBox(u"List"_s, this);
    listBy->setObjectName(u"frameOrdersListBy"_s);
    auto* listGrid = new QGridLayout(listBy);
    listGrid->addWidget(m_byDate, 0, 0);
    listGrid->addWidget(label(u"lblOrderFrom"_s, u"From:"_s, m_start), 0, 1);
    listGrid->addWidget(m_start, 0, 2);
    listGrid->addWidget(label(u"lblOrderTo"_s, u"To:"_s, m_end), 0, 3);
    listGrid->addWidget(m_end, 0, 4);
    listGrid->addWidget(m_byName, 1, 0);
    listGrid->addWidget(m_lastName, 1, 1, 1, 4);
    listGrid->addWidget(m_all, 2, 0);

    auto* filters = new QGridLayout;
    filters->addWidget(label(u"lblOrderOrderStatus"_s, u"Order Status:"_s, m_status), 0, 0);
    filters->addWidget(m_status, 0, 1);
    filters->addWidget(m_softwareOnly, 1, 0, 1, 2);
    filters->addWidget(label(u"lblOrderSortBy"_s, u"Sort By:"_s, m_sortBy), 2, 0);
    filters->addWidget(m_sortBy, 2, 1);
    filters->addWidget(listBy, 0, 2, 3, 1);
    filters->setColumnStretch(3, 1);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(search);
    listRow->addWidget(clearAll);
    listRow->addWidget(selectAll);
    listRow->addStretch();
    auto* commands = new QHBoxLayout;
    commands->addWidget(details);
    commands->addWidget(changeStatus);
    commands->addWidget(changePayment);
    commands->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(filters);
    layout->addLayout(listRow);
    layout->addWidget(list(), 1);
    layout->addLayout(commands);

    setTabOrder(m_status, m_softwareOnly);
    setTabOrder(m_softwareOnly, m_sortBy);
    setTabOrder(m_sortBy, m_byDate);
    setTabOrder(m_byDate, m_start);
    setTabOrder(m_start, m_end);
    setTabOrder(m_end, m_byName);
    setTabOrder(m_byName, m_lastName);
    setTabOrder(m_lastName, m_all);
    setTabOrder(m_all, search);
    setTabOrder(search, clearAll);
    setTabOrder(clearAll, selectAll);
    setTabOrder(selectAll, list());
    setTabOrder(list(), details);
    setTabOrder(details, changeStatus);
    setTabOrder(changeStatus, changePayment);

    connect(search, &QPushButton::clicked, this, &OrdersView::Search);
    connect(m_status, &QComboBox::activated, this, &OrdersView::searchUnlessLoading);
    connect(m_sortBy, &QComboBox::activated, this, [this](int position) { sortChosen(position, m_sortIndex); });
    connect(m_lastName, &QLineEdit::textEdited, this, [this] { m_byName->setChecked(true); });
    connect(m_start, &QDateEdit::dateChanged, this, [this] { m_byDate->setChecked(true); });
    connect(m_end, &QDateEdit::dateChanged, this, [this] { m_byDate->setChecked(true); });
    connect(details, &QPushButton::clicked, this,
        [this] { anyChecked(u"Please select one or more orders to view details."_s); });
    connect(changeStatus, &QPushButton::clicked, this,
        [this] { anyChecked(u"Please select one or more orders to change order status."_s); });
    connect(changePayment, &QPushButton::clicked, this,
        [this] { anyChecked(u"Please select one or more orders to change payment status."_s); });
}

QWidget* OrdersView::firstControl() const
{
    return m_status;
}

bool OrdersView::anyChecked(const QString& message)
{
    if (!model()->checkedRows().isEmpty())
        return true;
    m_context.messenger.inform(AppInfo::AppTitle, message);
    return false;
}

void OrdersView::fillCombos()
{
    const SchemaMap& schema = m_context.schema;
    ResultSet rows = ReadQueries(*m_context.data).GetOrderStatuses();
    m_status->clear();
    m_status->addItem(u" All"_s, -1);
    const int id = rows.columnIndex(schema.column(u'i', u"primary-key"_s));
    const int name = rows.columnIndex(schema.column(u'i', u"order-status"_s));
    while (rows.next())
        m_status->addItem(u" "_s + rows.text(name), rows.value(id));
}

bool OrdersView::applyPreferences(const RecentOptions& options)
{
    m_softwareOnly->setChecked(options.softwareOrdersOnly != 0);
    {
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        m_start->setDate(options.orderStartDate);
        m_end->setDate(options.orderEndDate);
    }
    bool searchedOnce = true;
    if (options.orderListBy == u"Order date") {
        m_byDate->setChecked(true);
        searchedOnce = false;
    } else if (options.orderListBy == u"Last Name") {
        m_byName->setChecked(true);
    } else {
        m_all->setChecked(true);
    }
    ViewHelpers::selectPosition(m_status, options.orderStatusPosition);
    ViewHelpers::selectPosition(m_sortBy, options.orderOrderBy);
    m_sortIndex = qint16(m_sortBy->currentIndex());
    return searchedOnce;
}

void OrdersView::storePreferences(RecentOptions& options) const
{
    options.orderListBy = m_byDate->isChecked() ? u"Order date"_s : m_byName->isChecked() ? u"Last Name"_s : u"All"_s;
    options.orderStartDate = m_start->date();
    options.orderEndDate = m_end->date();
    options.orderStatusPosition = qint16(m_status->currentIndex());
    options.orderOrderBy = qint16(m_sortBy->currentIndex());
    options.softwareOrdersOnly = m_softwareOnly->isChecked() ? 1 : 0;
}

void OrdersView::Search()
{
    if (m_sortBy->currentIndex() < 0)
        m_sortBy->setCurrentIndex(0);
    const qint16 sortIndex = qint16(m_sortBy->currentIndex());
    const qint16 status = qint16(ViewHelpers::idFilter(m_status));
    const qint16 softwareOnly = m_softwareOnly->isChecked() ? 1 : 0;

    QDateTime from;
    QDateTime to;
    QString pattern;
    if (m_byDate->isChecked()) {
        from = ViewHelpers::rangeStart(m_start->date());
        to = ViewHelpers::rangeEnd(m_end->date());
    } else if (m_byName->isChecked()) {
        pattern = likePattern(m_lastName->text());
    }

    ResultSet result = ReadQueries(*m_context.data).GetOrders(status, sortIndex, from, to, pattern, softwareOnly);
    std::vector<CheckableRowModel::Row> rows;
    if (result.isOpen()) {
        const ListRows::OrderRows builder(result, m_context.schema);
        while (result.next())
            rows.push_back(CheckableRowModel::Row::make(builder.texts(), builder.key()));
    }
    showRows(std::move(rows), u"No matching Order could be found..."_s);
}
