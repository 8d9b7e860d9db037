// The License Frame editor, the Parameter Set grid, the password editor and the products dialog,
// driven through their controls on the sample data.
#include "TestApp.h"
#include "WindowTest.h"
#include "core/AppInfo.h"
#include "lists/CheckableRowModel.h"
#include "ui/common/FlatListView.h"
#include "ui/common/ListExport.h"
#include "ui/licenseframes/LicenseFrameEditor.h"
#include "ui/licenseframes/LicenseFrameViewDialog.h"
#include "ui/licenseframes/LicenseFramesView.h"
#include "ui/licenseframes/PasswordEditor.h"
#include "ui/licenseframes/ProductsDialog.h"
#include "ui/main/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Picks an entry as the user does: the current index changes and the pick is reported.
void choose(QComboBox* combo, int position)
{
    // setCurrentIndex alone emits currentIndexChanged but never activated, which Qt sends only for
    // a user's pick. The editors under test act on activated, so the same position is emitted by
    // hand after the index is set. With position -1 the combo ends up with nothing chosen and
    // activated(-1) is still sent.
    combo->setCurrentIndex(position);
    emit combo->activated(position);
}

// Returns the row whose item data equals the id, or -1 when no row holds it, as findData reports.
// The id is wrapped as a qlonglong variant, the type the tests read back with toLongLong.
int positionOf(QComboBox* combo, qint32 id)
{
    return combo->findData(QVariant::fromValue(qlonglong(id)));
}

} // namespace

// A Qt Test fixture. Qt Test calls init before every slot and cleanup after it, so each test
// starts from a freshly started TestApp with the sample data. The private helpers build the
// dialogs in the state the tests expect and read the database through the schema's names.
// m_software is handed to the editors and the products dialog by reference, and
// uncheckedOwnProductIsDissociated checks that the dialog writes the software-only choice back
// into it.
class TestLicenseFrames : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inputCheckCollectsEveryMessage();
    // The _data function fills one row per password length, and Qt Test runs passwordLength once
    // for each row.
    void passwordLength_data();
    void passwordLength();
    void existingPasswordIgnoresNewPasswordBoxes();
    void typingInTheHintChoosesANewPassword();
    void duplicateFrameNameIsRefused();
    void parameterSetUsedByAFrameIsNotDeleted();
    void frameWithoutParameterSetHasNoDetails();
    void framesWithMissingRecordsAreListedAndRepaired();
    void storedFlagTextReadsTrue();
    void frameSavedWithASetDeletedMeanwhileIsRefused();
    void editorsThatCannotReadTheirRecordDoNotOpen();
    void saveTakesTheTextStillBeingTyped();
    void choosingTheSameFlagChangesNothing();
    void gridEditorOpensWithTheKeyboard();
    void newParameterSetNeedsAName();
    void passwordEditorRules();
    void productIdMustBeNumeric();
    void productOfAnotherFrameStaysWhenDeclined();
    void uncheckedOwnProductIsDissociated();
    void frameIsCreatedAssociatedChangedAndDeleted();
    void licenseKeysViewShowsTheChosenFrame();
    void everyInputIsNamed();
    void blanksAreTrimmedBeforeTheRules_data();
    void blanksAreTrimmedBeforeTheRules();
    void updatesOfDeletedRecordsFail_data();
    void updatesOfDeletedRecordsFail();
    void recordsChangedMeanwhileAreNotOverwritten_data();
    void recordsChangedMeanwhileAreNotOverwritten();
    void typedChangesAreNotDroppedSilently_data();
    void typedChangesAreNotDroppedSilently();
    void restrictedSessionSeesNoPassword();
    void frameDetailsFitTheScreen();

private:
    // The result comes back as one string. restrictedSessionSeesNoPassword splits it on newlines
    // to get one value per row, and count() returns a single number as text.
    QString sql(const QString& statement) { return m_app.database.sql(statement); }
    // One value of a table's row, by the schema's names.
    QString value(QChar alias, const QString& key, const QString& idKey, qint32 id)
    {
        // Table and column names come from the schema map, so the tests depend only on the logical
        // keys such as "primary-key" and never on the physical names. The id is always a number,
        // so it is spliced into the statement without quotes.
        const SchemaMap& s = m_app.context->schema;
        return sql(u"SELECT "_s + s.column(alias, key) + u" FROM "_s + s.table(alias) + u" WHERE "_s
            + s.column(alias, idKey) + u" = "_s + QString::number(id));
    }
    QString count(QChar alias)
    {
        // The count is returned as text. Tests compare it as a string before and after an action,
        // or convert it with toInt when they expect it to grow by one.
        return sql(u"SELECT count(*) FROM "_s + m_app.context->schema.table(alias));
    }
    std::unique_ptr<LicenseFrameEditor> addEditor()
    {
        // The combos are filled first and the existing-password option is then picked. Every Add
        // test starts from this state, and typingInTheHintChoosesANewPassword relies on it by
        // checking that this option is on before anything is typed.
        auto editor
            = std::make_unique<LicenseFrameEditor>(*m_app.context, LicenseFrameEditor::Add, m_software);
        editor->fillCombos();
        editor->chooseExistingPassword();
        return editor;
    }
    std::unique_ptr<LicenseFrameEditor> editEditor(qint32 frameId)
    {
        // The result of load is ignored here. Tests that expect a load to fail, such as
        // editorsThatCannotReadTheirRecordDoNotOpen, build the editor and call load themselves.
        auto editor
            = std::make_unique<LicenseFrameEditor>(*m_app.context, LicenseFrameEditor::ViewEdit, m_software);
        editor->load(frameId);
        editor->chooseExistingPassword();
        return editor;
    }
    // A grid cell's value.
    static QString cell(LicenseFrameViewDialog& dialog, int row)
    {
        // Column 0 of the grid holds the row names, for example "Password Hint: Password" at row
        // 7, and column 1 holds the values. This helper reads the value column only.
        return findControl<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s)->item(row, 1)->text();
    }
    static void typeIntoCell(LicenseFrameViewDialog& dialog, int row, const QString& text)
    {
        auto* grid = findControl<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s);
        // A closed editor goes with the next turn of the event loop.
        QTRY_VERIFY(!grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s));
        // Without the wait, findControl below could find the editor of the previous cell, which is
        // about to be deleted, and type into it.
        grid->setCurrentCell(row, 1);
        grid->setFocus();
        // F2 is the edit key of the grid. It opens the line editor named txtLicenseFrameView over
        // the current cell of column 1. The cell's text is then selected so that the typed text
        // replaces the value instead of being added to it.
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = findControl<QLineEdit>(grid, u"txtLicenseFrameView"_s);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    // The products dialog of a frame, with its own products loaded.
    std::unique_ptr<ProductsDialog> productsOf(qint32 frameId)
    {
        auto dialog = std::make_unique<ProductsDialog>(*m_app.context, m_software);
        // loadOwnProducts lists only the frame's associated products, each checked. For frame 1
        // that is one row, as productIdMustBeNumeric checks.
        dialog->setFrame(1, frameId);
        dialog->loadOwnProducts();
        return dialog;
    }
    static int productRow(ProductsDialog& dialog, const QString& id)
    {
        auto* model = listRows(&dialog, u"lvProducts"_s);
        // A linear scan that compares the id in column 0 as text. It returns -1 when the product
        // is not listed, which uncheckedOwnProductIsDissociated expects after a save.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->row(row).text(0) == id)
                return row;
        }
        return -1;
    }
    static CheckableRowModel* products(ProductsDialog& dialog) { return listRows(&dialog, u"lvProducts"_s); }
    // Checks or unchecks a row as a click on its box does.
    static void setProductChecked(ProductsDialog& dialog, const QString& id, bool checked)
    {
        CheckableRowModel* model = products(dialog);
        const int row = productRow(dialog, id);
        QVERIFY(row >= 0);
        // The check state goes in through setData with CheckStateRole, the same path a click on
        // the box takes. The dialog therefore counts it as a change: after it, Discard is enabled
        // in productOfAnotherFrameStaysWhenDeclined.
        model->setData(model->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    // The member lives for the whole run, and init starts it before every test. The database, the
    // messenger and the context are reached through it.
    TestApp m_app;
    // The products dialog writes its software-only choice into this value through the reference it
    // is given, so init sets it back to 0 for each test.
    qint16 m_software = 0;
};

void TestLicenseFrames::init()
{
    QString error;
    // start reports why it failed through the string. QVERIFY2 ends the test with that reason
    // instead of letting the test run on a half-started application.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // The routine confirmations of saves are answered Yes; every other question is queued.
    m_app.messenger.standing = {
        { u"Would you like to save changes made to the License Frame?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Password?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Parameter Set?"_s, Messenger::Answer::Yes },
        { u"Are you sure you want to save the changes made to associated products with the License Frame?"_s,
            Messenger::Answer::Yes },
    };
    // Some tests switch on the restricted session or the password display option. Resetting both
    // here keeps one test's setting from reaching the next.
    m_app.context->restricted = false;
    m_app.context->options.licensePasswordDisplay = 0;
    m_software = 0;
}

void TestLicenseFrames::cleanup()
{
    // Qt Test calls cleanup after every test function, so this check runs on the messenger's
    // record of each test in turn.
    VERIFY_TEST_END(m_app.messenger);
}

void TestLicenseFrames::inputCheckCollectsEveryMessage()
{
    auto editor = addEditor();
    auto* parameterSets = findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s);
    // An Add editor starts with no Parameter Set chosen.
    QCOMPARE(parameterSets->currentIndex(), -1);
    choose(parameterSets, 0);
    // Typing into the password box switches the choice to a new password, as the next line checks.
    // The five characters then fall under the length rule.
    QTest::keyClicks(findControl<QLineEdit>(editor.get(), u"txtLicFrameEditLicPassword"_s), u"abcde"_s);
    QVERIFY(findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicNewPassword"_s)->isChecked());
    const QString frames = count(u'c');
    // The save gathers every broken rule into one Critical message, one line each after the
    // heading, and writes no frame. Here that is three lines: the missing name, the length of
    // "abcde" and the missing hint.
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QCOMPARE(m_app.messenger.last().text,
        u"Please Note the following before saving this License Frame:\nEnter a name for this License Frame.\n"
        u"License Password must be between 8 to 16 characters.\nEnter a License Password Hint."_s);
    QCOMPARE(count(u'c'), frames);

    // With nothing chosen at all, the two lists are asked for.
    auto empty = addEditor();
    // Only the name is filled in. With the existing-password option on and neither list chosen,
    // the message asks for both lists instead of for the password boxes.
    findControl<QLineEdit>(empty.get(), u"txtLicFrameEditName"_s)->setText(u"Named"_s);
    clickControl(empty.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Please Note the following before saving this License Frame:\n"
        u"Select a License Password for this License Frame.\nSelect a License Parameter Set for this License Frame."_s);
}

void TestLicenseFrames::passwordLength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // The length rule accepts 8 to 16 characters inclusive, so the rows sit on both sides of each
    // bound. The empty row checks that a missing password gets its own message instead of the
    // length line.
    QTest::newRow("7") << u"1234567"_s << false;
    QTest::newRow("8") << u"12345678"_s << true;
    QTest::newRow("16") << u"1234567890123456"_s << true;
    QTest::newRow("17") << u"12345678901234567"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLicenseFrames::passwordLength()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    auto editor = addEditor();
    findControl<QLineEdit>(editor.get(), u"txtLicFrameEditName"_s)->setText(u"Length test"_s);
    // Unlike inputCheckCollectsEveryMessage, the second Parameter Set is chosen. Any valid set
    // would do here.
    choose(findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s), 1);
    // The radio button is set by hand, because setText does not raise the key events that switch
    // it when the user types.
    findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicNewPassword"_s)->setChecked(true);
    findControl<QLineEdit>(editor.get(), u"txtLicFrameEditLicPassword"_s)->setText(password);
    findControl<QLineEdit>(editor.get(), u"txtLicFrameEditPasswordHint"_s)->setText(u"length hint"_s);
    const QString passwords = count(u'h');
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    if (accepted) {
        QCOMPARE(m_app.messenger.last().text,
            u"The new License Frame and the new License Password were saved successfully."_s);
        // A save that is accepted adds exactly one password record, and the stored password equals
        // the text as typed.
        QCOMPARE(count(u'h').toInt(), passwords.toInt() + 1);
        QCOMPARE(value(u'h', u"password"_s, u"primary-key"_s, editor->passwordId()), password);
        // The new password is now listed, chosen, and its boxes are empty.
        auto* list = findControl<QComboBox>(editor.get(), u"cmbLicFrameEditPassword"_s);
        QCOMPARE(list->currentData().toLongLong(), qlonglong(editor->passwordId()));
        // With the display option at 0, set in init, a list entry shows only the hint with a
        // leading blank. passwordEditorRules shows the form " hint: password" used when the option
        // is 1.
        QCOMPARE(list->currentText(), u" length hint"_s);
        QCOMPARE(list->findText(u" length hint"_s), list->currentIndex());
        // After the save the editor switches to the existing-password option with the new password
        // chosen and clears the new-password box. A second save therefore would not create the
        // password again.
        QVERIFY(findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicPassword"_s)->isChecked());
        QVERIFY(findControl<QLineEdit>(editor.get(), u"txtLicFrameEditLicPassword"_s)->text().isEmpty());
        QVERIFY(editor->saved());
    } else {
        QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
        // An empty password is reported as missing, with no length line. Any other refused
        // password gets the length line.
        QVERIFY(m_app.messenger.last().text.contains(password.isEmpty()
                ? u"\nEnter a License Password."_s
                : u"\nLicense Password must be between 8 to 16 characters."_s));
        QVERIFY(!m_app.messenger.last().text.contains(u"between"_s) || !password.isEmpty());
        // A refused save writes no password record and leaves the editor unsaved.
        QCOMPARE(count(u'h'), passwords);
        QVERIFY(!editor->saved());
    }
}

