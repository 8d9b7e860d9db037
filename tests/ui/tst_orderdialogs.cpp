// Order details and the order and payment status dialogs, opened from the Orders view of the real
// main window on the sample data, and the undo of their changes.
#include "TestApp.h"
#include "WindowTest.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/FlatListView.h"
#include "ui/main/MainWindow.h"
#include "ui/orders/OrderDetailsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the order details dialog and the change order status and change payment status dialogs
// against the sample database, mostly through the real main window's Orders view. init starts a
// fresh TestApp before each test, opens the Orders view and sets standing Yes answers for routine
// confirmations; cleanup destroys the window before the messenger's end-of-test check. A test
// checks orders with listAndCheck and registers a whenModal handler before the click that opens a
// modal dialog, so the handler acts inside the dialog. It queues answers only for the questions it
// examines, then reads results back as SQL text and compares them with the messenger's recorded
// messages.
class TestOrderDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void detailsStepThroughThreeOrders();
    void detailsOfOneOrder();
    void detailsPrintWithTheirLineItems();
    void detailsWithoutFirstOrderNumber();
    void lineItemValues();
    void deleteSelectedItems();
    void itemsChangedMeanwhileAreNotDeleted();
    void statusPreselection();
    void paymentStatusNeedsAChoice();
    void answeringNoChangesNothing();
    void firstUpdateFails_data();
    void firstUpdateFails();
    void orderStatusAlsoSetsLineItems();
    void undoRestoresPreviousStatuses();
    void undoOfDeletedOrder();
    void keyboardAndNames();

private:
    // Searches under the window unless a parent is given, which lets the same helper reach
    // controls of a dialog built directly in a test.
    template <typename T> T* child(const QString& name, QObject* parent = nullptr)
    {
        return findControl<T>(parent ? parent : m_window.get(), name);
    }
    // Every button press in these tests goes through here, so the list waits come before and after
    // each one.
    void click(const QString& name, QObject* parent = nullptr)
    {
        // A Search clicked while a list still fills (a filter change started one) would stop it.
        waitForLists(m_window.get());
        QTest::mouseClick(child<QAbstractButton>(name, parent), Qt::LeftButton);
        // Waiting afterwards lets a search that the click started finish before the test reads the
        // list.
        waitForLists(m_window.get());
    }
    // The checkable model behind the Orders list; column 0 of a row holds the order number that
    // listAndCheck and the tests match on.
    CheckableRowModel* orders() { return listRows(m_window.get(), u"lvOrder"_s); }
    // Shows every order and checks the rows of the given order numbers.
    void listAndCheck(const QStringList& numbers)
    {
        // With the software-only filter on, fewer orders are listed; clearing it before the reload
        // is what makes the count below 15.
        child<QCheckBox>(u"chkOrderSoftwareOnly"_s)->setChecked(false);
        click(u"cmdOrderReload"_s);
        // Retries until the reload has filled the list with all 15 sample orders, so the loop
        // below sees every row.
        QTRY_COMPARE(orders()->rowCount(), 15);
        // Each row is set explicitly, so rows checked by an earlier step of the same test are
        // unchecked unless their number is given.
        for (int row = 0; row < orders()->rowCount(); ++row)
            orders()->setChecked(row, numbers.contains(orders()->row(row).text(0)));
    }
    QString sql(const QString& statement) { return m_app.database.sql(statement); }
    // The rows of a query, one after the other, separated by blanks.
    QString rows(const QString& statement) { return sql(statement).replace(u'\n', u' '); }
    // One token per order, as order:orderStatus/paymentStatus, e.g. 5:4/1 for order 5 with order
    // status 4 and payment status 1; used to prove nothing changed.
    QString orderStatuses()
    {
        return rows(
            u"SELECT order_id || ':' || order_status_id || '/' || payment_status_id FROM orders ORDER BY order_id"_s);
    }
    // One token per line item, as order.product:status, so a change to any item's status shows up
    // in a comparison.
    QString itemStatuses()
    {
        return rows(
            u"SELECT order_id || '.' || product_id || ':' || order_status_id FROM order_line_items ORDER BY order_id, product_id"_s);
    }
    // Runs the change command with the status dialog: picks the position (unless -1) and presses Change.
    void changeStatus(const QString& command, int position)
    {
        // The handler is registered before the command is clicked, because the click is what opens
        // the modal dialog it acts on.
        whenModal([position](QWidget* dialog) {
            auto* list = dialog->findChild<QComboBox*>();
            if (position >= 0)
                list->setCurrentIndex(position);
            // The same helper serves both dialogs; the OK button is picked by the dialog's object
            // name.
            const QString ok = dialog->objectName() == u"frmChangeOrderStatus"_s
                ? u"cmdChangeOrderStatusOK"_s
                : u"cmdChangePaymentStatusOK"_s;
            QTest::mouseClick(dialog->findChild<QPushButton*>(ok), Qt::LeftButton);
            // Rejecting here keeps a dialog that refused OK from staying open and blocking the
            // test.
            if (dialog->isVisible()) // left open: nothing chosen
                static_cast<QDialog*>(dialog)->reject();
        });
        click(command);
    }
    // Replaces any earlier queue; questions without a standing answer take these answers in order,
    // and a queued answer is taken ahead of a standing one, as answeringNoChangesNothing shows.
    void answer(std::initializer_list<Messenger::Answer> answers)
    {
        // Clearing first keeps answers left over from an earlier step from answering a later
        // question.
        m_app.messenger.answers.clear();
        for (Messenger::Answer a : answers)
            m_app.messenger.answers.enqueue(a);
    }
    // The undo action of the main window; its enabled state tells whether a status change is
    // waiting to be undone.
    QAction* undoEntry() { return child<QAction>(u"mnuUndoStatusChange"_s); }

    TestApp m_app;
    // Owned here and destroyed in cleanup, so each test starts on a new window.
    std::unique_ptr<MainWindow> m_window;
};

