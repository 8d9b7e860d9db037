// A save writes only what the user changed: every other column keeps, byte for byte, the form it
// was stored in, even forms the program would never write itself ("True", -1, "yes", "Y", blanks
// around a text, a date with seconds, a date without a time, 7.5 in a floating column, NULL).
// Each case changes one field through its editor (or its command) and compares the whole row.
#include "TestApp.h"
#include "WindowTest.h"
#include "core/AppInfo.h"
#include "data/BulkChanges.h"
#include "data/WriteStatements.h"
#include "ui/licenseframes/LicenseFrameEditor.h"
#include "ui/licenseframes/LicenseFrameViewDialog.h"
#include "ui/licenseframes/PasswordEditor.h"
#include "ui/licensekeys/LicenseKeyEditor.h"
#include "ui/users/UserEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// A data-driven Qt test that checks that saving through the program's editors, dialogs and data
// commands writes back only the columns a case changes. Before each row, init starts a fresh app,
// answers the save confirmations with Yes, retypes some columns on Postgres and seeds the rows
// with odd stored forms. Each data row names a table, a WHERE clause selecting one row, the
// columns it expects to change, and an Edit callable that makes the change. The test function
// snapshots that row with storedRow, runs the callable, snapshots it again and compares the two
// column by column. cleanup drops the context and checks the messenger.
class TestStoredForms;
using Edit = std::function<void(TestStoredForms&)>;
// Registers the std::function type with the meta-type system, so that QTest::addColumn<Edit> and
// QFETCH can carry a callable in the data table.
Q_DECLARE_METATYPE(Edit)

class TestStoredForms : public QObject {
    Q_OBJECT

public:
    // Started again in init before every data row, so each case sees a freshly seeded database;
    // cleanup resets its context afterwards.
    TestApp m_app;
    // The last message shown, for a case to check that its save was reported as done.
    QString lastMessage() const { return m_app.messenger.last().text; }

private slots:
    void init();
    void cleanup();
    void saveKeepsWhatTheUserDidNotChange_data();
    void saveKeepsWhatTheUserDidNotChange();

private:
    // Every column of one row as stored, by name: its type (SQLite) and its exact text, NULL apart.
    QHash<QString, QString> storedRow(const QString& table, const QString& where) const;
};

void TestStoredForms::init()
{
    QString error;
    // If the app cannot start, the reason it reports becomes the failure message.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // The routine confirmations of saves are answered Yes; every other question is queued.
    m_app.messenger.standing = {
        { u"Are you sure you want to save changes made to the License Key?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Frame?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Password?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Parameter Set?"_s, Messenger::Answer::Yes },
    };
    // Every case runs as the administrator with restrictions off.
    m_app.context->restricted = false;
    m_app.context->currentUserName = AppInfo::AdministratorName;
    const TestDatabase& db = m_app.database;
    // Columns that hold other forms on other sites' databases: a flag kept as text, a date without
    // a time, floating amounts.
    if (TestDatabase::isPostgres())
        db.sql(u"ALTER TABLE license_parameters ALTER COLUMN use_start_date TYPE VARCHAR(10), "
               "ALTER COLUMN use_end_date TYPE VARCHAR(10); "
               "ALTER TABLE license_keys ALTER COLUMN start_date TYPE DATE; "
               "ALTER TABLE orders ALTER COLUMN shipping TYPE DOUBLE PRECISION, ALTER COLUMN handling TYPE "
               "REAL; "
               "ALTER TABLE products ALTER COLUMN software_flag TYPE VARCHAR(5)"_s);
    // Seeds exactly the rows the cases touch: parameter set 1, frame 1, password 1, key 1, order
    // 1, product 2 and a new user 90. Each gets text with trailing blanks, NULLs or unusual flag
    // and date forms, so a save that rewrites an untouched column shows up as a changed value.
    db.sql(
        u"UPDATE license_parameters SET use_start_date = 'True', use_end_date = '-1', param1 = 'yes', "
        "param2 = 'Y', param3 = 'x  ', description = NULL WHERE parameter_set_id = 1; "
        "UPDATE license_frames SET application_name = 'Atlas  ', version = NULL, description = ' spaced ' "
        "WHERE license_frame_id = 1; "
        "UPDATE license_passwords SET password_hint = 'the horse  ' WHERE password_id = 1; "
        "UPDATE license_keys SET license_key = 'ATL5-7Q2M  ', date_dsn_obtained = '2026-01-02 03:04:05', "
        "start_date = '2026-01-01', end_date = NULL WHERE license_key_id = 1; "
        "UPDATE orders SET shipping = 7.5, handling = 0.1, payment_comments = 'paid  ' WHERE order_id = 1; "
        "UPDATE products SET software_flag = 'Y' WHERE product_id = 2; "
        "INSERT INTO desktop_users (user_id, username, user_password, first_name, last_name) "
        "VALUES (90, 'clerk', '0123', 'Ann  ', NULL)"_s);
    // Confirms that the seed kept the literal text instead of converting it, which would make the
    // later comparisons check nothing unusual.
    QCOMPARE(
        db.sql(u"SELECT use_start_date FROM license_parameters WHERE parameter_set_id = 1"_s), u"True"_s);
}