void TestLicenseFrames::existingPasswordIgnoresNewPasswordBoxes()
{
    auto editor = addEditor();
    findControl<QLineEdit>(editor.get(), u"txtLicFrameEditName"_s)->setText(u"Existing password frame"_s);
    choose(findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s), 0);
    // "short" would break the length rule if it were checked. The existing-password option chosen
    // next makes the save ignore the new-password boxes.
    QTest::keyClicks(findControl<QLineEdit>(editor.get(), u"txtLicFrameEditLicPassword"_s), u"short"_s);
    auto* passwords = findControl<QComboBox>(editor.get(), u"cmbLicFrameEditPassword"_s);
    // Choosing an existing password switches the radio buttons back, as the next line checks.
    choose(passwords, positionOf(passwords, 2));
    QVERIFY(findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicPassword"_s)->isChecked());
    const QString passwordCount = count(u'h');
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text, u"The new License Frame was saved successfully."_s);
    QCOMPARE(count(u'h'), passwordCount);
    // The saved frame points at password 2, the one chosen, and no password record was added.
    QCOMPARE(value(u'c', u"password-foreign-key"_s, u"primary-key"_s, editor->frameId()), u"2"_s);
}

void TestLicenseFrames::typingInTheHintChoosesANewPassword()
{
    auto editor = addEditor();
    QVERIFY(findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicPassword"_s)->isChecked());
    // A single character in the hint box is enough to switch from the existing password to a new
    // one.
    QTest::keyClicks(findControl<QLineEdit>(editor.get(), u"txtLicFrameEditPasswordHint"_s), u"h"_s);
    QVERIFY(findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicNewPassword"_s)->isChecked());
}

void TestLicenseFrames::duplicateFrameNameIsRefused()
{
    // The frame's own unchanged name is no duplicate.
    auto editor = editEditor(1);
    QCOMPARE(findControl<QLineEdit>(editor.get(), u"txtLicFrameEditName"_s)->text(), u"Atlas Pro 5"_s);
    // Loading frame 1 chooses its own password and Parameter Set, both with id 1, in the two
    // lists.
    QCOMPARE(
        findControl<QComboBox>(editor.get(), u"cmbLicFrameEditPassword"_s)->currentData().toLongLong(), 1);
    QCOMPARE(
        findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s)->currentData().toLongLong(), 1);
    findControl<QLineEdit>(editor.get(), u"txtLicFrameEditVersion"_s)->setText(u"5.1"_s);
    // The queued No answers the save question even though init gives that question a standing Yes.
    // The first save therefore asks, writes nothing and leaves the editor unsaved.
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text, u"Would you like to save changes made to the License Frame?"_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    QCOMPARE(value(u'c', u"version"_s, u"primary-key"_s, 1), u"5.0"_s);
    QVERIFY(!editor->saved());
    // With the queue empty the standing Yes answers, and the version is written.
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text, u"The License Frame was modified successfully."_s);
    QCOMPARE(value(u'c', u"version"_s, u"primary-key"_s, 1), u"5.1"_s);
    QVERIFY(editor->saved());

    // Another frame's name is.
    findControl<QLineEdit>(editor.get(), u"txtLicFrameEditName"_s)->setText(u"Atlas Viewer"_s);
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Another License Frame with the name you entered already exists.\nPlease enter a different License Frame Name to save."_s);
    QCOMPARE(value(u'c', u"license-frame-name"_s, u"primary-key"_s, 1), u"Atlas Pro 5"_s);

    auto adding = addEditor();
    findControl<QLineEdit>(adding.get(), u"txtLicFrameEditName"_s)->setText(u"Atlas Pro 5"_s);
    choose(findControl<QComboBox>(adding.get(), u"cmbLicFrameEditLicParam"_s), 0);
    choose(findControl<QComboBox>(adding.get(), u"cmbLicFrameEditPassword"_s), 0);
    const QString frames = count(u'c');
    clickControl(adding.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"A License Frame with the name you entered already exists.\nPlease enter a different License Frame Name to save."_s);
    QCOMPARE(count(u'c'), frames);
    // Products can be associated only with a saved frame, so after the refused save the products
    // button stays disabled.
    QVERIFY(!findControl<QPushButton>(adding.get(), u"cmdLicFrameEditLicProducts"_s)->isEnabled());
}