void TestOrderDialogs::init()
{
    QString error;
    // Every test needs a started app; the error text explains a failed start in the test log.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // The routine confirmations of status changes are answered Yes; every other question is queued.
    m_app.messenger.standing = {
        { u"Restore the previous status of "_s, Messenger::Answer::Yes },
        { u"Are you sure you want to change the order status of selected orders?"_s, Messenger::Answer::Yes },
        { u"Are you sure you want to change the payment status of selected orders?"_s,
            Messenger::Answer::Yes },
    };
    // Clearing the restriction and giving a 30-day date range ending today set up the Orders view
    // before the window is created, which reads them from the context.
    m_app.context->restricted = false;
    m_app.context->defaultEndDate = QDate::currentDate();
    m_app.context->defaultStartDate = QDate::currentDate().addDays(-30);
    m_window = showMainWindow(*m_app.context);
    // Opens the Orders view, which every test below relies on for its list and commands.
    click(u"cmdMOrder"_s);
}

void TestOrderDialogs::cleanup()
{
    // The window goes first so that messages it shows while closing are recorded before the
    // messenger's end check.
    m_window.reset();

    VERIFY_TEST_END(m_app.messenger);
}

void TestOrderDialogs::detailsStepThroughThreeOrders()
{
    // Orders 3, 5 and 13 are checked; the dialog steps through them in that order.
    listAndCheck({ u"3"_s, u"5"_s, u"13"_s });
    QStringList seen;
    // Each state is one string: the four labels, prev or - and next or - for the two buttons, then
    // the line item count.
    whenModal([&seen](QWidget* dialog) {
        const auto state = [dialog] {
            QStringList texts;
            for (const QString& name : { u"lblOrderDetailsOrdNum"_s, u"lblOrderDetailsOrdDate"_s,
                     u"lblOrderDetailsOrdStatus"_s, u"lblOrderDetailsPayStatus"_s })
                texts << dialog->findChild<QLabel*>(name)->text();
            texts << (dialog->findChild<QPushButton*>(u"cmdOrderDetailsPrevious"_s)->isEnabled() ? u"prev"_s
                                                                                                 : u"-"_s);
            texts << (dialog->findChild<QPushButton*>(u"cmdOrderDetailsNext"_s)->isEnabled() ? u"next"_s
                                                                                             : u"-"_s);
            texts << QString::number(
                dialog->findChild<FlatListView*>(u"lvOrderDetails"_s)->model()->rowCount());
            return texts.join(u'|');
        };
        // seen gets the object name, the title and four states: first order, Next, Next again,
        // then Previous back to the middle order.
        seen << dialog->objectName() << dialog->windowTitle() << state();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdOrderDetailsNext"_s), Qt::LeftButton);
        seen << state();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdOrderDetailsNext"_s), Qt::LeftButton);
        seen << state();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdOrderDetailsPrevious"_s), Qt::LeftButton);
        seen << state();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdOrderDetailsOK"_s), Qt::LeftButton);
    });
    click(u"cmdOrderDetails"_s);
    // Six entries show the handler ran to its end, pressing OK last.
    QCOMPARE(seen.size(), 6);
    QCOMPARE(seen[0], u"frmOrderDetails"_s);
    QCOMPARE(seen[1], u" Order Details"_s);
    // Returns an empty row when the number is not listed, which would make the label comparisons
    // fail.
    const auto rowOf = [this](const QString& number) {
        for (int row = 0; row < orders()->rowCount(); ++row)
            if (orders()->row(row).text(0) == number)
                return orders()->row(row);
        return CheckableRowModel::Row();
    };
    // Builds the expected state from the list row: column 1 is the date, 6 the order status and 7
    // the payment status.
    const auto expected = [&rowOf](const QString& number, const QString& buttons, int items) {
        const CheckableRowModel::Row row = rowOf(number);
        return u"Order Number: "_s + number + u"|Order Date: "_s + row.text(1) + u"|Order Status: "_s
            + row.text(6) + u"|Payment Status: "_s + row.text(7) + u'|' + buttons + u'|'
            + QString::number(items);
    };
    // Order 3 has one line item and only Next; order 5 has two with both buttons; order 13, the
    // last, has two and only Previous.
    QCOMPARE(seen[2], expected(u"3"_s, u"-|next"_s, 1));
    QCOMPARE(seen[3], expected(u"5"_s, u"prev|next"_s, 2));
    QCOMPARE(seen[4], expected(u"13"_s, u"prev|-"_s, 2));
    QCOMPARE(seen[5], expected(u"5"_s, u"prev|next"_s, 2));
    // Guards against the date comparison passing on two empty texts.
    QVERIFY(!rowOf(u"3"_s).text(1).isEmpty());
}