void TestStoredForms::cleanup()
{
    // The context is dropped before the messenger's end-of-test check runs.
    m_app.context.reset();

    VERIFY_TEST_END(m_app.messenger);
}

QHash<QString, QString> TestStoredForms::storedRow(const QString& table, const QString& where) const
{
    QString lines;
    if (TestDatabase::isPostgres()) {
        lines = m_app.database.sql(u"SELECT key || '=' || coalesce(value, '<NULL>') FROM "_s + table
            + u" t, json_each_text(row_to_json(t)) WHERE "_s + where);
    } else {
        QStringList parts;
        const QStringList columns
            = m_app.database.sql(u"SELECT name FROM pragma_table_info('"_s + table + u"')"_s)
                  .split(u'\n', Qt::SkipEmptyParts);
        // typeof distinguishes 7.5 stored as real from '7.5' stored as text, and quote keeps
        // surrounding blanks visible.
        for (const QString& column : columns)
            parts << u"'%1=' || typeof(%1) || ':' || quote(%1)"_s.arg(column);
        lines = m_app.database.sql(
            u"SELECT "_s + parts.join(u" || char(10) || "_s) + u" FROM "_s + table + u" WHERE "_s + where);
    }
    QHash<QString, QString> row;
    // Only the first '=' splits a line, so "param5=text:'REGION=EU'" yields key param5 and value
    // text:'REGION=EU'. If the WHERE clause matched several rows, later lines would replace
    // earlier ones under the same key.
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts))
        row.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    return row;
}

namespace {

template <typename T> T* control(QWidget* parent, const QString& name)
{
    return findControl<T>(parent, name);
}

void setText(QWidget* parent, const QString& name, const QString& text)
{
    // Sets the text directly, without key clicks, so the field's typing handlers are not
    // exercised.
    control<QLineEdit>(parent, name)->setText(text);
}

// Another entry of the combo box than the one it shows, as a user picks it.
void pickAnother(QComboBox* box)
{
    // Index 0 moves to 1, and any other index (including -1) moves to 0, so the selection always
    // changes, provided the box has at least two entries.
    box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
}

} // namespace