void TestLicenseFrames::parameterSetUsedByAFrameIsNotDeleted()
{
    auto editor = editEditor(1);
    auto* sets = findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s);
    choose(sets, positionOf(sets, 2)); // used by frame 2 alone
    const int entries = sets->count();
    // Yes answers the delete confirmation, which comes first. The refusal that follows is the
    // second of the two messages and gives the number of frames that use the set.
    m_app.messenger.answers << Messenger::Answer::Yes;
    clickControl(editor.get(), u"cmdLicFrameEditDeleteParam"_s);
    QCOMPARE(m_app.messenger.shown.size(), 2);
    QCOMPARE(m_app.messenger.shown[0].text,
        u"This action will delete the selected License Parameter Set. Would you like to continue?"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"License Parameter Set can not be deleted. This License Parameter Set is associated with 1 License "
        u"Frames.\n\n"
        u"Please dissociate the License Parameter Set with all the License Frames before deleting."_s);
    // A refused delete leaves the list's entries and the chosen set unchanged, and the record
    // stays in the table.
    QCOMPARE(sets->count(), entries);
    QCOMPARE(sets->currentData().toLongLong(), 2);
    QCOMPARE(value(u'b', u"parameter-set-name"_s, u"primary-key"_s, 2), u"Perpetual five seats"_s);

    // The same for a password, and a free password is deleted.
    auto* passwords = findControl<QComboBox>(editor.get(), u"cmbLicFrameEditPassword"_s);
    choose(passwords, positionOf(passwords, 1));
    m_app.messenger.answers << Messenger::Answer::Yes;
    clickControl(editor.get(), u"cmdLicFrameEditDelPwd"_s);
    // Password 1 is used by frames 1 and 2, so its delete is refused with the count 2.
    QVERIFY(m_app.messenger.last().text.startsWith(
        u"License Password can not be deleted. This License Password is associated with 2 License Frames."_s));
    // Frame 2 is moved to password 1 straight in the database. Password 2 is then used by no frame
    // and can be deleted.
    sql(u"UPDATE "_s + m_app.context->schema.table(u'c') + u" SET "_s
        + m_app.context->schema.column(u'c', u"password-foreign-key"_s) + u" = 1 WHERE "_s
        + m_app.context->schema.column(u'c', u"primary-key"_s) + u" = 2"_s);
    choose(passwords, positionOf(passwords, 2));
    m_app.messenger.answers << Messenger::Answer::Yes;
    clickControl(editor.get(), u"cmdLicFrameEditDelPwd"_s);
    QCOMPARE(m_app.messenger.last().text, u"Selected License Password was deleted successfully."_s);
    // The deleted password leaves the list. The choice goes back to password 1, the one stored for
    // the frame being edited.
    QCOMPARE(positionOf(passwords, 2), -1);
    QCOMPARE(passwords->currentData().toLongLong(), 1); // the frame's own password
}

void TestLicenseFrames::frameWithoutParameterSetHasNoDetails()
{
    LicenseFrameViewDialog dialog(*m_app.context);
    dialog.setUse(LicenseFrameViewDialog::Frame, LicenseFrameViewDialog::View, 3, u" License Frame"_s,
        u"License Frame Details:"_s);
    // Frame 3 has no Parameter Set, so its details cannot be loaded: fillFromDatabase returns 0
    // and shows one message that ends with the error number.
    QCOMPARE(dialog.fillFromDatabase(), 0);
    QCOMPARE(m_app.messenger.shown.size(), 1);
    QVERIFY(m_app.messenger.last().text.startsWith(u"The License Frame details could not be loaded."_s));
    QVERIFY(m_app.messenger.last().text.endsWith(u" with Error Number Tsy0121."_s));

    LicenseFrameViewDialog missing(*m_app.context);
    // No Parameter Set has id 9. Its details fail with their own error number.
    missing.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::View, 9,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    QCOMPARE(missing.fillFromDatabase(), 0);
    QVERIFY(m_app.messenger.last().text.endsWith(u" with Error Number Tsy0122."_s));

    // A complete frame: 24 rows, row 7 after the display option.
    m_app.context->options.licensePasswordDisplay = 1;
    LicenseFrameViewDialog details(*m_app.context);
    details.setUse(LicenseFrameViewDialog::Frame, LicenseFrameViewDialog::View, 2, u" License Frame"_s,
        u"License Frame Details:"_s);
    QCOMPARE(details.fillFromDatabase(), 1);
    auto* grid = findControl<QTableWidget>(&details, u"msfgrdLicenseFrameView"_s);
    QCOMPARE(grid->rowCount(), 24);
    QCOMPARE(grid->item(7, 0)->text(), u"Password Hint: Password"_s);
    QCOMPARE(cell(details, 7), u" : correct-horse-battery"_s); // the hint is NULL
    // Rows 11 and 12 show the stored flags as True and False.
    QCOMPARE(cell(details, 11), u"True"_s);
    QCOMPARE(cell(details, 12), u"False"_s);
    QCOMPARE(grid->item(23, 0)->text(), u"Parameter Set Description"_s);
    // In view mode the OK button is hidden and Cancel reads Close.
    QVERIFY(!findControl<QPushButton>(&details, u"cmdLicenseFrameViewOK"_s)->isVisibleTo(&details));
    QCOMPARE(findControl<QPushButton>(&details, u"cmdLicenseFrameViewCancel"_s)->text(), u"Close"_s);
    // In view mode no cell opens an editor.
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(!grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s));
}

void TestLicenseFrames::framesWithMissingRecordsAreListedAndRepaired()
{
    MainWindow window(*m_app.context);
    window.setUrlOpener([](const QUrl&) { return true; });
    window.show();
    clickControl(&window, u"cmdMLicFrame"_s);
    auto* list = findControl<FlatListView>(&window, u"lvLicFrame"_s);
    auto* model = static_cast<CheckableRowModel*>(list->model());
    // The sample data holds four frames, and the list shows them in an order that puts Borealis
    // Suite at row 2.
    QCOMPARE(model->rowCount(), 4);
    const int borealis = 2;
    QCOMPARE(model->row(borealis).text(1), u"Borealis Suite"_s);
    // Columns 10 and 11 hold the Parameter Set's id and name, both empty because this frame has no
    // set. The end of this test sees them filled with 3 and the set's name.
    QCOMPARE(model->row(borealis).text(10), QString());
    QCOMPARE(model->row(borealis).text(11), QString());
    QCOMPARE(model->row(borealis).text(8), u"semicolon and quote"_s);

    // Its details cannot be shown; no dialog stays open.
    m_app.messenger.clear();
    // A double-click opens the details. For this frame they fail with the error number seen in
    // frameWithoutParameterSetHasNoDetails, and no modal dialog remains open afterwards.
    emit list->doubleClicked(model->index(borealis, 1));
    QVERIFY(m_app.messenger.last().text.contains(u"Tsy0121"_s));
    QVERIFY(!QApplication::activeModalWidget());

    // The editor opens it with no Parameter Set chosen and lets one be chosen.
    model->setChecked(borealis, true);
    bool edited = false;
    // The handler is set up before the click that opens the modal editor, and it drives that
    // editor. The test reads the outcome from edited once the click returns.
    whenModal([&](QWidget* editor) {
        auto* sets = findControl<QComboBox>(editor, u"cmbLicFrameEditLicParam"_s);
        QCOMPARE(sets->currentIndex(), -1);
        QCOMPARE(findControl<QLineEdit>(editor, u"txtLicFrameEditName"_s)->text(), u"Borealis Suite"_s);
        // Any existing set can be chosen for a frame that has none. Set 3 is then shown in the
        // list's columns 10 and 11.
        choose(sets, positionOf(sets, 3));
        clickControl(editor, u"cmdLicFrameEditLicSave"_s);
        edited = m_app.messenger.last().text == u"The License Frame was modified successfully."_s;
        clickControl(editor, u"cmdLicFrameEditLicCancel"_s);
    });
    clickControl(&window, u"cmdLicFrameEdit"_s);
    QVERIFY(edited);
    QCOMPARE(model->row(borealis).text(10), u"3"_s);
    QCOMPARE(model->row(borealis).text(11), u"Trial 30 days"_s);
}

// The Parameter Set a frame is saved with is locked with the save: one another desk deleted after it
// was chosen refuses the save, names the set, and leaves the frame as it was.
void TestLicenseFrames::frameSavedWithASetDeletedMeanwhileIsRefused()
{
    const std::unique_ptr<LicenseFrameEditor> editor = editEditor(1);
    auto* sets = findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s);
    // Set 3 is chosen in the editor and then deleted straight in the database, as another user
    // would do between the choice and the save.
    choose(sets, positionOf(sets, 3));
    const SchemaMap& s = m_app.context->schema;
    sql(u"DELETE FROM "_s + s.table(u'b') + u" WHERE "_s + s.column(u'b', u"primary-key"_s) + u" = 3"_s);
    clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"The License Parameter Set \"Trial 30 days\" was deleted by another user since it was chosen, so "
        "nothing was saved. Please choose another one."_s);
    // The frame still points at its old set 1, so the refused save wrote nothing.
    QCOMPARE(value(u'c', u"license-parameters-foreign-key"_s, u"primary-key"_s, 1), u"1"_s);
    QCOMPARE(sets->currentIndex(), -1); // gone from the list, and chosen anew
    QCOMPARE(positionOf(sets, 3), -1);
}