void TestOrderDialogs::detailsOfOneOrder()
{
    // Each inner list holds one value per order: numbers, dates, order statuses and payment
    // statuses; here a single order.
    OrderDetailsDialog dialog(*m_app.context, { { u"1"_s }, { u"d"_s }, { u"Completed"_s }, { u"Paid"_s } });
    QVERIFY(dialog.load());
    // With one order there is nowhere to step, so both navigation buttons are off.
    QVERIFY(!child<QPushButton>(u"cmdOrderDetailsPrevious"_s, &dialog)->isEnabled());
    QVERIFY(!child<QPushButton>(u"cmdOrderDetailsNext"_s, &dialog)->isEnabled());
    QCOMPARE(dialog.lineItems()->rowCount(), 2);
    QCOMPARE(child<QLabel>(u"lblOrderDetailsPayStatus"_s, &dialog)->text(), u"Payment Status: Paid"_s);
}

void TestOrderDialogs::detailsPrintWithTheirLineItems()
{
    OrderDetailsDialog dialog(*m_app.context, { { u"5"_s }, { u"d"_s }, { u"Completed"_s }, { u"Paid"_s } });
    QVERIFY(dialog.load());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QString printed;
    // The preview is modal too; its handler captures the preview's text for the checks below.
    whenModal([&printed](QWidget* preview) { printed = printPreviewText(preview); }, u"dlgPrintPreview"_s);
    QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier); // Print..., clicked a moment later
    // Retries until the delayed Print click has opened the preview and the handler has filled the
    // text.
    QTRY_VERIFY(!printed.isEmpty());
    QVERIFY2(printed.contains(u"Order 5"_s), qPrintable(printed));
    QVERIFY(printed.contains(u"Payment Status Paid"_s));
    QVERIFY(printed.contains(u"Product Name"_s));
    // Every listed product name must appear in the printed text, not only the header.
    for (int row = 0; row < dialog.lineItems()->rowCount(); ++row) {
        const QString product = dialog.lineItems()->row(row).text(1);
        QVERIFY2(printed.contains(product), qPrintable(product));
    }
}

