// Every window walked as a screen reader meets it: each input control has a name, a label it is
// linked to, and (in a record's editor) the field name the history records; a combo box is named
// by its label, not its entry, and no secret is part of any name.

#include "TestApp.h"
#include "WindowTest.h"
#include "core/AppInfo.h"
#include "data/LicenseKeyRecord.h"
#include "data/ReadQueries.h"
#include "lists/ListColumns.h"
#include "ui/common/FieldTexts.h"
#include "ui/common/StatusUndo.h"
#include "ui/history/HistoryDialog.h"
#include "ui/licenseframes/LicenseFrameEditor.h"
#include "ui/licenseframes/LicenseFrameViewDialog.h"
#include "ui/licenseframes/PasswordEditor.h"
#include "ui/licenseframes/ProductsDialog.h"
#include "ui/licensekeys/ChangeLicenseStatusDialog.h"
#include "ui/licensekeys/LicenseKeyEditor.h"
#include "ui/licensekeys/LicenseKeyViewer.h"
#include "ui/main/DocumentWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/orders/ChangeOrderStatusDialog.h"
#include "ui/orders/OrderDetailsDialog.h"
#include "ui/settings/ConfigFileDialog.h"
#include "ui/settings/OptionsDialog.h"
#include "ui/users/LoginDialog.h"
#include "ui/users/UserEditor.h"
#include "ui/users/UserManager.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// A control the user types or picks into; a line edit inside a spin or combo box is part of it.
bool isInput(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<const QAbstractSpinBox*>(parent) && !qobject_cast<const QComboBox*>(parent);
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget);
}

// Inside a cell editor of a list or grid, or a combo box's pop-up: made and named by its owner.
bool inCellEditor(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QComboBox*>(up))
            return true;
    }
    return false;
}

// The label linked to the control, or to the compound control it is part of.
bool hasLabel(const QWidget* window, const QWidget* control)
{
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        for (const QWidget* up = control; up && up != window; up = up->parentWidget()) {
            if (label->buddy() == up)
                return true;
        }
    }
    return false;
}

bool hasFieldName(const QWidget* window, const QWidget* control)
{
    for (const QWidget* up = control; up && up != window; up = up->parentWidget()) {
        if (!FieldTexts::fieldOf(up).isEmpty() || FieldTexts::isLeftOut(up))
            return true;
    }
    return false;
}

// What is wrong with the window's controls, one line each; empty when nothing is. secrets are
// texts no name may hold, besides whatever a password box holds.
QStringList faults(QWidget* window, bool recordEditor, QStringList secrets)
{
    QStringList found;
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (box->echoMode() != QLineEdit::Normal && !box->text().isEmpty())
            secrets << box->text();
    }
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* widget : std::as_const(all)) {
        const QString name = accessibleName(widget);
        const QString what = QString::fromLatin1(widget->metaObject()->className()) + u' '
            + (widget->objectName().isEmpty() ? u"(unnamed)"_s : widget->objectName());
        for (const QString& secret : std::as_const(secrets)) {
            if (name.contains(secret))
                found << what + u": its name holds a secret"_s;
        }
        if (!isInput(widget) || inCellEditor(widget))
            continue;
        if (name.isEmpty())
            found << what + u": no accessible name"_s;
        // A document shown to be read (the guide, the log) is named by its window, as no label
        // stands beside it.
        const auto* document = qobject_cast<const QTextEdit*>(widget);
        if (!hasLabel(window, widget) && !(document && document->isReadOnly()))
            found << what + u": no label linked to it"_s;
        // Qt names a combo box by its entry on this platform and a screen reader takes its name
        // from the linked label; the box's own name must still be its label's, not an entry.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo
            && (combo->accessibleName().trimmed().isEmpty()
                || combo->accessibleName().trimmed() == combo->currentText().trimmed()))
            found << what + u": not named by its label"_s;
        if (recordEditor && !hasFieldName(window, widget))
            found << what + u": no field name"_s;
    }
    return found;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyInputIsNamedAndLabelled_data();
    void everyInputIsNamedAndLabelled();

private:
    TestApp m_app;
    qint16 m_softwareOnly = 0;
    CheckableRowModel m_rows { {} };
    StatusUndo m_undo;
};

void TestAccessibleNames::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    m_app.context->restricted = false;
    m_app.context->options.licensePasswordDisplay = 1; // an administrator who sees the passwords
    m_app.context->currentUserName = AppInfo::AdministratorName;
    m_app.context->defaultEndDate = QDate::currentDate();
    m_app.context->defaultStartDate = QDate(2000, 1, 1);
}

void TestAccessibleNames::cleanup()
{
    VERIFY_TEST_END(m_app.messenger);
}

void TestAccessibleNames::everyInputIsNamedAndLabelled_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("recordEditor");
    for (const char* editor : { "License Key editor", "License Frame editor", "License Password editor",
             "user editor", "user editor, new user" })
        QTest::newRow(editor) << QString::fromLatin1(editor) << true;
    for (const char* window : { "main window", "parameter set", "sign-in", "options", "history", "users",
             "products", "order details", "key viewer", "license status change", "order status change",
             "payment status change", "log window", "guide window", "configuration file" })
        QTest::newRow(window) << QString::fromLatin1(window) << false;
}