// An editor whose first read fails says why and does not open: a save would otherwise take the
// failed read for another desk's change. A frame deleted meanwhile is said to be gone.
void TestLicenseFrames::editorsThatCannotReadTheirRecordDoNotOpen()
{
    const SchemaMap& s = m_app.context->schema;
    qint16 software = 0;
    LicenseFrameEditor gone(*m_app.context, LicenseFrameEditor::ViewEdit, software);
    // Frame 99 does not exist. load returns false and tells the user the frame may have been
    // deleted.
    QVERIFY(!gone.load(99));
    QCOMPARE(m_app.messenger.last().text,
        u"The License Frame could not be found: another user may have deleted it. Please search again."_s);

    // Renaming a table makes every read of it fail with a database error. Every rename uses the
    // same name "hidden", so each table must be renamed back before the next one is hidden.
    const auto unreadable
        = [&](QChar alias) { sql(u"ALTER TABLE "_s + s.table(alias) + u" RENAME TO hidden"_s); };
    const auto readable = [&](QChar alias) { sql(u"ALTER TABLE hidden RENAME TO "_s + s.table(alias)); };
    // A failed check inside this lambda returns only from the lambda. The test goes on, and Qt
    // Test still records the failure.
    const auto saysWhy = [this](const QString& firstLine) {
        const QStringList lines = m_app.messenger.last().text.split(u'\n');
        QCOMPARE(lines.first(), firstLine);
        // The database's own number and reason on the second line.
        QVERIFY2(
            lines.size() >= 2 && !lines.at(1).trimmed().isEmpty(), qPrintable(m_app.messenger.last().text));
        QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    };
    unreadable(u'c');
    LicenseFrameEditor frame(*m_app.context, LicenseFrameEditor::ViewEdit, software);
    QVERIFY(!frame.load(1));
    // The table gets its name back before the message is checked, so that the next rename to
    // "hidden" can succeed.
    readable(u'c');
    saysWhy(u"The License Frame could not be read."_s);

    unreadable(u'b');
    LicenseFrameViewDialog set(*m_app.context);
    set.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 1,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    // The grid fails in the same way for a set in edit mode and returns 0.
    QCOMPARE(set.fillFromDatabase(), 0);
    readable(u'b');
    saysWhy(u"The License Parameter Set could not be read."_s);

    unreadable(u'h');
    PasswordEditor password(*m_app.context);
    password.setPasswordId(1);
    // The password editor returns 0 when its record cannot be read.
    QCOMPARE(password.load(), 0);
    readable(u'h');
    saysWhy(u"The License Password could not be read."_s);
}

void TestLicenseFrames::storedFlagTextReadsTrue()
{
    if (TestDatabase::isPostgres())
        QSKIP("a text in an integer column is SQLite's alone");
    const SchemaMap& s = m_app.context->schema;
    sql(u"UPDATE "_s + s.table(u'b') + u" SET "_s + s.column(u'b', u"use-end-date"_s) + u" = 'True' WHERE "_s
        + s.column(u'b', u"primary-key"_s) + u" = 2"_s);
    MainWindow window(*m_app.context);
    window.setUrlOpener([](const QUrl&) { return true; });
    window.show();
    clickControl(&window, u"cmdMLicFrame"_s);
    auto* model = listRows(&window, u"lvLicFrame"_s);
    // Row 1 of the list is frame 2, which uses set 2. Its column 13 shows the text flag as True.
    QCOMPARE(model->row(1).text(0), u"2"_s);
    QCOMPARE(model->row(1).text(13), u"True"_s);

    LicenseFrameViewDialog dialog(*m_app.context);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 2,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    QCOMPARE(dialog.fillFromDatabase(), 1);
    QCOMPARE(cell(dialog, 3), u"True"_s);
    // Saving another change keeps the flag as it was stored.
    typeIntoCell(dialog, 4, u"SEATS=6"_s);
    clickControl(&dialog, u"cmdLicenseFrameViewOK"_s);
    QCOMPARE(m_app.messenger.last().text, u"The License Parameter was modified successfully."_s);
    QCOMPARE(value(u'b', u"use-end-date"_s, u"primary-key"_s, 2), u"True"_s);
    QCOMPARE(value(u'b', u"param1"_s, u"primary-key"_s, 2), u"SEATS=6"_s);
}

void TestLicenseFrames::saveTakesTheTextStillBeingTyped()
{
    LicenseFrameViewDialog dialog(*m_app.context);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 1,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    QCOMPARE(dialog.fillFromDatabase(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* grid = findControl<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s);
    // A click on the name opens the text editor over the value, its text all selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
    auto* editor = grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s);
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());
    // The whole value is selected, so the typed text replaces it.
    QCOMPARE(editor->selectedText(), u"Standard one year"_s);
    QTest::keyClicks(editor, u"Standard two years"_s);
    // The typed text is still only in the editor and is not yet committed to the grid, so the
    // dialog does not count it as a change.
    QVERIFY(!dialog.isChanged());
    // Pressed without the focus leaving the cell, as a shortcut key does.
    findControl<QPushButton>(&dialog, u"cmdLicenseFrameViewOK"_s)->click();
    // The OK press takes the text still being typed. It asks the standing question, answered Yes,
    // and then reports success, which makes two messages.
    QCOMPARE(m_app.messenger.shown.size(), 2);
    QCOMPARE(m_app.messenger.shown[0].text,
        u"Would you like to save changes made to the License Parameter Set?"_s);
    QCOMPARE(m_app.messenger.last().text, u"The License Parameter was modified successfully."_s);
    QCOMPARE(value(u'b', u"parameter-set-name"_s, u"primary-key"_s, 1), u"Standard two years"_s);
    // A successful save closes the dialog as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestLicenseFrames::choosingTheSameFlagChangesNothing()
{
    LicenseFrameViewDialog dialog(*m_app.context);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 1,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    QCOMPARE(dialog.fillFromDatabase(), 1);
    dialog.show();
    auto* grid = findControl<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s);
    // Row 2 of set 1 holds True. A click on its value opens a True/False chooser instead of a line
    // editor.
    QCOMPARE(cell(dialog, 2), u"True"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 1)).center());
    auto* chooser = grid->findChild<QComboBox*>(u"cmbLicenseFrameViewTrueFalse"_s);
    QVERIFY(chooser);
    QCOMPARE(chooser->currentText(), u"True"_s);
    // Position 0 is True, as the chooser showed, so the pick equals the stored value and is not a
    // change.
    choose(chooser, 0);
    QVERIFY(!dialog.isChanged());
    clickControl(&dialog, u"cmdLicenseFrameViewOK"_s);
    QCOMPARE(m_app.messenger.last().text, u"No changes have been made to the License Parameter Set."_s);
    // With nothing changed, both OK and Discard say so instead of asking.
    clickControl(&dialog, u"cmdLicenseFrameViewDiscard"_s);
    QCOMPARE(m_app.messenger.last().text, u"No changes have been made to the License Parameter Set."_s);

    // "False" changes it; Discard asks and puts the stored value back.
    QTRY_VERIFY(!grid->findChild<QComboBox*>(u"cmbLicenseFrameViewTrueFalse"_s));
    grid->setCurrentCell(2, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 1)).center());
    chooser = grid->findChild<QComboBox*>(u"cmbLicenseFrameViewTrueFalse"_s);
    QVERIFY(chooser);
    // Position 1 is False. It differs from the stored True and marks the dialog changed.
    choose(chooser, 1);
    QVERIFY(dialog.isChanged());
    QCOMPARE(cell(dialog, 2), u"False"_s);
    // Yes answers the discard question, after which the cell shows True again and the dialog
    // counts as unchanged.
    m_app.messenger.answers << Messenger::Answer::Yes;
    clickControl(&dialog, u"cmdLicenseFrameViewDiscard"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Are you sure you want to discard all the changes made to this License Parameter Set?"_s);
    QCOMPARE(cell(dialog, 2), u"True"_s);
    QVERIFY(!dialog.isChanged());
}

void TestLicenseFrames::gridEditorOpensWithTheKeyboard()
{
    LicenseFrameViewDialog dialog(*m_app.context);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 3,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    QCOMPARE(dialog.fillFromDatabase(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* grid = findControl<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s);
    // The grid carries an accessible name, which everyInputIsNamed accepts in place of a label.
    QVERIFY(!grid->accessibleName().isEmpty());
    // Typing opens the editor with the typed text; Enter commits it.
    grid->setFocus();
    grid->setCurrentCell(5, 1);
    // A printable key on the grid opens the editor with that character as its text. The rest is
    // typed in the editor, so the cell holds "DAYS=60".
    QTest::keyClick(grid, 'D');
    auto* editor = grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s);
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"D"_s);
    QTest::keyClicks(editor, u"AYS=60"_s);
    // Return commits the text into the cell and leaves the dialog open: it does not press OK.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(cell(dialog, 5), u"DAYS=60"_s);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isChanged());
    // F2 opens it with the cell's text; the id row never opens one.
    QTRY_VERIFY(!grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s));
    // Row 0 holds the id, and F2 on it opens no editor.
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(!grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s));
    // Row 13 holds a parameter value, and F2 opens the editor with the cell's current text.
    grid->setCurrentCell(13, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    editor = grid->findChild<QLineEdit*>(u"txtLicenseFrameView"_s);
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"TAIL=10"_s);
}