void TestOrderDialogs::detailsWithoutFirstOrderNumber()
{
    // Two orders, the first with a null number; load must fail rather than show the second.
    OrderDetailsDialog dialog(
        *m_app.context, { { QString(), u"1"_s }, { u""_s, u""_s }, { u""_s, u""_s }, { u""_s, u""_s } });
    // A failed load reports once, as a critical message under the application title.
    QVERIFY(!dialog.load());
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Order details could not be loaded successfully for selected orders"_s });
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(m_app.messenger.last().title, u" Tessaly Desktop"_s);
}

void TestOrderDialogs::lineItemValues()
{
    // Product 3 of order 5 loses its tax, shipping and handling; product 7 keeps 7.50 + 2.00.
    sql(u"UPDATE order_line_items SET tax = NULL, shipping = NULL, handling = NULL, sub_total = NULL, software_flag = NULL WHERE order_id = 5 AND product_id = 3"_s);
    OrderDetailsDialog dialog(*m_app.context, { { u"5"_s }, { u""_s }, { u""_s }, { u""_s } });
    QVERIFY(dialog.load());
    QCOMPARE(dialog.lineItems()->rowCount(), 2);
    // The order of the two rows is not fixed, so they are placed by product id: slot 0 for product
    // 3, slot 1 for product 7.
    QStringList byProduct[2];
    for (int row = 0; row < 2; ++row) {
        const QStringList texts = dialog.lineItems()->row(row).texts();
        byProduct[texts[0] == u"3" ? 0 : 1] = texts;
    }
    const QStringList& bare = byProduct[0];
    // The eleven shown columns, then the values kept beside the five amounts.
    QCOMPARE(bare.size(), 16);
    // The five kept values equal the shown columns 2, 4, 5, 6 and 7, so each kept value matches
    // its shown column.
    QCOMPARE(bare.mid(11), (QStringList { bare[2], bare[4], bare[5], bare[6], bare[7] }));
    QCOMPARE(bare[1], u"Borealis Suite License"_s);
    // NULL amounts are shown as 0.00 rather than left blank.
    QCOMPARE(bare[4], u"0.00"_s); // sub total
    QCOMPARE(bare[5], u"0.00"_s); // tax
    QCOMPARE(bare[6], u"0.00"_s); // shipping & handling
    QCOMPARE(bare[8], QString()); // software flag, NULL
    QCOMPARE(bare[9], u"2"_s);
    QCOMPARE(bare[10], u"0"_s);
    // Shipping and handling share column 6: 7.50 + 2.00 = 9.50 for product 7.
    QCOMPARE(byProduct[1][6], u"9.50"_s);
    QCOMPARE(byProduct[1][9], QString()); // no keys ordered
    QCOMPARE(
        child<FlatListView>(u"lvOrderDetails"_s, &dialog)->model()->headerData(6, Qt::Horizontal).toString(),
        u"Shipping & Handling"_s);
}

// Another desk changes one of two checked line items after they were listed: that one stays, the
// other goes, and the user is told how many were left and why.
void TestOrderDialogs::itemsChangedMeanwhileAreNotDeleted()
{
    // Two rows are loaded and both checked before the database changes under them.
    OrderDetailsDialog dialog(
        *m_app.context, { { u"5"_s }, { u"a day"_s }, { u"Pending"_s }, { u"Unpaid"_s } });
    QVERIFY(dialog.load());
    QCOMPARE(dialog.lineItems()->rowCount(), 2);
    dialog.lineItems()->setChecked(0, true);
    dialog.lineItems()->setChecked(1, true);
    // The quantity bump makes this row differ from what was listed, so it is the one to be kept.
    const QString changed = dialog.lineItems()->row(0).text(0);
    sql(u"UPDATE order_line_items SET quantity = quantity + 1 WHERE order_id = 5 AND product_id = "_s
        + changed);
    // The first Yes confirms the delete, the second continues after the warning that
    // deleteSelectedItems shows.
    answer({ Messenger::Answer::Yes, Messenger::Answer::Yes });
    click(u"cmdOrderDetailsDelete"_s, &dialog);
    QCOMPARE(m_app.messenger.last().text,
        u"1 of 2 selected order line items were not deleted: another user changed or deleted them since they were listed. The list now shows them as they are."_s);
    // Only the changed product is left for order 5, and the reloaded list matches it.
    QCOMPARE(sql(u"SELECT product_id FROM order_line_items WHERE order_id = 5"_s), changed);
    QCOMPARE(dialog.lineItems()->rowCount(), 1);
    QCOMPARE(dialog.lineItems()->row(0).text(0), changed);
}