// Each row lists the single column its edit is expected to change.
void TestStoredForms::saveKeepsWhatTheUserDidNotChange_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<Edit>("edit");

    QTest::newRow("license key: disk serial number")
        << u"license_keys"_s << u"license_key_id = 1"_s << QStringList { u"disk_serial_number"_s }
        << Edit([](TestStoredForms& t) {
               LicenseKeyEditor editor(*t.m_app.context, nullptr);
               // A failed load stops only this lambda; the test function detects that and skips
               // its comparisons.
               QVERIFY(editor.load(1));
               setText(&editor, u"txtLicKeyAddDsn"_s, u"ZZZZ-9999"_s);
               control<QPushButton>(&editor, u"cmdLicKeyAddSave"_s)->click();
               QCOMPARE(t.lastMessage(), u"All the changes to the License Key were saved successfully."_s);
           });
    QTest::newRow("license key: status")
        << u"license_keys"_s << u"license_key_id = 1"_s << QStringList { u"license_status_id"_s }
        << Edit([](TestStoredForms& t) {
               LicenseKeyEditor editor(*t.m_app.context, nullptr);
               QVERIFY(editor.load(1));
               pickAnother(control<QComboBox>(&editor, u"cmbLicKeyAddLicStatus"_s));
               control<QPushButton>(&editor, u"cmdLicKeyAddSave"_s)->click();
               QCOMPARE(t.lastMessage(), u"All the changes to the License Key were saved successfully."_s);
           });
    QTest::newRow("license frame: version")
        << u"license_frames"_s << u"license_frame_id = 1"_s << QStringList { u"version"_s }
        << Edit([](TestStoredForms& t) {
               qint16 software = 0;
               LicenseFrameEditor editor(*t.m_app.context, LicenseFrameEditor::ViewEdit, software);
               editor.load(1);
               editor.chooseExistingPassword();
               setText(&editor, u"txtLicFrameEditVersion"_s, u"5.1"_s);
               control<QPushButton>(&editor, u"cmdLicFrameEditLicSave"_s)->click();
               QCOMPARE(t.lastMessage(), u"The License Frame was modified successfully."_s);
           });
    QTest::newRow("parameter set: parameter 5")
        << u"license_parameters"_s << u"parameter_set_id = 1"_s << QStringList { u"param5"_s }
        << Edit([](TestStoredForms& t) {
               LicenseFrameViewDialog dialog(*t.m_app.context);
               dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 1,
                   u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
               // The dialog must report 1 rows filled from the database before the grid can be
               // edited.
               QCOMPARE(dialog.fillFromDatabase(), 1);
               // The dialog is shown and exposed so that the mouse click hits real cell geometry
               // and the inline editor can become visible.
               dialog.show();
               QVERIFY(QTest::qWaitForWindowExposed(&dialog));
               auto* grid = control<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s);
               const int row = 8; // Parameter 5
               QTest::mouseClick(
                   grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
               QLineEdit* editor = nullptr;
               // The inline line edit appears only after the click is processed, so this polls,
               // assigning editor inside the condition until it exists and is visible.
               QTRY_VERIFY(
                   (editor = grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s)) && editor->isVisible());
               // Selecting all first makes the typed text replace the cell's value instead of
               // being added to it.
               editor->selectAll();
               QTest::keyClicks(editor, u"REGION=EU"_s);
               control<QPushButton>(&dialog, u"cmdLicenseFrameViewOK"_s)->click();
               QCOMPARE(t.lastMessage(), u"The License Parameter was modified successfully."_s);
           });
    QTest::newRow("license password: hint")
        << u"license_passwords"_s << u"password_id = 1"_s << QStringList { u"password_hint"_s }
        << Edit([](TestStoredForms& t) {
               PasswordEditor editor(*t.m_app.context);
               editor.setPasswordId(1);
               QCOMPARE(editor.load(), 1);
               auto* hint = control<QLineEdit>(&editor, u"txtLicPwdEditPwdHint"_s);
               // Focus and a full selection make the typed hint replace the seeded 'the horse  '
               // instead of being appended to it.
               hint->setFocus();
               hint->selectAll();
               QTest::keyClicks(hint, u"a battery"_s);
               control<QPushButton>(&editor, u"cmdLicPwdEditSave"_s)->click();
               QCOMPARE(t.lastMessage(), u"The changes to this License Password were saved successfully."_s);
           });
    QTest::newRow("user: last name") << u"desktop_users"_s << u"user_id = 90"_s
                                     << QStringList { u"last_name"_s } << Edit([](TestStoredForms& t) {
                                            UserEditor editor(*t.m_app.context, UserEditor::Form::Edit);
                                            QVERIFY(editor.loadUser(90));
                                            setText(&editor, u"txtLastName"_s, u"Clerk"_s);
                                            control<QPushButton>(&editor, u"cmdSave"_s)->click();
                                            QCOMPARE(t.lastMessage(),
                                                u"User was successfully modified and saved."_s);
                                        });
    QTest::newRow("product: frame association")
        << u"products"_s << u"product_id = 2"_s << QStringList { u"license_frame_id"_s }
        << Edit([](TestStoredForms& t) {
               // Goes through the data layer without any editor; success is compared as an int
               // with Result::Succeeded.
               QCOMPARE(WriteStatements(*t.m_app.context->data).UpdateProductFrame(0, 3, u"2"_s),
                   int(Result::Succeeded));
           });
    QTest::newRow("order: order status")
        << u"orders"_s << u"order_id = 1"_s << QStringList { u"order_status_id"_s }
        << Edit([](TestStoredForms& t) {
               const BulkChanges::Outcome outcome
                   = BulkChanges(*t.m_app.context->data, *t.m_app.context->history)
                         .setStatus(StatusKind::Order, 4, { u"1"_s }, {});
               // Exactly one entry in done means the single requested order was updated.
               QCOMPARE(outcome.done.size(), 1);
           });
    QTest::newRow("order: payment status")
        << u"orders"_s << u"order_id = 1"_s << QStringList { u"payment_status_id"_s }
        << Edit([](TestStoredForms& t) {
               const BulkChanges::Outcome outcome
                   = BulkChanges(*t.m_app.context->data, *t.m_app.context->history)
                         .setStatus(StatusKind::Payment, 3, { u"1"_s }, {});
               QCOMPARE(outcome.done.size(), 1);
           });
}

void TestStoredForms::saveKeepsWhatTheUserDidNotChange()
{
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QStringList, changed);
    QFETCH(Edit, edit);

    const QHash<QString, QString> before = storedRow(table, where);
    // An empty or tiny snapshot would let the comparisons pass without checking anything, so a
    // failed query or a row that does not match fails here.
    QVERIFY2(before.size() >= 3, qPrintable(table));
    // A misspelled column name in "changed" would never be visited by the loop below, which walks
    // only the columns in the before snapshot, so each name must exist.
    for (const QString& column : changed)
        QVERIFY2(before.contains(column), qPrintable(column));
    edit(*this);
    // A failing QVERIFY or QCOMPARE inside the lambda returns only from the lambda, so the test
    // must stop here itself.
    if (QTest::currentTestFailed())
        return;
    const QHash<QString, QString> after = storedRow(table, where);
    // The save must neither add nor lose columns in the snapshot.
    QCOMPARE(after.keys().size(), before.keys().size());
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Each value compares the type together with the quoted text, so 7.5 becoming '7.5', or 'x
        // ' becoming 'x', counts as a change. Listed columns must differ; all others must be
        // identical.
        if (changed.contains(it.key()))
            QVERIFY2(after.value(it.key()) != it.value(), qPrintable(it.key() + u" was not saved"_s));
        else
            QVERIFY2(after.value(it.key()) == it.value(),
                qPrintable(u"%1: %2 became %3"_s.arg(it.key(), it.value(), after.value(it.key()))));
    }
}

QTEST_MAIN(TestStoredForms)
#include "tst_storedforms.moc"