void TestLicenseFrames::newParameterSetNeedsAName()
{
    LicenseFrameViewDialog dialog(*m_app.context);
    dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Add, 0,
        u" License Parameter Set"_s, u"Add License Parameter Set:"_s);
    // fillEmpty returns 1 for a new set. The buttons read "Save License Parameter Set" and Cancel,
    // and the flag in row 2 starts as False.
    QCOMPARE(dialog.fillEmpty(), 1);
    QCOMPARE(findControl<QPushButton>(&dialog, u"cmdLicenseFrameViewOK"_s)->text(),
        u"Save License Parameter Set"_s);
    QCOMPARE(findControl<QPushButton>(&dialog, u"cmdLicenseFrameViewCancel"_s)->text(), u"Cancel"_s);
    QCOMPARE(cell(dialog, 2), u"False"_s);
    dialog.show();
    typeIntoCell(dialog, 4, u"SEATS=2"_s);
    // A set with values but no name is refused with a single-line message.
    clickControl(&dialog, u"cmdLicenseFrameViewOK"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Please note the following before saving this License Parameter Set:\nEnter a name for this License Parameter Set."_s);
    typeIntoCell(dialog, 1, u"Only a name"_s);
    clickControl(&dialog, u"cmdLicenseFrameViewOK"_s);
    QCOMPARE(m_app.messenger.last().text, u"The new License Parameter was saved successfully."_s);
    // The sample data holds sets 1 to 3, so the new set gets id 4.
    QCOMPARE(dialog.parameterSetId(), 4);
    // The untouched False flag is stored as 0.
    QCOMPARE(value(u'b', u"use-start-date"_s, u"primary-key"_s, 4), u"0"_s);
    QCOMPARE(value(u'b', u"param1"_s, u"primary-key"_s, 4), u"SEATS=2"_s);
}

void TestLicenseFrames::passwordEditorRules()
{
    PasswordEditor editor(*m_app.context);
    editor.setPasswordId(1);
    QCOMPARE(editor.load(), 1);
    auto* password = findControl<QLineEdit>(&editor, u"txtLicPwdEditPwd"_s);
    // load fills the password box with the stored password.
    QCOMPARE(password->text(), u"Tr0ub4dor&3"_s);
    clickControl(&editor, u"cmdLicPwdEditSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"No changes have been made to the License Password or Password hint."_s);
    // A character typed and deleted again is a change.
    QTest::keyClick(password, Qt::Key_End);
    QTest::keyClicks(password, u"x"_s);
    QTest::keyClick(password, Qt::Key_Backspace);
    findControl<QLineEdit>(&editor, u"txtLicPwdEditPwdHint"_s)->clear();
    clickControl(&editor, u"cmdLicPwdEditSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Please note the following before saving this License Password:\nEnter a License Password Hint."_s);
    findControl<QLineEdit>(&editor, u"txtLicPwdEditPwdHint"_s)->setText(u"the pony"_s);
    // Seven characters break the length rule. With eight the save succeeds, and the new hint is
    // stored.
    password->setText(u"1234567"_s);
    clickControl(&editor, u"cmdLicPwdEditSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Please note the following before saving this License Password:\nLicense Password must be between 8 to 16 characters."_s);
    password->setText(u"12345678"_s);
    clickControl(&editor, u"cmdLicPwdEditSave"_s);
    QCOMPARE(m_app.messenger.last().text, u"The changes to this License Password were saved successfully."_s);
    QCOMPARE(value(u'h', u"password-hint"_s, u"primary-key"_s, 1), u"the pony"_s);

    PasswordEditor missing(*m_app.context);
    missing.setPasswordId(99);
    // Password 99 does not exist, so load returns 0 and says so.
    QCOMPARE(missing.load(), 0);
    QCOMPARE(
        m_app.messenger.last().text, u"The Password could not be loaded successfully from the database."_s);

    // The frame editor's list follows the display option.
    m_app.context->options.licensePasswordDisplay = 1;
    auto frameEditor = editEditor(1);
    auto* list = findControl<QComboBox>(frameEditor.get(), u"cmbLicFrameEditPassword"_s);
    // With the display option at 1, a list entry shows the hint, ": ", then the password, and the
    // label above the list names both.
    QCOMPARE(list->currentText(), u" the pony: 12345678"_s);
    QCOMPARE(findControl<QLabel>(frameEditor.get(), u"lblLicFrameEditPwdcmbText"_s)->text(),
        u"(Password Hint: Password)"_s);
}

void TestLicenseFrames::productIdMustBeNumeric()
{
    auto dialog = productsOf(1);
    // Frame 1 owns one product, listed and checked.
    QCOMPARE(products(*dialog)->rowCount(), 1);
    QVERIFY(products(*dialog)->isChecked(0));
    // Typing into the id box chooses the id search.
    QTest::keyClicks(findControl<QLineEdit>(dialog.get(), u"txtProductsProdId"_s), u"12a"_s);
    QVERIFY(findControl<QRadioButton>(dialog.get(), u"optProductsProdId"_s)->isChecked());
    // "12a" is not a number, so the load is refused and the list keeps only the frame's own
    // product.
    clickControl(dialog.get(), u"cmdProductsLoad"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Please do the following before pressing this button:\nEnter a numeric value for Product Id."_s);
    QCOMPARE(products(*dialog)->rowCount(), 1); // the frame's own products only
    // A name of one blank is refused as if it were empty.
    QTest::keyClicks(findControl<QLineEdit>(dialog.get(), u"txtProductsProdName"_s), u" "_s);
    clickControl(dialog.get(), u"cmdProductsAllLoad"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Please do the following before pressing this button:\nEnter a value for Product Name."_s);

    // Loading twice never lists a product twice.
    findControl<QRadioButton>(dialog.get(), u"optProductsAll"_s)->setChecked(true);
    // Loading all products twice lists each product once. The second load keeps the same row
    // count, and the ids in column 0 are all different.
    clickControl(dialog.get(), u"cmdProductsAllLoad"_s);
    const int rows = products(*dialog)->rowCount();
    clickControl(dialog.get(), u"cmdProductsAllLoad"_s);
    QCOMPARE(products(*dialog)->rowCount(), rows);
    QStringList ids;
    for (int row = 0; row < rows; ++row)
        ids << products(*dialog)->row(row).text(0);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), rows);
    // Column 2 shows the frame a product already belongs to: product 2 is listed with Atlas
    // Viewer.
    QCOMPARE(products(*dialog)->row(productRow(*dialog, u"2"_s)).text(2), u"Atlas Viewer"_s);
}

void TestLicenseFrames::productOfAnotherFrameStaysWhenDeclined()
{
    auto dialog = productsOf(1);
    clickControl(dialog.get(), u"cmdProductsAllLoad"_s);
    // Discard is enabled only once the checks differ from what was loaded.
    QVERIFY(!findControl<QPushButton>(dialog.get(), u"cmdProductsDiscard"_s)->isEnabled());
    setProductChecked(*dialog, u"2"_s, true); // Atlas Viewer's
    setProductChecked(*dialog, u"4"_s, true); // nobody's
    QVERIFY(findControl<QPushButton>(dialog.get(), u"cmdProductsDiscard"_s)->isEnabled());
    // The queued answers come before the standing ones. Yes answers the save confirmation, and No
    // declines taking product 2 from its frame, which is the warning at position 1 of the three
    // messages.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    // The messenger is cleared so that the indices count from this save.
    m_app.messenger.clear();
    clickControl(dialog.get(), u"cmdProductsSave"_s);
    QCOMPARE(m_app.messenger.shown.size(), 3);
    QVERIFY(m_app.messenger.shown[1].text.startsWith(
        u"Warning: The product with Id: 2 and name: 'Atlas Viewer License' is already associated with License Frame: 'Atlas Viewer'.\n"_s));
    QCOMPARE(m_app.messenger.shown[1].icon, Messenger::Icon::Warning);
    QCOMPARE(m_app.messenger.last().text,
        u"Changes to associated products with the License Frame were saved successfully."_s);
    // Product 2 stays with frame 2, and product 4, which no frame owned, now belongs to frame 1.
    QCOMPARE(value(u'k', u"license-frame-foreign-key"_s, u"primary-key"_s, 2), u"2"_s);
    QCOMPARE(value(u'k', u"license-frame-foreign-key"_s, u"primary-key"_s, 4), u"1"_s);
    // After the save the list is reloaded with the frame's own products, 1 and 4, and Discard is
    // disabled again.
    QCOMPARE(products(*dialog)->rowCount(), 2); // the frame's own products, reloaded
    QVERIFY(!findControl<QPushButton>(dialog.get(), u"cmdProductsDiscard"_s)->isEnabled());
    clickControl(dialog.get(), u"cmdProductsSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"No changes have been made to the associated products with the License Frame."_s);
}

void TestLicenseFrames::uncheckedOwnProductIsDissociated()
{
    auto dialog = productsOf(1);
    setProductChecked(*dialog, u"1"_s, false);
    // Discard puts back the checks as loaded, so product 1 is checked again.
    clickControl(dialog.get(), u"cmdProductsDiscard"_s);
    QVERIFY(products(*dialog)->isChecked(productRow(*dialog, u"1"_s)));
    setProductChecked(*dialog, u"1"_s, false);
    clickControl(dialog.get(), u"cmdProductsSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Changes to associated products with the License Frame were saved successfully."_s);
    // Saving with product 1 unchecked clears its frame reference, which the query returns as an
    // empty string.
    QCOMPARE(value(u'k', u"license-frame-foreign-key"_s, u"primary-key"_s, 1), QString());
    QCOMPARE(productRow(*dialog, u"1"_s), -1);
    // Loaded again, product 1 appears unchecked and with no frame in column 2.
    clickControl(dialog.get(), u"cmdProductsLoad"_s);
    const int row = productRow(*dialog, u"1"_s);
    QVERIFY(row >= 0);
    QVERIFY(!products(*dialog)->isChecked(row));
    QCOMPARE(products(*dialog)->row(row).text(2), QString());
    QCOMPARE(products(*dialog)->row(row).text(3), u"Yes"_s);
    // The software-only choice is kept when the dialog closes.
    findControl<QCheckBox>(dialog.get(), u"chkProductsSoftware"_s)->setChecked(true);
    // Cancel closes the dialog and writes the software-only choice into m_software through the
    // reference given to the dialog.
    clickControl(dialog.get(), u"cmdProductsCancel"_s);
    QCOMPARE(m_software, 1);
}

void TestLicenseFrames::frameIsCreatedAssociatedChangedAndDeleted()
{
    MainWindow window(*m_app.context);
    window.setUrlOpener([](const QUrl&) { return true; });
    window.show();
    clickControl(&window, u"cmdMLicFrame"_s);
    auto* model = listRows(&window, u"lvLicFrame"_s);
    QCOMPARE(model->rowCount(), 4);

    bool created = false;
    whenModal([&](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), u" Add License Frame"_s);
        QTest::keyClicks(findControl<QLineEdit>(editor, u"txtLicFrameEditName"_s), u"Nimbus Cloud"_s);
        QTest::keyClicks(findControl<QLineEdit>(editor, u"txtLicFrameEditAppName"_s), u"Nimbus"_s);
        // Typing a password switches the editor to a new password, so this save creates both the
        // frame and the password.
        QTest::keyClicks(findControl<QLineEdit>(editor, u"txtLicFrameEditLicPassword"_s), u"nimbus-2026"_s);
        QTest::keyClicks(findControl<QLineEdit>(editor, u"txtLicFrameEditPasswordHint"_s), u"cloud year"_s);
        // A new Parameter Set, added from the editor and chosen in its list at once.
        whenModal([&](QWidget* grid) {
            typeIntoCell(*static_cast<LicenseFrameViewDialog*>(grid), 1, u"Nimbus set"_s);
            auto* table = findControl<QTableWidget>(grid, u"msfgrdLicenseFrameView"_s);
            table->setCurrentCell(2, 1);
            QTest::keyClick(table, Qt::Key_F2);
            auto* chooser = table->findChild<QComboBox*>(u"cmbLicenseFrameViewTrueFalse"_s);
            QVERIFY(chooser);
            // Position 0 of the chooser is True.
            choose(chooser, 0);
            clickControl(grid, u"cmdLicenseFrameViewOK"_s);
        });
        clickControl(editor, u"cmdLicFrameEditAddParam"_s);
        auto* sets = findControl<QComboBox>(editor, u"cmbLicFrameEditLicParam"_s);
        // Once the grid closes, the editor lists the new set and chooses it, so no further pick is
        // needed before the save.
        QCOMPARE(sets->currentText(), u" Nimbus set"_s);
        // The products button stays disabled until the frame has been saved.
        QVERIFY(!findControl<QPushButton>(editor, u"cmdLicFrameEditLicProducts"_s)->isEnabled());
        clickControl(editor, u"cmdLicFrameEditLicSave"_s);
        QCOMPARE(m_app.messenger.last().text,
            u"The new License Frame and the new License Password were saved successfully."_s);
        // Its products, at once.
        whenModal([&](QWidget* products) {
            clickControl(products, u"cmdProductsLoad"_s);
            // Product 4 belongs to no frame in the sample data, so checking it raises no warning.
            setProductChecked(*static_cast<ProductsDialog*>(products), u"4"_s, true);
            clickControl(products, u"cmdProductsSave"_s);
            clickControl(products, u"cmdProductsCancel"_s);
        });
        clickControl(editor, u"cmdLicFrameEditLicProducts"_s);
        created = true;
        clickControl(editor, u"cmdLicFrameEditLicCancel"_s);
    });
    clickControl(&window, u"cmdLicFrameAdd"_s);
    QVERIFY(created);
    // The new frame is added as the last of five rows once the editor closes.
    QCOMPARE(model->rowCount(), 5);
    const int row = 4;
    QCOMPARE(model->row(row).text(1), u"Nimbus Cloud"_s);
    QCOMPARE(model->row(row).text(8), u"cloud year"_s);
    QCOMPARE(model->row(row).text(11), u"Nimbus set"_s);
    // Column 12 shows the True set in the grid, and column 13 the flag left at its default False.
    QCOMPARE(model->row(row).text(12), u"True"_s);
    QCOMPARE(model->row(row).text(13), u"False"_s);
    const qint32 frameId = model->row(row).text(0).toInt();
    // Product 4 now points at the new frame's id, read from column 0.
    QCOMPARE(value(u'k', u"license-frame-foreign-key"_s, u"primary-key"_s, 4), QString::number(frameId));

    // Viewed in its details, then changed.
    bool viewed = false;
    whenModal([&](QWidget* details) {
        viewed = findControl<QTableWidget>(details, u"msfgrdLicenseFrameView"_s)->item(1, 1)->text()
            == u"Nimbus Cloud"_s;
        clickControl(details, u"cmdLicenseFrameViewCancel"_s);
    });
    emit findControl<FlatListView>(&window, u"lvLicFrame"_s)->doubleClicked(model->index(row, 0));
    QVERIFY(viewed);

    model->setChecked(row, true);
    whenModal([&](QWidget* editor) {
        QCOMPARE(findControl<QLineEdit>(editor, u"txtLicFrameEditName"_s)->text(), u"Nimbus Cloud"_s);
        auto* version = findControl<QLineEdit>(editor, u"txtLicFrameEditVersion"_s);
        // The version box is empty for this frame, so the typed "2.0" becomes the whole value
        // shown in column 6.
        QTest::keyClicks(version, u"2.0"_s);
        clickControl(editor, u"cmdLicFrameEditLicSave"_s);
        clickControl(editor, u"cmdLicFrameEditLicCancel"_s);
    });
    clickControl(&window, u"cmdLicFrameEdit"_s);
    QCOMPARE(model->row(row).text(6), u"2.0"_s);

    // And deleted.
    model->setChecked(row, true);
    m_app.messenger.answers << Messenger::Answer::Yes << Messenger::Answer::Yes; // delete, and no more keys
    clickControl(&window, u"cmdLicFrameDelete"_s);
    QCOMPARE(m_app.messenger.last().text, u"Selected License Frame was deleted successfully."_s);
    QCOMPARE(model->rowCount(), 4);
}