void TestOrderDialogs::deleteSelectedItems()
{
    OrderDetailsDialog dialog(
        *m_app.context, { { u"5"_s }, { u"a day"_s }, { u"Pending"_s }, { u"Unpaid"_s } });
    QVERIFY(dialog.load());
    const QString items = u"SELECT count(*) FROM order_line_items WHERE order_id = 5"_s;

    // With nothing checked the command returns without asking anything.
    click(u"cmdOrderDetailsDelete"_s, &dialog); // nothing checked
    QVERIFY(m_app.messenger.shown.isEmpty());

    dialog.lineItems()->setChecked(0, true);
    const QString product = dialog.lineItems()->row(0).text(0);
    // Answering No to the first question deletes nothing; the item count stays at 2.
    answer({ Messenger::Answer::No });
    click(u"cmdOrderDetailsDelete"_s, &dialog);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Are you sure you want to delete these order line items?"_s });
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Question);
    QCOMPARE(sql(items), u"2"_s);

    m_app.messenger.clear();
    // Yes then No: the warning after the confirmation is a Yes/No question, and No still leaves
    // both items.
    answer({ Messenger::Answer::Yes, Messenger::Answer::No });
    click(u"cmdOrderDetailsDelete"_s, &dialog);
    QCOMPARE(m_app.messenger.shown.size(), 2);
    QCOMPARE(m_app.messenger.last().text, u"Would you like to continue deleting these order line items?"_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    QCOMPARE(m_app.messenger.last().buttons, Messenger::Buttons::YesNo);
    QCOMPARE(sql(items), u"2"_s);

    m_app.messenger.clear();
    answer({ Messenger::Answer::Yes, Messenger::Answer::Yes });
    click(u"cmdOrderDetailsDelete"_s, &dialog);
    // Two questions and no success report; the checked product is gone and the list shrinks to one
    // row.
    QCOMPARE(m_app.messenger.shown.size(), 2); // no report afterwards
    QCOMPARE(sql(items), u"1"_s);
    QCOMPARE(sql(u"SELECT count(*) FROM order_line_items WHERE order_id = 5 AND product_id = "_s + product),
        u"0"_s);
    QCOMPARE(dialog.lineItems()->rowCount(), 1);

    // Every item gone: an empty list, the labels as they were.
    child<QCheckBox>(u"chkOrderDetails"_s, &dialog)->click();
    // The check-all box checks the one remaining row before the second delete.
    QVERIFY(dialog.lineItems()->isChecked(0));
    answer({ Messenger::Answer::Yes, Messenger::Answer::Yes });
    click(u"cmdOrderDetailsDelete"_s, &dialog);
    QCOMPARE(dialog.lineItems()->rowCount(), 0);
    QCOMPARE(sql(items), u"0"_s);
    QCOMPARE(child<QLabel>(u"lblOrderDetailsOrdStatus"_s, &dialog)->text(), u"Order Status: Pending"_s);
    // Order 5's items are gone while the 18 line items of other orders stay.
    QCOMPARE(sql(u"SELECT count(*) FROM order_line_items"_s), u"18"_s);
}