void TestAccessibleNames::everyInputIsNamedAndLabelled()
{
    QFETCH(QString, window);
    QFETCH(bool, recordEditor);
    AppContext& context = *m_app.context;
    std::unique_ptr<QWidget> shown;
    if (window == u"License Key editor") {
        auto editor = std::make_unique<LicenseKeyEditor>(context, nullptr);
        QVERIFY(editor->load(1));
        shown = std::move(editor);
    } else if (window == u"License Frame editor") {
        auto editor
            = std::make_unique<LicenseFrameEditor>(context, LicenseFrameEditor::ViewEdit, m_softwareOnly);
        QVERIFY(editor->load(1));
        shown = std::move(editor);
    } else if (window == u"License Password editor") {
        auto editor = std::make_unique<PasswordEditor>(context);
        editor->setPasswordId(1);
        QCOMPARE(editor->load(), 1);
        shown = std::move(editor);
    } else if (window.startsWith(u"user editor")) {
        shown = std::make_unique<UserEditor>(
            context, window.endsWith(u"new user"_s) ? UserEditor::Form::Add : UserEditor::Form::Edit);
    } else if (window == u"main window") {
        auto main = showMainWindow(context);
        // Each view once shown, its lists filled.
        for (const QString& view :
            { u"cmdMOrder"_s, u"cmdMLicFrame"_s, u"cmdMDataConfiguration"_s, u"cmdMLicense"_s })
            clickControl(main.get(), view);
        shown = std::move(main);
    } else if (window == u"parameter set") {
        auto dialog = std::make_unique<LicenseFrameViewDialog>(context);
        dialog->setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 1,
            u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
        QCOMPARE(dialog->fillFromDatabase(), 1);
        shown = std::move(dialog);
    } else if (window == u"sign-in") {
        shown = std::make_unique<LoginDialog>(context, LoginDialog::Mode::Normal);
    } else if (window == u"options") {
        auto dialog = std::make_unique<OptionsDialog>(context);
        dialog->FillOptions();
        shown = std::move(dialog);
    } else if (window == u"history") {
        shown = std::make_unique<HistoryDialog>(context);
    } else if (window == u"users") {
        shown = std::make_unique<UserManager>(context);
    } else if (window == u"products") {
        auto dialog = std::make_unique<ProductsDialog>(context, m_softwareOnly);
        dialog->setFrame(1, 1);
        dialog->loadOwnProducts();
        shown = std::move(dialog);
    } else if (window == u"key viewer") {
        ResultSet row = ReadQueries(*context.data).GetLicenseKeyById(1);
        QVERIFY(row.next());
        shown = std::make_unique<LicenseKeyViewer>(LicenseKeyRecord::fromRow(row), m_app.context->clock);
    } else if (window == u"license status change") {
        m_rows.describe(ListColumns::licenseKeys());
        shown = std::make_unique<ChangeLicenseStatusDialog>(context, &m_rows, &m_undo, nullptr);
    } else if (window.endsWith(u"status change")) {
        m_rows.describe(ListColumns::orders());
        shown = std::make_unique<ChangeOrderStatusDialog>(context,
            window.startsWith(u"order") ? ChangeOrderStatusDialog::Target::OrderStatus
                                        : ChangeOrderStatusDialog::Target::PaymentStatus,
            &m_rows, &m_undo, nullptr);
    } else if (window.endsWith(u"window")) {
        const bool log = window.startsWith(u"log");
        if (log)
            context.log.LogEntry(u"A line to show"_s);
        auto document
            = std::make_unique<DocumentWindow>(log ? DocumentWindow::Kind::Log : DocumentWindow::Kind::Guide,
                log ? context.log.path() : QString::fromUtf8(TESSALY_SOURCE_DIR "/doc/Tessaly Guide.html"),
                [](const QUrl&) { return false; });
        QString error;
        QVERIFY2(document->load(&error), qPrintable(error));
        shown = std::move(document);
    } else if (window == u"configuration file") {
        shown = std::make_unique<ConfigFileDialog>(
            m_app.messenger, context.log, context.local, ConfigFileDialog::Mode::Menu);
    } else {
        auto dialog = std::make_unique<OrderDetailsDialog>(context,
            OrderDetailsDialog::Orders { { u"1"_s }, { u"d"_s }, { u"Completed"_s }, { u"Paid"_s } });
        QVERIFY(dialog->load());
        shown = std::move(dialog);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    waitForLists(shown.get());
    // No name may hold a License Password, shown to an administrator as it is.
    const QStringList passwords = m_app.database.sql(u"SELECT license_password FROM license_passwords"_s)
                                      .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(passwords.size() >= 3);
    const QStringList found = faults(shown.get(), recordEditor, passwords);
    QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u'\n')));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