void TestLicenseFrames::licenseKeysViewShowsTheChosenFrame()
{
    MainWindow window(*m_app.context);
    window.setUrlOpener([](const QUrl&) { return true; });
    window.show();
    clickControl(&window, u"cmdMLicense"_s);
    auto* frames = findControl<QComboBox>(&window, u"cmbLicenseFrame"_s);
    // The first entry is not a frame, and viewing with it chosen asks for one.
    choose(frames, 0);
    m_app.messenger.clear();
    auto* view = findControl<QPushButton>(&window, u"cmdViewLicParams"_s);
    // The button is enabled by hand so that the click reaches the check on the chosen frame.
    view->setEnabled(true);
    clickControl(&window, u"cmdViewLicParams"_s);
    QCOMPARE(
        m_app.messenger.last().text, u"Please select a License Frame from the dropdown to view details."_s);

    choose(frames, positionOf(frames, 2));
    QString shown;
    whenModal([&](QWidget* details) {
        shown = findControl<QTableWidget>(details, u"msfgrdLicenseFrameView"_s)->item(1, 1)->text();
        // The details open in view mode, where Discard is hidden.
        QVERIFY(!findControl<QPushButton>(details, u"cmdLicenseFrameViewDiscard"_s)->isVisible());
        clickControl(details, u"cmdLicenseFrameViewCancel"_s);
    });
    clickControl(&window, u"cmdViewLicParams"_s);
    QCOMPARE(shown, u"Atlas Viewer"_s);
}