void TestOrderDialogs::statusPreselection()
{
    listAndCheck({ u"1"_s });
    // -2 is not a valid index, so a handler that never ran would fail the comparisons.
    int preselected = -2;
    QString caption;
    const auto look = [&](QWidget* dialog) {
        preselected = dialog->findChild<QComboBox*>()->currentIndex();
        caption = dialog->windowTitle() + u'|' + dialog->findChild<QComboBox*>()->itemText(0) + u'|'
            + QString::number(dialog->findChild<QComboBox*>()->count());
        static_cast<QDialog*>(dialog)->reject();
    };
    // The filter changes without a search; the status dialog takes its preselection from the
    // filter, shown by index 2 giving 1 and index 0 giving 0.
    auto* filter = child<QComboBox>(u"cmbOrderStatus"_s);
    filter->setCurrentIndex(2); // " Processing", without searching
    whenModal(look);
    click(u"cmdOrderChangeStatus"_s);
    // The caption joins title, first choice and count: four order statuses, starting with Pending.
    QCOMPARE(preselected, 1);
    QCOMPARE(caption, u" Change Order Status| Pending|4"_s);

    filter->setCurrentIndex(0);
    whenModal(look);
    click(u"cmdOrderChangeStatus"_s);
    QCOMPARE(preselected, 0);

    filter->setCurrentIndex(3);
    whenModal(look);
    click(u"cmdOrderChangePStatus"_s);
    // The payment dialog preselects nothing (-1) and offers three payment statuses; every dialog
    // was rejected, so no question was asked.
    QCOMPARE(preselected, -1);
    QCOMPARE(caption, u" Change Payment Status| Unpaid|3"_s);
    QVERIFY(m_app.messenger.shown.isEmpty());
}

void TestOrderDialogs::paymentStatusNeedsAChoice()
{
    listAndCheck({ u"1"_s });
    const QString before = orderStatuses();
    bool stayedOpen = false;
    // OK with no choice must leave the dialog open; Cancel then closes it.
    whenModal([&stayedOpen](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdChangePaymentStatusOK"_s), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdChangePaymentStatusCancel"_s), Qt::LeftButton);
    });
    click(u"cmdOrderChangePStatus"_s);
    // The refusal is a critical message and no order's statuses changed.
    QVERIFY(stayedOpen);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Please select the Payment Status to change to continue."_s });
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(orderStatuses(), before);
}

void TestOrderDialogs::answeringNoChangesNothing()
{
    listAndCheck({ u"1"_s, u"2"_s });
    const QString before = orderStatuses() + itemStatuses();
    // Counts list resets: a search after a declined change would reset the model.
    QSignalSpy resets(orders(), &QAbstractItemModel::modelReset);
    // The queued No is taken ahead of the standing Yes for this confirmation, which also states
    // the record count.
    answer({ Messenger::Answer::No });
    changeStatus(u"cmdOrderChangeStatus"_s, 0);
    QCOMPARE(m_app.messenger.texts(),
        QStringList {
            u"Are you sure you want to change the order status of selected orders?\n\n2 records will be changed."_s });
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Question);
    // After No the status dialog is closed too, not left open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(orderStatuses() + itemStatuses(), before);
    QCOMPARE(resets.count(), 0); // not searched again
    QVERIFY(!undoEntry()->isEnabled());
}

void TestOrderDialogs::firstUpdateFails_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("after");
    // Each row gives the command, the failure text and order 5's statuses afterwards; position 3
    // picks order status 4, position 2 payment status 3.
    QTest::newRow("order status") << u"cmdOrderChangeStatus"_s
                                  << u"There was a problem in changing order status of selected orders."_s
                                  << u"5:4/1"_s;
    QTest::newRow("payment status") << u"cmdOrderChangePStatus"_s
                                    << u"There was a problem in changing payment status of selected orders."_s
                                    << u"5:1/3"_s;
}