void TestLicenseFrames::everyInputIsNamed()
{
    auto editor = editEditor(1);
    LicenseFrameViewDialog grid(*m_app.context);
    grid.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 1,
        u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
    QCOMPARE(grid.fillFromDatabase(), 1);
    PasswordEditor password(*m_app.context);
    auto products = productsOf(1);
    // The same check runs over the four dialogs, each built in a state with its inputs in place.
    for (QDialog* dialog :
        std::initializer_list<QDialog*> { editor.get(), &grid, &password, products.get() }) {
        QSet<QWidget*> labelled;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            labelled.insert(label->buddy());
        QList<QWidget*> inputs;
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            // Line edits, combo boxes and item views count as inputs.
            if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
                || qobject_cast<QAbstractItemView*>(widget))
                inputs << widget;
        }
        for (QWidget* input : inputs) {
            // The lists inside combo boxes are the combo boxes' own.
            if (qobject_cast<QComboBox*>(input->parentWidget()) || input->objectName().isEmpty())
                continue;
            // An input passes when a label names it or when it has its own accessible name. A
            // failure reports the dialog and the input by object name.
            QVERIFY2(labelled.contains(input) || !input->accessibleName().isEmpty(),
                qPrintable(dialog->objectName() + u": "_s + input->objectName()));
        }
    }
}

// The functions defined below still belong to the test class, since their declarations are in the
// class and the moc output generated from it.
QTEST_MAIN(TestLicenseFrames)
#include "tst_licenseframes.moc"

void TestLicenseFrames::blanksAreTrimmedBeforeTheRules_data()
{
    QTest::addColumn<QString>("subject"); // frame, set or password
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem"); // empty: saved as typed without its blanks
    // Each row is one editor and one typed value. Rows with a problem must be refused with that
    // message as the last line. Rows without one must be saved with the blanks trimmed, for
    // example "  Cirrus 1  " stored as "Cirrus 1".
    QTest::newRow("frame name of blanks")
        << u"frame"_s << u"   "_s << u"Enter a name for this License Frame."_s;
    QTest::newRow("frame name with blanks") << u"frame"_s << u"  Cirrus 1  "_s << QString();
    QTest::newRow("new password short inside blanks")
        << u"new password"_s << u" short7 "_s << u"License Password must be between 8 to 16 characters."_s;
    QTest::newRow("new password with blanks") << u"new password"_s << u"  eightchr  "_s << QString();
    QTest::newRow("set name of blanks")
        << u"set"_s << u"    "_s << u"Enter a name for this License Parameter Set."_s;
    QTest::newRow("set name with blanks") << u"set"_s << u" Gold "_s << QString();
    QTest::newRow("password short inside blanks")
        << u"password"_s << u" short7 "_s << u"License Password must be between 8 to 16 characters."_s;
    QTest::newRow("password with blanks") << u"password"_s << u"   twelve-chars "_s << QString();
}

void TestLicenseFrames::blanksAreTrimmedBeforeTheRules()
{
    QFETCH(QString, subject);
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    // The value as it should be stored. For a value of blanks alone it is empty, and no record may
    // bear it.
    const QString stored = typed.trimmed();
    const SchemaMap& schema = m_app.context->schema;
    // "new password" and "password" both map to the password table. The first goes through the
    // frame editor, the second through the password editor.
    const QChar alias = subject == u"frame" ? u'c' : subject == u"set" ? u'b' : u'h';
    const QString column = subject == u"frame" ? u"license-frame-name"_s
        : subject == u"set"                    ? u"parameter-set-name"_s
                                               : u"password"_s;
    // How many records bear the value as it should be stored.
    const auto bearing = [&] {
        // The trimmed value is spliced into the SQL literal. The sample values hold no quote, so
        // the literal needs no escaping.
        return sql(u"SELECT count(*) FROM "_s + schema.table(alias) + u" WHERE "_s
            + schema.column(alias, column) + u" = '"_s + stored + u"'"_s);
    };
    const QString before = count(alias);
    if (subject == u"frame" || subject == u"new password") {
        auto editor = addEditor();
        const bool frame = subject == u"frame";
        findControl<QLineEdit>(editor.get(), u"txtLicFrameEditName"_s)
            ->setText(frame ? typed : u"Cirrus 2"_s);
        if (frame) {
            // In the frame rows the first existing password is chosen, so only the name is under
            // test.
            choose(findControl<QComboBox>(editor.get(), u"cmbLicFrameEditPassword"_s), 0);
        } else {
            findControl<QRadioButton>(editor.get(), u"optLicFrameEditLicNewPassword"_s)->setChecked(true);
            findControl<QLineEdit>(editor.get(), u"txtLicFrameEditLicPassword"_s)->setText(typed);
            findControl<QLineEdit>(editor.get(), u"txtLicFrameEditPasswordHint"_s)->setText(u"a hint"_s);
        }
        choose(findControl<QComboBox>(editor.get(), u"cmbLicFrameEditLicParam"_s), 0);
        clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
    } else if (subject == u"set") {
        LicenseFrameViewDialog dialog(*m_app.context);
        dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Add, 0,
            u" License Parameter Set"_s, u"Add License Parameter Set:"_s);
        dialog.fillEmpty();
        dialog.show();
        typeIntoCell(dialog, 1, typed);
        clickControl(&dialog, u"cmdLicenseFrameViewOK"_s);
    } else {
        PasswordEditor editor(*m_app.context);
        editor.setPasswordId(1);
        QCOMPARE(editor.load(), 1);
        findControl<QLineEdit>(&editor, u"txtLicPwdEditPwd"_s)->setText(typed);
        clickControl(&editor, u"cmdLicPwdEditSave"_s);
    }
    // With no problem, exactly one record bears the trimmed value. With one, the message ends with
    // it, the table keeps its count and no record bears the value.
    if (problem.isEmpty()) {
        QCOMPARE(bearing(), u"1"_s);
    } else {
        QVERIFY2(
            m_app.messenger.last().text.endsWith(u'\n' + problem), qPrintable(m_app.messenger.last().text));
        QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
        QCOMPARE(count(alias), before);
        QCOMPARE(bearing(), u"0"_s);
    }
}

void TestLicenseFrames::recordsChangedMeanwhileAreNotOverwritten_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("record");
    QTest::newRow("frame") << u"frame"_s << u"this License Frame"_s;
    QTest::newRow("parameter set") << u"set"_s << u"this License Parameter Set"_s;
    QTest::newRow("password") << u"password"_s << u"this License Password"_s;
}

// Another desk saves the record while the editor is open: this save writes nothing, says why, and
// the editor shows the other desk's value.
void TestLicenseFrames::recordsChangedMeanwhileAreNotOverwritten()
{
    QFETCH(QString, subject);
    QFETCH(QString, record);
    std::unique_ptr<QDialog> dialog;
    QString shown;
    QString stored;
    if (subject == u"frame") {
        auto editor = editEditor(1);
        editor->show();
        findControl<QLineEdit>(editor.get(), u"txtLicFrameEditDescription"_s)->setText(u"mine"_s);
        // The version is changed behind the editor after only the description was typed. Since the
        // whole record is compared, a change to a field not touched here still stops the save.
        sql(u"UPDATE license_frames SET version = '9.9' WHERE license_frame_id = 1"_s);
        clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
        shown = findControl<QLineEdit>(editor.get(), u"txtLicFrameEditVersion"_s)->text();
        // COALESCE keeps a NULL description from making the whole string NULL. With version 9.9
        // and no description the result is "9.9/".
        stored = sql(
            u"SELECT version || '/' || COALESCE(description, '') FROM license_frames WHERE license_frame_id = 1"_s);
        dialog = std::move(editor);
    } else if (subject == u"set") {
        auto grid = std::make_unique<LicenseFrameViewDialog>(*m_app.context);
        grid->setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 2,
            u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
        QCOMPARE(grid->fillFromDatabase(), 1);
        grid->show();
        // Param1 is typed as SEATS=9 while another user writes param2. Afterwards param1 must
        // still be 5, as the expected "SEATS=5/EDITION=ENT" shows.
        typeIntoCell(*grid, 4, u"SEATS=9"_s);
        sql(u"UPDATE license_parameters SET param2 = 'EDITION=ENT' WHERE parameter_set_id = 2"_s);
        clickControl(grid.get(), u"cmdLicenseFrameViewOK"_s);
        shown = cell(*grid, 5);
        stored = sql(u"SELECT param1 || '/' || param2 FROM license_parameters WHERE parameter_set_id = 2"_s);
        dialog = std::move(grid);
    } else {
        auto editor = std::make_unique<PasswordEditor>(*m_app.context);
        editor->setPasswordId(1);
        QCOMPARE(editor->load(), 1);
        editor->show();
        QLineEdit* hint = findControl<QLineEdit>(editor.get(), u"txtLicPwdEditPwdHint"_s);
        hint->setText(u"mine"_s);
        sql(u"UPDATE license_passwords SET password_hint = 'theirs' WHERE password_id = 1"_s);
        clickControl(editor.get(), u"cmdLicPwdEditSave"_s);
        shown = hint->text();
        stored = sql(u"SELECT password_hint FROM license_passwords WHERE password_id = 1"_s);
        dialog = std::move(editor);
    }
    // All three editors refuse with the same wording, naming the record.
    QCOMPARE(m_app.messenger.last().text,
        u"Another user changed %1 since it was opened, so nothing was saved. The window now shows the record as it is now: make your changes again if they are still needed."_s
            .arg(record));
    // None of the messages shown during the test reports a success.
    QVERIFY(!m_app.messenger.texts().join(u'\n').contains(u"successfully"_s));
    const QString theirs = subject == u"frame" ? u"9.9"_s
        : subject == u"set"                    ? u"EDITION=ENT"_s
                                               : u"theirs"_s;
    // After the refusal each editor shows the other user's value.
    QCOMPARE(shown, theirs);
    QCOMPARE(stored,
        subject == u"frame" ? sql(
            u"SELECT '9.9/' || COALESCE(description, '') FROM license_frames WHERE license_frame_id = 1"_s)
            : subject == u"set" ? u"SEATS=5/EDITION=ENT"_s
                                : u"theirs"_s);
    QVERIFY(!stored.contains(u"mine"_s));
    // The editor stays open so the user can make the changes again.
    QVERIFY(dialog->isVisible());
}

void TestLicenseFrames::updatesOfDeletedRecordsFail_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("record");
    QTest::newRow("frame") << u"frame"_s << u"this License Frame"_s;
    QTest::newRow("parameter set") << u"set"_s << u"this License Parameter Set"_s;
    QTest::newRow("password") << u"password"_s << u"this License Password"_s;
}

void TestLicenseFrames::updatesOfDeletedRecordsFail()
{
    QFETCH(QString, subject);
    QFETCH(QString, record);
    const SchemaMap& schema = m_app.context->schema;
    const auto remove = [&](QChar alias, int id) {
        sql(u"DELETE FROM "_s + schema.table(alias) + u" WHERE "_s + schema.column(alias, u"primary-key"_s)
            + u" = "_s + QString::number(id));
    };
    std::unique_ptr<QDialog> dialog;
    QChar alias;
    if (subject == u"frame") {
        auto editor = editEditor(1);
        findControl<QLineEdit>(editor.get(), u"txtLicFrameEditVersion"_s)->setText(u"6.0"_s);
        // The alias is recorded at the same time, for the check at the end.
        remove(alias = u'c', 1);
        clickControl(editor.get(), u"cmdLicFrameEditLicSave"_s);
        dialog = std::move(editor);
    } else if (subject == u"set") {
        auto grid = std::make_unique<LicenseFrameViewDialog>(*m_app.context);
        grid->setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 2,
            u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
        QCOMPARE(grid->fillFromDatabase(), 1);
        grid->show();
        typeIntoCell(*grid, 4, u"SEATS=9"_s);
        remove(alias = u'b', 2);
        clickControl(grid.get(), u"cmdLicenseFrameViewOK"_s);
        dialog = std::move(grid);
    } else {
        auto editor = std::make_unique<PasswordEditor>(*m_app.context);
        editor->setPasswordId(1);
        QCOMPARE(editor->load(), 1);
        findControl<QLineEdit>(editor.get(), u"txtLicPwdEditPwdHint"_s)->setText(u"another hint"_s);
        remove(alias = u'h', 1);
        clickControl(editor.get(), u"cmdLicPwdEditSave"_s);
        dialog = std::move(editor);
    }
    // All three editors report the deletion with the same wording, as a Warning.
    QCOMPARE(m_app.messenger.last().text,
        u"Another user deleted %1 since it was opened, so nothing was saved."_s.arg(record));
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    QVERIFY(!m_app.messenger.texts().join(u'\n').contains(u"successfully"_s));
    // The dialog was not closed as accepted.
    QCOMPARE(dialog->result(), int(QDialog::Rejected)); // not accepted as saved
    // Nothing was written in its place.
    QCOMPARE(sql(u"SELECT count(*) FROM "_s + schema.table(alias) + u" WHERE "_s
                 + schema.column(alias, u"primary-key"_s) + u" IN (1, 2)"_s),
        u"1"_s);
}

void TestLicenseFrames::typedChangesAreNotDroppedSilently_data()
{
    QTest::addColumn<QString>("subject");
    QTest::newRow("frame editor") << u"frame"_s;
    QTest::newRow("parameter set grid") << u"set"_s;
    QTest::newRow("password editor") << u"password"_s;
    QTest::newRow("products") << u"products"_s;
}

void TestLicenseFrames::typedChangesAreNotDroppedSilently()
{
    QFETCH(QString, subject);
    std::unique_ptr<QDialog> dialog;
    if (subject == u"frame") {
        auto editor = editEditor(1);
        editor->show();
        // Typing "1" into the version box is enough to make the frame editor ask.
        QTest::keyClicks(findControl<QLineEdit>(editor.get(), u"txtLicFrameEditVersion"_s), u"1"_s);
        dialog = std::move(editor);
    } else if (subject == u"set") {
        auto grid = std::make_unique<LicenseFrameViewDialog>(*m_app.context);
        grid->setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 2,
            u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
        QCOMPARE(grid->fillFromDatabase(), 1);
        grid->show();
        typeIntoCell(*grid, 4, u"SEATS=9"_s);
        dialog = std::move(grid);
    } else if (subject == u"password") {
        auto editor = std::make_unique<PasswordEditor>(*m_app.context);
        editor->setPasswordId(2);
        QCOMPARE(editor->load(), 1);
        editor->show();
        QTest::keyClicks(findControl<QLineEdit>(editor.get(), u"txtLicPwdEditPwdHint"_s), u"x"_s);
        dialog = std::move(editor);
    } else {
        auto products = productsOf(1);
        products->show();
        // Unchecking the frame's own product counts as a typed change in the products dialog.
        setProductChecked(*products, u"1"_s, false);
        dialog = std::move(products);
    }
    // Escape asks, with No the default answer; No keeps the dialog and what was typed.
    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Are you sure you want to close this form without saving changes?"_s });
    // The question is asked with No as its default answer.
    QVERIFY(m_app.messenger.last().defaultNo);
    QVERIFY(dialog->isVisible());
    // Yes closes it.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    // With Yes the dialog closes and the typed change is dropped.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
}

void TestLicenseFrames::restrictedSessionSeesNoPassword()
{
    // The administrator chose to show passwords; a clerk signs in.
    m_app.context->options.licensePasswordDisplay = 1;
    m_app.context->restricted = true;
    auto window = showMainWindow(*m_app.context);
    window->ShowView(MainWindow::LicenseFramesCode);
    window->licenseFramesView()->Search();
    // The list rows may arrive after later turns of the event loop, so the row count is polled
    // instead of read once.
    waitForLists(window.get());
    CheckableRowModel* frames = listRows(window.get(), u"lvLicFrame"_s);
    QTRY_VERIFY(frames->rowCount() > 0);
    // In a restricted session column 8 is headed with the hint alone, although the display option
    // asks for passwords.
    QCOMPARE(frames->headerData(8, Qt::Horizontal).toString(), u"Password Hint"_s);
    // One password per line, for all records. At least three are needed so the checks below have
    // something to find.
    const QStringList secrets = sql(u"SELECT "_s + m_app.context->schema.column(u'h', u"password"_s)
        + u" FROM "_s + m_app.context->schema.table(u'h'))
                                    .split(u'\n');
    QVERIFY(secrets.size() >= 3);
    for (int row = 0; row < frames->rowCount(); ++row) {
        for (const QString& secret : secrets)
            QVERIFY2(!frames->row(row).texts().contains(secret), qPrintable(secret));
    }
    // The export holds what the list shows.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"frames.csv"_s);
    // The export is written from the same list view, and the file may not contain any password,
    // even as part of a field.
    QCOMPARE(
        int(ListExport::write(findControl<FlatListView>(window.get(), u"lvLicFrame"_s), path, false).outcome),
        int(ListExport::Outcome::Written));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    for (const QString& secret : secrets)
        QVERIFY2(!exported.contains(secret), qPrintable(secret));
    // The details show the hint alone.
    LicenseFrameViewDialog details(*m_app.context);
    details.setUse(LicenseFrameViewDialog::Frame, LicenseFrameViewDialog::View, 1, u" License Frame"_s,
        u"License Frame Details:"_s);
    QCOMPARE(details.fillFromDatabase(), 1);
    auto* grid = findControl<QTableWidget>(&details, u"msfgrdLicenseFrameView"_s);
    // The details grid may not contain a password anywhere in its values.
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (const QString& secret : secrets)
            QVERIFY2(!grid->item(row, 1)->text().contains(secret), qPrintable(secret));
    }
    // The same session as administrator sees them.
    m_app.context->restricted = false;
    window->licenseFramesView()->Search();
    waitForLists(window.get());
    // After the session is no longer restricted, a new search brings back the "Password" heading.
    // Both checks are polled because the list reloads asynchronously.
    QTRY_COMPARE(frames->headerData(8, Qt::Horizontal).toString(), u"Password"_s);
    QTRY_VERIFY(frames->rowCount() > 0);
}

void TestLicenseFrames::frameDetailsFitTheScreen()
{
    LicenseFrameViewDialog details(*m_app.context);
    details.setUse(LicenseFrameViewDialog::Frame, LicenseFrameViewDialog::View, 1, u" License Frame"_s,
        u"License Frame Details:"_s);
    QCOMPARE(details.fillFromDatabase(), 1);
    details.show();
    QVERIFY(QTest::qWaitForWindowExposed(&details));
    const QRect screen = details.screen()->availableGeometry();
    // The frame geometry includes the window's title and borders, so the whole window must fit the
    // screen's available height. A failure prints both heights.
    QVERIFY2(details.frameGeometry().height() <= screen.height(),
        qPrintable(u"%1 > %2"_s.arg(details.frameGeometry().height()).arg(screen.height())));
}