void TestOrderDialogs::firstUpdateFails()
{
    QFETCH(QString, command);
    QFETCH(QString, problem);
    QFETCH(QString, after);
    listAndCheck({ u"3"_s, u"5"_s });
    // Order 3 is still checked in the list, so its update finds no row while order 5's succeeds.
    sql(u"DELETE FROM orders WHERE order_id = 3"_s); // gone underneath, still listed
    changeStatus(command, command == u"cmdOrderChangeStatus" ? 3 : 2);
    // Two messages: the standing-Yes confirmation and the failure report.
    QCOMPARE(m_app.messenger.shown.size(), 2);
    // Which records were left is said beside the failure.
    QCOMPARE(m_app.messenger.last().text,
        problem
            + u"\n1 of 2 records were changed.\n1 could not be changed: they were no longer there, or the database changed no row for them."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(
        sql(u"SELECT order_id || ':' || order_status_id || '/' || payment_status_id FROM orders WHERE order_id = 5"_s),
        after);
    // The search after the change leaves 14 rows, order 3 being gone.
    QTRY_COMPARE(orders()->rowCount(), 14); // searched again
    // Only what was changed can be undone.
    QVERIFY(undoEntry()->isEnabled());
}

void TestOrderDialogs::orderStatusAlsoSetsLineItems()
{
    listAndCheck({ u"5"_s, u"13"_s });
    const QString otherOrders
        = u"SELECT order_status_id FROM order_line_items WHERE order_id NOT IN (5, 13) ORDER BY order_id, product_id"_s;
    const QString others = rows(otherOrders);
    // Position 2 is Completed, whose id 3 is written to the orders and to their line items.
    changeStatus(u"cmdOrderChangeStatus"_s, 2); // " Completed", id 3
    QCOMPARE(m_app.messenger.last().text, u"Order status of the selected orders was changed successfully."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Information);
    // Orders 5 and 13 have two line items each, so four items read 3.
    QCOMPARE(rows(u"SELECT order_status_id FROM order_line_items WHERE order_id IN (5, 13)"_s), u"3 3 3 3"_s);
    QCOMPARE(rows(otherOrders), others);
    QTRY_COMPARE(orders()->rowCount(), 15);

    // The payment status touches the order only.
    const QString items = itemStatuses();
    listAndCheck({ u"5"_s });
    // Position 1 is Paid, id 2; order 5 keeps order status 3 from the step above.
    changeStatus(u"cmdOrderChangePStatus"_s, 1); // " Paid", id 2
    QCOMPARE(
        m_app.messenger.last().text, u"Payment status of the selected orders was changed successfully."_s);
    QCOMPARE(sql(u"SELECT order_status_id || '/' || payment_status_id FROM orders WHERE order_id = 5"_s),
        u"3/2"_s);
    QCOMPARE(itemStatuses(), items);
}

void TestOrderDialogs::undoRestoresPreviousStatuses()
{
    QVERIFY(!undoEntry()->isEnabled());
    const QString orders0 = orderStatuses();
    const QString items0 = itemStatuses();
    listAndCheck({ u"3"_s, u"5"_s });
    // Position 3 is Cancelled, id 4, set on orders 3 and 5 and their line items.
    changeStatus(u"cmdOrderChangeStatus"_s, 3); // " Cancelled", id 4
    QVERIFY(orderStatuses() != orders0);
    QVERIFY(undoEntry()->isEnabled());
    // Another order changed meanwhile by hand stays as it is; order 5 is changed again by another
    // desk, and so keeps that desk's status.
    sql(u"UPDATE orders SET order_status_id = 4 WHERE order_id = 7"_s);
    sql(u"UPDATE orders SET order_status_id = 3 WHERE order_id = 5"_s);
    const QString others
        = u"SELECT order_status_id FROM orders WHERE order_id NOT IN (3, 5) ORDER BY order_id"_s;
    const QString orders1 = rows(others);

    m_app.messenger.clear();
    answer({ Messenger::Answer::No });
    // The queued No declines the restore; the change stays undoable.
    undoEntry()->trigger();
    QCOMPARE(m_app.messenger.texts(), QStringList { u"Restore the previous status of 2 records?"_s });
    QVERIFY(undoEntry()->isEnabled());

    m_app.messenger.clear();
    // The standing Yes answers this time, so the question and the report make two messages.
    undoEntry()->trigger();
    QCOMPARE(m_app.messenger.shown.size(), 2);
    QCOMPARE(m_app.messenger.last().text,
        u"1 of 2 records were restored to their previous status.\n1 were left alone: another user changed or deleted them since."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    // Order 3 goes back to 2; order 5 keeps the 3 written by the other desk.
    QCOMPARE(
        rows(
            u"SELECT order_id || ':' || order_status_id FROM orders WHERE order_id IN (3, 5) ORDER BY order_id"_s),
        u"3:2 5:3"_s);
    // Order 3's one line item is restored to 2; order 5's two items stay at the cancelled 4.
    QCOMPARE(
        rows(
            u"SELECT order_status_id FROM order_line_items WHERE order_id IN (3, 5) ORDER BY order_id, product_id"_s),
        u"2 4 4"_s);
    QCOMPARE(rows(others), orders1);
    QVERIFY(!undoEntry()->isEnabled()); // nothing left to undo
    QTRY_COMPARE(this->orders()->rowCount(), 15);
    // The search after the undo clears every check in the list.
    QVERIFY(this->orders()->checkedRows().isEmpty()); // searched again

    // A payment status change is undone through the payment status.
    listAndCheck({ u"1"_s });
    // Position 2 sets payment status 3 on order 1.
    changeStatus(u"cmdOrderChangePStatus"_s, 2);
    QCOMPARE(sql(u"SELECT payment_status_id FROM orders WHERE order_id = 1"_s), u"3"_s);
    // The undo restores payment status 2 and leaves order status 3 as it was.
    undoEntry()->trigger();
    QCOMPARE(sql(u"SELECT order_status_id || '/' || payment_status_id FROM orders WHERE order_id = 1"_s),
        u"3/2"_s);

    // A reload or sign-out forgets the change.
    listAndCheck({ u"1"_s });
    changeStatus(u"cmdOrderChangePStatus"_s, 2);
    QVERIFY(undoEntry()->isEnabled());
    // Clearing the undo disables the entry, so the change cannot be undone later.
    m_window->clearUndo();
    QVERIFY(!undoEntry()->isEnabled());
}

void TestOrderDialogs::undoOfDeletedOrder()
{
    listAndCheck({ u"3"_s, u"5"_s });
    // Both orders get payment status 3 before order 3 is deleted underneath.
    changeStatus(u"cmdOrderChangePStatus"_s, 2);
    sql(u"DELETE FROM orders WHERE order_id = 3"_s);
    m_app.messenger.clear();
    undoEntry()->trigger();
    QCOMPARE(m_app.messenger.shown.size(), 2);
    // A deleted record is left alone like one another desk changed.
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    QVERIFY(m_app.messenger.last().text.contains(u"1 of 2 records"_s));
    QVERIFY(m_app.messenger.last().text.contains(u"1 were left alone"_s));
    QCOMPARE(sql(u"SELECT count(*) FROM orders WHERE order_id = 3"_s), u"0"_s); // not recreated
    // Order 5 returns to payment status 1 while order 3 stays deleted.
    QCOMPARE(sql(u"SELECT payment_status_id FROM orders WHERE order_id = 5"_s), u"1"_s);
    QVERIFY(!undoEntry()->isEnabled());
}

void TestOrderDialogs::keyboardAndNames()
{
    listAndCheck({ u"1"_s, u"2"_s });
    QStringList seen;
    // Enter presses Change; the confirmation is answered No.
    answer({ Messenger::Answer::No });
    // The handler records, in order: whether the status list has focus once the dialog is active,
    // its accessible name, and whether Return left the dialog open.
    whenModal([&seen](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>(u"cmbOrderStatusChange"_s);
        dialog->activateWindow();
        const bool active = QTest::qWaitForWindowActive(dialog);
        seen << QString::number(active && dialog->focusWidget() == list);
        seen << list->accessibleName();
        // Return presses Change, which asks the confirmation answered No; the dialog then closes.
        QTest::keyClick(dialog, Qt::Key_Return);
        seen << QString::number(dialog->isVisible());
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
    click(u"cmdOrderChangeStatus"_s);
    QCOMPARE(seen, (QStringList { u"1"_s, u"Select the Order Status you want to change to:"_s, u"0"_s }));
    // Only the confirmation was shown; no change report followed.
    QCOMPARE(m_app.messenger.shown.size(), 1);

    // Escape closes the details.
    OrderDetailsDialog dialog(
        *m_app.context, { { u"1"_s, u"2"_s }, { u""_s, u""_s }, { u""_s, u""_s }, { u""_s, u""_s } });
    QVERIFY(dialog.load());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(child<FlatListView>(u"lvOrderDetails"_s, &dialog)->accessibleName(), u"Order Line Items"_s);
    // OK is the default button; Escape must close the details dialog.
    QVERIFY(child<QPushButton>(u"cmdOrderDetailsOK"_s, &dialog)->isDefault());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

// Creates the application and runs every private slot, calling init before and cleanup after each
// test.
QTEST_MAIN(TestOrderDialogs)
#include "tst_orderdialogs.moc"
