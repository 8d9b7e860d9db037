// The License Key editor and viewer and the License Status dialog, opened from the License Keys
// view of the real main window on the sample data, and the undo of a License Status change.
#include "TestApp.h"
#include "WindowTest.h"
#include "data/LicenseKeyRecord.h"
#include "data/ReadQueries.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListColumns.h"
#include "ui/common/FlatListView.h"
#include "ui/common/TextInputGuard.h"
#include "ui/licensekeys/LicenseKeyEditor.h"
#include "ui/licensekeys/LicenseKeyRow.h"
#include "ui/licensekeys/OptionalDateTimeEdit.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The License Keys list's column shown from a query's column.
int keyColumn(int source, ListColumns::Form form = ListColumns::Form::Cell)
{
    // Looks up where a query column lands among the License Keys list's shown columns, in the
    // given form: Cell for the text itself, Length for the column that shows that text's length.
    return ListColumns::licenseKeys().indexOf(source, form);
}
} // namespace

// Each test slot runs after init, which starts m_app and shows a searched main window, and before
// cleanup, which destroys that window and then checks the messenger.
class TestLicenseKeyDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedDatesSurviveASave_data();
    void storedDatesSurviveASave();
    void editorIsFilledFromTheRow();
    void diskSerialNumberRule_data();
    void diskSerialNumberRule();
    void emptyKeySavesNull();
    void closeAsksOnlyAfterAChange();
    void unknownStatusIsNotSelected();
    void savedRowStaysInPlace();
    void saveAfterASortWritesItsOwnRow();
    void textLongerThanItsColumnIsRefused();
    void keyDeletedMeanwhileIsNotRecreated();
    void keyChangedMeanwhileIsNotOverwritten();
    void viewerShowsTheRow();
    void statusChangeRewritesRows();
    void statusPreselectionAndNo();
    void undoRestoresLicenseStatuses();
    void keyboardAndNames();
    void datesFromTheKeyboard();
    void undoShowsTheStatusNamesOfNow();

private:
    // Searches from the main window unless a parent, such as an open editor, is given.
    template <typename T> T* child(const QString& name, QObject* parent = nullptr)
    {
        return findControl<T>(parent ? parent : m_window.get(), name);
    }
    // Waiting on both sides keeps every click between list fills, so the next check sees a list
    // that is no longer changing.
    void click(const QString& name, QObject* parent = nullptr)
    {
        // A Search clicked while a list still fills (a filter change started one) would stop it.
        waitForLists(m_window.get());
        QTest::mouseClick(child<QAbstractButton>(name, parent), Qt::LeftButton);
        waitForLists(m_window.get());
    }
    // The rows of the License Keys list; the tests read texts and check boxes through this model
    // rather than through the view.
    CheckableRowModel* keys() { return listRows(m_window.get(), u"lvLicense"_s); }
    // Reloads the list and waits until it holds at least one row, so a test never reads a list
    // that is still empty.
    void search()
    {
        click(u"cmdLicenseReload"_s);
        QTRY_VERIFY(keys()->rowCount() > 0);
    }
    // Scans the rows for an id in column 0; returns -1 when no row has it, for example after a key
    // is removed from the list.
    int rowOf(const QString& id)
    {
        for (int row = 0; row < keys()->rowCount(); ++row)
            if (keys()->row(row).text(0) == id)
                return row;
        return -1;
    }
    // Returns "<no row>" instead of indexing row -1, so a failing compare shows that the row is
    // missing.
    QString cell(const QString& id, int column)
    {
        const int row = rowOf(id);
        return row < 0 ? u"<no row>"_s : keys()->row(row).text(column);
    }
    // Sets every row's check box: checked when its id is listed, unchecked otherwise, so earlier
    // checks never carry over.
    void checkOnly(const QStringList& ids)
    {
        for (int row = 0; row < keys()->rowCount(); ++row)
            keys()->setChecked(row, ids.contains(keys()->row(row).text(0)));
    }
    // Multi-row results come back as one text, with rows split by newlines (the undo and sort
    // tests split and join on '\n').
    QString sql(const QString& statement) { return m_app.database.sql(statement); }
    // Replaces the queued answers; each question not covered by a standing answer takes the next
    // queued one, in order.
    void answer(std::initializer_list<Messenger::Answer> answers)
    {
        m_app.messenger.answers.clear();
        for (Messenger::Answer a : answers)
            m_app.messenger.answers.enqueue(a);
    }
    // The editor is shown without going through exec, so the test can change its fields and press
    // its buttons directly; the caller owns it, and the result of fillFrom is not checked here.
    std::unique_ptr<LicenseKeyEditor> editorFor(const QString& id)
    {
        auto editor = std::make_unique<LicenseKeyEditor>(*m_app.context, keys(), m_window.get());
        editor->fillFrom(rowOf(id));
        editor->show();
        return editor;
    }
    // Runs the License Status command with the dialog: picks the position (unless -1) and presses Change.
    void changeStatus(int position)
    {
        // Registered before the click because the dialog runs modally and the click does not
        // return until it closes.
        whenModal([position](QWidget* dialog) {
            if (position >= 0)
                dialog->findChild<QComboBox*>(u"cmbLicenseStatusChange"_s)->setCurrentIndex(position);
            QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdChangeLicenseStatusOK"_s), Qt::LeftButton);
            // If Change left the dialog open, for example after a refusal, reject closes it so the
            // click can return.
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        click(u"cmdLicenseChangeStatus"_s);
    }
    // The menu entry that undoes the last License Status change; the tests check when it is
    // enabled.
    QAction* undoEntry() { return child<QAction>(u"mnuUndoStatusChange"_s); }

    // Restarted by each init; holds the database, the messenger with its answers and the context
    // the window reads.
    TestApp m_app;
    // Reset in cleanup before the messenger check, so the window and its dialogs are gone by then.
    std::unique_ptr<MainWindow> m_window;
};

void TestLicenseKeyDialogs::init()
{
    QString error;
    // On failure the error text is reported and the test slot does not run.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // The routine confirmations of saves are answered Yes; every other question is queued.
    m_app.messenger.standing = {
        { u"Restore the previous status of "_s, Messenger::Answer::Yes },
        { u"Are you sure you want to save changes made to the License Key?"_s, Messenger::Answer::Yes },
        { u"Are you sure you want to save the null value for the License Key?"_s, Messenger::Answer::Yes },
        { u"Are you sure you want to change the License Status of selected License Keys?"_s,
            Messenger::Answer::Yes },
    };
    // The context is set before the window is created, which reads these values when it is shown.
    m_app.context->restricted = false;
    m_app.context->defaultEndDate = QDate::currentDate();
    // A 30-day span that ends today: for example, if today is the 31st of a month, the start date
    // is the 1st.
    m_app.context->defaultStartDate = QDate::currentDate().addDays(-30);
    // The list is searched at once, so each test slot starts with rows in lvLicense.
    m_window = showMainWindow(*m_app.context);
    search();
}

void TestLicenseKeyDialogs::cleanup()
{
    m_window.reset();

    VERIFY_TEST_END(m_app.messenger);
}

// Five locales times four dates gives twenty rows, named like "de_DE 1999-12-31 23:59:59".
void TestLicenseKeyDialogs::storedDatesSurviveASave_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    // Two-digit years in the short forms of en_US, de_DE and ko_KR; C and fr_FR write four.
    for (const QString& locale : { u"C"_s, u"en_US"_s, u"de_DE"_s, u"ko_KR"_s, u"fr_FR"_s }) {
        for (const QString& date :
            { u"1900-01-02"_s, u"1970-01-01"_s, u"1999-12-31 23:59:59"_s, u"2099-12-31"_s })
            QTest::newRow(qPrintable(locale + u' ' + date)) << locale << date;
    }
}

// Writes known dates straight into key 1, opens the editor in the chosen locale, changes only the
// Disk Serial Number and saves, then requires the stored date texts to be unchanged.
void TestLicenseKeyDialogs::storedDatesSurviveASave()
{
    QFETCH(QString, locale);
    QFETCH(QString, date);
    // Every date column holds the date, with and without a time of day.
    const QString withTime = date.contains(u' ') ? date : date + u" 06:07:08"_s;
    sql(u"UPDATE license_keys SET start_date = '%1', end_date = '%2', date_dsn_obtained = '%2', "
        "date_key_generated = '%1', date_key_updated = '%2' WHERE license_key_id = 1"_s.arg(date, withTime));
    // Joining all five columns with '|' lets one query give a single text that covers them all.
    const QString columns = u"start_date || '|' || end_date || '|' || date_dsn_obtained || '|' || "
                            "date_key_generated || '|' || date_key_updated"_s;
    // Read before the editor opens, as the reference the save must reproduce.
    const QString stored = sql(u"SELECT "_s + columns + u" FROM license_keys WHERE license_key_id = 1"_s);
    QLocale::setDefault(QLocale(locale));
    // The guard restores en_US even when a check returns early, because the other tests compare
    // en_US texts such as "5/6/2030 7:08:09 AM".
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(u"en_US"_s)); });
    search(); // the list's texts in that locale

    auto editor = editorFor(u"1"_s);
    // Parsed with a format that matches whether the row's date carries a time.
    const QDateTime expected
        = QDateTime::fromString(date, date.contains(u' ') ? u"yyyy-MM-dd HH:mm:ss"_s : u"yyyy-MM-dd"_s);
    // The control is expected to hold the stored wall-clock day and time tagged as UTC; the ISO
    // texts compare both the value and its UTC marker.
    QCOMPARE(child<OptionalDateTimeEdit>(u"dtpLicKeyAddLicStartDate"_s, editor.get())
                 ->dateTime()
                 .toString(Qt::ISODate),
        QDateTime(expected.date(), expected.time(), Qt::UTC).toString(Qt::ISODate));
    // "B2C3-D4E5" has nine characters with the dash fifth, which the Disk Serial Number rule
    // accepts, so the save goes ahead.
    child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get())->setText(u"B2C3-D4E5"_s);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    QCOMPARE(sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 1"_s), u"B2C3-D4E5"_s);
    // The whole text must match, so a save made in a locale whose short form has two-digit years
    // still writes back the same century and time.
    QCOMPARE(sql(u"SELECT "_s + columns + u" FROM license_keys WHERE license_key_id = 1"_s), stored);

    // The viewer shows the same days, with their whole year.
    ResultSet row = ReadQueries(*m_app.context->data).GetLicenseKeyById(1);
    QVERIFY(row.next());
    const LicenseKeyRecord record = LicenseKeyRecord::fromRow(row);
    QCOMPARE(record.startDate.date(), expected.date());
    // For every date except 1900-01-02, the viewer's full text must contain the four-digit year,
    // for example "2099".
    if (date != u"1900-01-02")
        QVERIFY(
            LicenseKeyRow::fullDateText(record.startDate).contains(QString::number(expected.date().year())));
}

// Opens the editor with the list's Edit command on the checked key 1, after the database has
// changed under the list.
void TestLicenseKeyDialogs::editorIsFilledFromTheRow()
{
    checkOnly({ u"1"_s });
    // The database, not the list's row, fills the editor: a change made meanwhile shows.
    sql(u"UPDATE license_keys SET disk_serial_number = 'ZZZZ-ZZZZ' WHERE license_key_id = 1"_s);
    QStringList seen;
    QList<QDateTime> dates;
    // Starts as true, so the test also fails if the callback never reads the editor.
    bool modified = true;
    // Reads every field while the editor is modal, then closes it.
    whenModal([&](QWidget* dialog) {
        seen << dialog->objectName() << dialog->windowTitle()
             << dialog->findChild<QLabel*>(u"lblLicenseKeyEditTitle"_s)->text()
             << dialog->findChild<QLineEdit*>(u"txtLicKeyAddLicKeyId"_s)->text()
             << dialog->findChild<QLabel*>(u"txtLicKeyAddOrdNum"_s)->text()
             << dialog->findChild<QLabel*>(u"txtLicKeyAddProdId"_s)->text()
             << dialog->findChild<QComboBox*>(u"cmbLicKeyAddLicFrame"_s)->currentText()
             << dialog->findChild<QComboBox*>(u"cmbLicKeyAddLicStatus"_s)->currentText()
             << dialog->findChild<QLineEdit*>(u"txtLicKeyAddDsn"_s)->text()
             << dialog->findChild<QLineEdit*>(u"txtLicKeyAddLicenseKey"_s)->text();
        for (const QString& name : { u"dtpLicKeyAddDSNDate"_s, u"dtpLicKeyAddKeyGenDate"_s,
                 u"dtpLicKeyAddKeyUpdDate"_s, u"dtpLicKeyAddLicStartDate"_s, u"dtpLicKeyAddLicEndDate"_s }) {
            // The day and time shown, whatever time zone the control keeps them in.
            const QDateTime shown = dialog->findChild<OptionalDateTimeEdit*>(name)->dateTime();
            // Rebuilt without a time zone, so only the shown day and time are compared.
            dates << QDateTime(shown.date(), shown.time());
        }
        modified = static_cast<LicenseKeyEditor*>(dialog)->isModified();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdLicKeyAddClose"_s), Qt::LeftButton);
        // Rejecting ensures the modal loop ends even if Close had asked a question, so the test
        // cannot hang.
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
    click(u"cmdLicenseEdit"_s);
    // The window title and the combo box entries begin with a space, while the title label does
    // not.
    QCOMPARE(seen,
        (QStringList { u"frmLicenseKeyEdit"_s, u" Edit License Key"_s, u"Edit License Key"_s, u"1"_s, u"1"_s,
            u"1"_s, u" Atlas Pro 5"_s, u" Sent"_s, u"ZZZZ-ZZZZ"_s, u"ATL5-7Q2M-XK9P-44RT"_s }));
    const QDate today = QDate::currentDate();
    // In the order of the loop: DSN date, key generated, key updated, start and end. For example,
    // the end date is today plus 279 days at midnight.
    QCOMPARE(dates,
        (QList<QDateTime> { QDateTime(today.addDays(-87), QTime(10, 0)),
            QDateTime(today.addDays(-86), QTime(9, 30)), QDateTime(today.addDays(-86), QTime(9, 30)),
            QDateTime(today.addDays(-86), QTime(0, 0)), QDateTime(today.addDays(279), QTime(0, 0)) }));
    QVERIFY(!modified); // filling does not count
    QVERIFY(m_app.messenger.shown.isEmpty()); // closed without a question
}

void TestLicenseKeyDialogs::diskSerialNumberRule_data()
{
    // Accepted forms are eight characters without a dash, or nine with the dash fifth; "C5212-342"
    // has its dash sixth and is refused. An empty text gets a shorter message without the example.
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("message");
    const QString saved = u"All the changes to the License Key were saved successfully."_s;
    const QString example = u"Enter appropriate Disk Serial Number, e.g. C521-2342 or C5212342."_s;
    QTest::newRow("8 without dash") << u"C5212342"_s << saved;
    QTest::newRow("9, dash 5th") << u"C521-2342"_s << saved;
    QTest::newRow("9, dash 6th") << u"C5212-342"_s << example;
    QTest::newRow("10") << u"C521-23420"_s << example;
    QTest::newRow("7") << u"C521234"_s << example;
    QTest::newRow("8 with a dash") << u"C521-234"_s << example;
    QTest::newRow("empty") << QString() << u"Enter appropriate Disk Serial Number."_s;
}

// Every case first shows the save confirmation, which the standing Yes answers, and then exactly
// one Information message giving the outcome.
void TestLicenseKeyDialogs::diskSerialNumberRule()
{
    QFETCH(QString, dsn);
    QFETCH(QString, message);
    auto editor = editorFor(u"1"_s);
    child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get())->setText(dsn);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.shown.size(), 2);
    QCOMPARE(
        m_app.messenger.shown[0].text, u"Are you sure you want to save changes made to the License Key?"_s);
    QCOMPARE(m_app.messenger.shown[0].icon, Messenger::Icon::None);
    QCOMPARE(m_app.messenger.last().text, message);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Information);
    // The success text is the only expected message that begins with "All".
    const bool saved = message.startsWith(u"All");
    // The editor closes only after a successful save; after a refusal it stays open for another
    // try.
    QCOMPARE(editor->isVisible(), !saved);
    // "A1B2-C3D4" is key 1's value before the test; a refused text must leave both the database
    // and the list cell unchanged.
    QCOMPARE(sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 1"_s),
        saved ? dsn : u"A1B2-C3D4"_s);
    QCOMPARE(cell(u"1"_s, keyColumn(LicenseKeyColumn::DiskSerialNumber)), saved ? dsn : u"A1B2-C3D4"_s);
}

// Clearing the key must store NULL only after a separate confirmation, and leave every other list
// column as it was.
void TestLicenseKeyDialogs::emptyKeySavesNull()
{
    QStringList before;
    // Key 1's first 23 list cells, taken before the save for comparison afterward.
    for (int column = 0; column < 23; ++column)
        before << cell(u"1"_s, column);
    auto editor = editorFor(u"1"_s);
    child<QLineEdit>(u"txtLicKeyAddLicenseKey"_s, editor.get())->clear();
    // No to the null question stops the save: nothing is written and the editor stays open.
    answer({ Messenger::Answer::No });
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Are you sure you want to save the null value for the License Key?"_s });
    QVERIFY(editor->isVisible());
    QCOMPARE(
        sql(u"SELECT count(*) FROM license_keys WHERE license_key_id = 1 AND license_key IS NULL"_s), u"0"_s);

    // With the queue now empty, the standing Yes answers both the save question and the null
    // question.
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    QCOMPARE(
        sql(u"SELECT count(*) FROM license_keys WHERE license_key_id = 1 AND license_key IS NULL"_s), u"1"_s);
    // Both the key cell and its length cell are empty rather than showing 0.
    QCOMPARE(cell(u"1"_s, keyColumn(LicenseKeyColumn::LicenseKey)), QString());
    QCOMPARE(cell(u"1"_s, keyColumn(LicenseKeyColumn::LicenseKey, ListColumns::Form::Length)), QString());

    // The dates went back unchanged: the list, searched again, shows them as before.
    search();
    QStringList after;
    for (int column = 0; column < 23; ++column)
        after << cell(u"1"_s, column);
    // The two key columns are the only expected differences; every other cell, the dates included,
    // must match exactly.
    before[keyColumn(LicenseKeyColumn::LicenseKey)].clear();
    before[keyColumn(LicenseKeyColumn::LicenseKey, ListColumns::Form::Length)].clear();
    QCOMPARE(after, before);
}

// Close asks nothing on an untouched editor, and asks once there is a change.
void TestLicenseKeyDialogs::closeAsksOnlyAfterAChange()
{
    auto editor = editorFor(u"2"_s);
    click(u"cmdLicKeyAddClose"_s, editor.get());
    QVERIFY(!editor->isVisible());
    QVERIFY(m_app.messenger.shown.isEmpty());

    // Replacing the pointer destroys the first editor; the new one is filled fresh from row 2.
    editor = editorFor(u"2"_s);
    auto* start = child<OptionalDateTimeEdit>(u"dtpLicKeyAddLicStartDate"_s, editor.get());
    // A change through the inner date editor marks the editor as modified.
    start->editor()->setDateTime(start->dateTime().addDays(1));
    QVERIFY(editor->isModified());
    // No to the close question keeps the editor open with its change.
    answer({ Messenger::Answer::No });
    click(u"cmdLicKeyAddClose"_s, editor.get());
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Are you sure you want to close this form without saving changes?"_s });
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::None);
    QVERIFY(editor->isVisible());
    answer({ Messenger::Answer::Yes });
    QTest::keyClick(editor.get(), Qt::Key_Escape); // Escape is Close
    // Two messages in all: the question answered No and the question answered Yes.
    QCOMPARE(m_app.messenger.shown.size(), 2);
    QVERIFY(!editor->isVisible());
}

// Saving without a status is refused; the editor stays open and key 5 keeps status 2.
void TestLicenseKeyDialogs::unknownStatusIsNotSelected()
{
    auto editor = editorFor(u"5"_s);
    child<QComboBox>(u"cmbLicKeyAddLicStatus"_s, editor.get())->setCurrentIndex(-1);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"Select a License Status for the License Key."_s);
    QVERIFY(editor->isVisible());
    QCOMPARE(sql(u"SELECT license_status_id FROM license_keys WHERE license_key_id = 5"_s), u"2"_s);

    // A record deleted since the search does not open at all.
    sql(u"DELETE FROM license_keys WHERE license_key_id = 5"_s);
    m_app.messenger.clear();
    // The list still shows row 5 because it was not searched again, but filling from that row
    // fails because the database no longer has the record.
    LicenseKeyEditor gone(*m_app.context, keys(), m_window.get());
    QVERIFY(!gone.fillFrom(rowOf(u"5"_s)));
    QCOMPARE(m_app.messenger.texts(),
        QStringList {
            u"The License Key with License Key Id 5 could not be found: another user may have deleted it. Please search again."_s });
}

// A saved key stays in its list row even if it no longer matches the filter.
void TestLicenseKeyDialogs::savedRowStaysInPlace()
{
    auto* status = child<QComboBox>(u"cmbLicenseStatus"_s);
    status->setCurrentIndex(3); // " Sent"
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the filter
    // as a user's choice would.
    emit status->activated(3);
    QTRY_COMPARE(keys()->rowCount(), 3);
    const int row = rowOf(u"4"_s);
    auto editor = editorFor(u"4"_s);
    // Changes the frame and the status, sets the end date, and leaves the start date empty by
    // unchecking it.
    child<QComboBox>(u"cmbLicKeyAddLicFrame"_s, editor.get())->setCurrentIndex(0); // " Atlas Pro 5"
    child<QComboBox>(u"cmbLicKeyAddLicStatus"_s, editor.get())->setCurrentIndex(3); // " Revoked"
    child<OptionalDateTimeEdit>(u"dtpLicKeyAddLicEndDate"_s, editor.get())
        ->setDateTime(QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)));
    child<OptionalDateTimeEdit>(u"dtpLicKeyAddLicStartDate"_s, editor.get())->checkBox()->setChecked(false);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    // Still three rows, with key 4 in its old place, although Revoked no longer matches the Sent
    // filter: the row is rewritten, not searched again.
    QCOMPARE(keys()->rowCount(), 3);
    QCOMPARE(rowOf(u"4"_s), row);
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::FrameId)), u"1"_s);
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::FrameName)), u"Atlas Pro 5"_s);
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Revoked"_s);
    // QTime(7, 8, 9) on 2030-05-06 is shown in the en_US form.
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::EndDate)), u"5/6/2030 7:08:09 AM"_s);
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::StartDate)), QString());
    // The key itself was not changed, so its length cell still shows 19.
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::LicenseKey, ListColumns::Form::Length)), u"19"_s);
    // Position 0 in the frame list is frame 1, and position 3 in the status list is status 4
    // (Revoked), so the database holds "1/4".
    QCOMPARE(
        sql(u"SELECT license_frame_id || '/' || license_status_id FROM license_keys WHERE license_key_id = 4"_s),
        u"1/4"_s);
    QCOMPARE(
        sql(u"SELECT count(*) FROM license_keys WHERE license_key_id = 4 AND start_date IS NULL"_s), u"1"_s);
}

void TestLicenseKeyDialogs::saveAfterASortWritesItsOwnRow()
{
    // Keys each row's texts by its id, so two snapshots compare the same whatever the row order.
    const auto snapshot = [this] {
        QMap<QString, QStringList> rows;
        for (int row = 0; row < keys()->rowCount(); ++row)
            rows.insert(keys()->row(row).text(0), keys()->row(row).texts());
        return rows;
    };
    // coalesce turns a NULL into an empty text so every key gives a line; ordering by id makes the
    // text stable.
    const QString stored
        = u"SELECT license_key_id || '|' || coalesce(disk_serial_number, '') FROM license_keys "
          "ORDER BY license_key_id"_s;
    const QString before = sql(stored);
    QMap<QString, QStringList> rows = snapshot();
    const int shownAt = rowOf(u"4"_s);
    auto editor = editorFor(u"4"_s);
    // A header sort completes while the editor is open and moves the rows.
    QHeaderView* header = child<FlatListView>(u"lvLicense"_s)->header();
    // Sorting descending on the Disk Serial Number column; the wait makes sure key 4 has really
    // moved before saving.
    header->setSortIndicator(keyColumn(LicenseKeyColumn::DiskSerialNumber), Qt::DescendingOrder);
    QTRY_VERIFY(rowOf(u"4"_s) != shownAt);
    child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get())->setText(u"SORT-ED01"_s);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    // Only key 4's Disk Serial Number cell may differ, which shows the save found its row by id
    // rather than by the position it had when the editor opened.
    rows[u"4"_s][keyColumn(LicenseKeyColumn::DiskSerialNumber)] = u"SORT-ED01"_s;
    QCOMPARE(snapshot(), rows);
    // Only key 4's line changes; the lines of every other key must come back exactly as before.
    QStringList expected = before.split(u'\n');
    for (QString& line : expected) {
        if (line.startsWith(u"4|"_s))
            line = u"4|SORT-ED01"_s;
    }
    QCOMPARE(sql(stored), expected.join(u'\n'));
}

void TestLicenseKeyDialogs::textLongerThanItsColumnIsRefused()
{
    // Static so the guard is installed once per run, since every test slot shares the same
    // application.
    static bool guarded = false;
    if (!guarded) {
        TextInputGuard::install(*qApp); // as the program does for every text box
        guarded = true;
    }
    auto editor = editorFor(u"1"_s);
    auto* key = child<QLineEdit>(u"txtLicKeyAddLicenseKey"_s, editor.get());
    // 40000 characters, far beyond the 255 that the License Key column keeps.
    const QString pasted(40000, u'K');
    key->selectAll();
    key->insert(pasted); // as a paste does
    QCOMPARE(key->text().size(), 40000); // nothing cut in the box
    click(u"cmdLicKeyAddSave"_s, editor.get());
    // Message 0 is the save confirmation and message 1 the refusal; value(1) gives an empty text
    // instead of failing when there is no second message.
    const QString refusal = m_app.messenger.shown.value(1).text;
    QVERIFY2(
        refusal.startsWith(u"This could not be saved: some texts are longer than the database keeps.\n"_s),
        qPrintable(refusal));
    // The count is written with a group separator, as in "40,000".
    QVERIFY2(refusal.contains(u"License Key: 40,000 characters, where the database keeps at most 255."_s),
        qPrintable(refusal));
    QCOMPARE(m_app.messenger.last().text, u"The License Key could not be saved successfully."_s);
    QVERIFY(editor->isVisible());
    // The stored key keeps its earlier length of 19 after the refusal.
    QCOMPARE(sql(u"SELECT length(license_key) FROM license_keys WHERE license_key_id = 1"_s), u"19"_s);
    // A text that fits is saved whole.
    key->setText(QString(255, u'L'));
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    QCOMPARE(sql(u"SELECT length(license_key) FROM license_keys WHERE license_key_id = 1"_s), u"255"_s);
}

// A save for a key deleted while the editor was open warns, closes the editor, and does not insert
// the key again.
void TestLicenseKeyDialogs::keyDeletedMeanwhileIsNotRecreated()
{
    auto editor = editorFor(u"2"_s);
    child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get())->setText(u"ABCD-1234"_s);
    sql(u"DELETE FROM license_keys WHERE license_key_id = 2"_s);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text,
        u"Another user deleted License Key 2 since it was opened, so nothing was saved."_s);
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Warning);
    // No message in the whole exchange reports success.
    QVERIFY(!m_app.messenger.texts().join(u'\n').contains(u"successfully"_s));
    QVERIFY(!editor->isVisible());
    QCOMPARE(sql(u"SELECT count(*) FROM license_keys WHERE license_key_id = 2"_s), u"0"_s); // not recreated
}

// Two desks on one database: another desk changes the key while this editor is open. The save
// writes nothing, says why, and the editor and the list row show the other desk's value; saved
// again, the editor writes over what it now shows.
void TestLicenseKeyDialogs::keyChangedMeanwhileIsNotOverwritten()
{
    auto editor = editorFor(u"2"_s);
    auto* dsn = child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get());
    dsn->setText(u"ABCD-1234"_s);
    // Changes the record after the editor has loaded it but before Save is pressed.
    sql(u"UPDATE license_keys SET disk_serial_number = 'FFFF-0000' WHERE license_key_id = 2"_s);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text,
        u"Another user changed License Key 2 since it was opened, so nothing was saved. The window now shows the record as it is now: make your changes again if they are still needed."_s);
    QVERIFY(editor->isVisible());
    // The editor is reloaded from the database and no longer counts as modified, so closing it now
    // would not ask.
    QCOMPARE(dsn->text(), u"FFFF-0000"_s);
    QVERIFY(!editor->isModified());
    QCOMPARE(sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 2"_s), u"FFFF-0000"_s);
    // The list row is updated with the other desk's value as well.
    QVERIFY(keys()->row(rowOf(u"2"_s)).texts().contains(u"FFFF-0000"_s));

    // The same text saved again now succeeds, because the editor's loaded record matches the
    // database.
    dsn->setText(u"ABCD-1234"_s);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    QCOMPARE(sql(u"SELECT disk_serial_number FROM license_keys WHERE license_key_id = 2"_s), u"ABCD-1234"_s);
}

// A double-click opens the read-only viewer; a box left writable shows up as "<editable>" and
// fails the comparison.
void TestLicenseKeyDialogs::viewerShowsTheRow()
{
    FlatListView* list = child<FlatListView>(u"lvLicense"_s);
    // Scrolling makes the cell visible, so visualRect gives a point on the viewport that the
    // clicks can reach.
    const QModelIndex index = keys()->index(rowOf(u"3"_s), 3);
    list->scrollTo(index);
    QStringList seen;
    whenModal([&seen](QWidget* dialog) {
        seen << dialog->objectName() << dialog->windowTitle()
             << dialog->findChild<QLabel*>(u"lblLicenseKeyEditTitle"_s)->text();
        for (const QString& name : { u"txtLicKeyAddLicKeyId"_s, u"txtLicKeyAddLicFrame"_s,
                 u"txtLicKeyAddLicStatus"_s, u"txtLicKeyAddDsn"_s, u"txtLicKeyAddLicenseKey"_s,
                 u"txtLicKeyAddDSNDate"_s, u"txtLicKeyAddKeyGenDate"_s, u"txtLicKeyAddKeyUpdDate"_s,
                 u"txtLicKeyAddLicStartDate"_s, u"txtLicKeyAddLicEndDate"_s }) {
            auto* box = dialog->findChild<QLineEdit*>(name);
            seen << (box->isReadOnly() ? box->text() : u"<editable>"_s);
        }
        seen << dialog->findChild<QLabel*>(u"txtLicKeyAddOrdNum"_s)->text()
             << dialog->findChild<QLabel*>(u"txtLicKeyAddProdId"_s)->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cmdLicKeyAddClose"_s), Qt::LeftButton);
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Only the DSN date is set among the dates: 70 days before today at 8:30, in the M/d/yyyy
    // form; the key and the other four dates are empty.
    QCOMPARE(seen,
        (QStringList { u"frmLicenseKeyView"_s, u" View License Key"_s, u"License Key:"_s, u"3"_s,
            u"Atlas Pro 5"_s, u"Requested"_s, u"9A0B-1C2D"_s, QString(),
            QLocale().toString(QDate::currentDate().addDays(-70), u"M/d/yyyy"_s) + u" 8:30:00 AM"_s,
            QString(), QString(), QString(), QString(), u"3"_s, u"1"_s }));
    QVERIFY(!cell(u"3"_s, keyColumn(LicenseKeyColumn::DateDsnObtained)).isEmpty());
    QVERIFY(keys()->checkedRows().isEmpty()); // check boxes play no part

    // From the keyboard: Enter on the list's current row, then Escape closes the viewer.
    list->setCurrentIndex(keys()->index(rowOf(u"5"_s), 0));
    QString shown;
    whenModal([&shown](QWidget* dialog) {
        shown = dialog->findChild<QLineEdit*>(u"txtLicKeyAddLicKeyId"_s)->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
        if (dialog->isVisible())
            static_cast<QDialog*>(dialog)->reject();
    });
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(shown, u"5"_s);
    // No modal window remains after Escape.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // Print... (Alt+P) prints the key as the viewer shows it.
    QString printed;
    whenModal([&printed](QWidget* dialog) {
        // The guard rejects the viewer however the lambda ends, including an early return from a
        // failed check.
        const auto closeViewer = qScopeGuard([dialog] { static_cast<QDialog*>(dialog)->reject(); });
        auto* print = dialog->findChild<QPushButton*>(u"cmdLicKeyAddPrint"_s);
        QVERIFY(print);
        QCOMPARE(print->text(), u"&Print..."_s);
        // The second handler is matched by the name dlgPrintPreview, so it runs for the preview
        // opened from inside the viewer.
        whenModal(
            [&printed](QWidget* preview) { printed = printPreviewText(preview); }, u"dlgPrintPreview"_s);
        QTest::mouseClick(print, Qt::LeftButton); // the preview runs until printed
    });
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY2(printed.contains(u"License Key 5"_s), qPrintable(printed));
    QVERIFY(printed.contains(u"Disk Serial Number"_s));
    // The printed frame name must match what the list shows for key 5.
    QVERIFY(printed.contains(u"License Frame "_s + cell(u"5"_s, keyColumn(LicenseKeyColumn::FrameName))));
}

// With keys 1 and 4 checked and key 1 deleted, one of the two updates fails; the report is
// Critical and the rows are rewritten without a new search.
void TestLicenseKeyDialogs::statusChangeRewritesRows()
{
    auto* status = child<QComboBox>(u"cmbLicenseStatus"_s);
    status->setCurrentIndex(3); // " Sent": keys 1, 4 and 9 (key 8 has no line item)
    emit status->activated(3);
    QTRY_COMPARE(keys()->rowCount(), 3);
    checkOnly({ u"1"_s, u"4"_s });
    sql(u"DELETE FROM license_keys WHERE license_key_id = 1"_s); // the first update fails
    // Counts model resets; zero shows the rows were rewritten in place.
    QSignalSpy resets(keys(), &QAbstractItemModel::modelReset);
    changeStatus(3); // " Revoked"
    // First the confirmation with its count of 2, then the report of 1 changed and 1 not changed.
    QCOMPARE(m_app.messenger.texts(),
        (QStringList {
            u"Are you sure you want to change the License Status of selected License Keys?\n\n2 records will be changed."_s,
            u"There was a problem in changing License Status of selected License Keys.\n1 of 2 records were changed.\n1 could not be changed: they were no longer there, or the database changed no row for them."_s }));
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    // Key 1's list row still shows its old status, because nothing was written for it.
    QCOMPARE(cell(u"1"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Sent"_s);
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::LicenseStatus)),
        u"Revoked"_s); // listed although the filter says Sent
    QCOMPARE(sql(u"SELECT license_status_id FROM license_keys WHERE license_key_id = 4"_s), u"4"_s);
    QCOMPARE(resets.count(), 0); // not searched again
    // Both check boxes stay checked after the change.
    QCOMPARE(keys()->checkedRows().size(), 2);

    m_app.messenger.clear();
    checkOnly({ u"4"_s });
    // Position 1 is Generated; with only key 4 checked, the change succeeds.
    changeStatus(1); // " Generated"
    QCOMPARE(m_app.messenger.last().text,
        u"License Status of the selected License Keys was changed successfully."_s);
}

void TestLicenseKeyDialogs::statusPreselectionAndNo()
{
    checkOnly({ u"2"_s });
    // Starts at -2 so the test fails if the dialog is never shown.
    int preselected = -2;
    QString entries;
    whenModal([&](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>(u"cmbLicenseStatusChange"_s);
        preselected = list->currentIndex();
        // Each entry is written as text=data, so the status ids behind the names are checked too.
        for (int i = 0; i < list->count(); ++i)
            entries += list->itemText(i) + u'=' + list->itemData(i).toString() + u';';
        entries += dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    click(u"cmdLicenseChangeStatus"_s); // the filter shows " All"
    // With the filter on All, the first entry, Requested, is preselected.
    QCOMPARE(preselected, 0);
    QCOMPARE(entries, u" Requested=1; Generated=2; Sent=3; Revoked=4; Change License Status"_s);

    // No to the confirmation changes nothing: key 2 stays Revoked (id 4), and no undo becomes
    // available.
    answer({ Messenger::Answer::No });
    changeStatus(2);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(cell(u"2"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Revoked"_s);
    QCOMPARE(sql(u"SELECT license_status_id FROM license_keys WHERE license_key_id = 2"_s), u"4"_s);
    QVERIFY(!undoEntry()->isEnabled());
}

void TestLicenseKeyDialogs::undoRestoresLicenseStatuses()
{
    // Every key except 4 and 5, to show that the undo touches nothing else.
    const QString others
        = u"SELECT license_key_id || ':' || license_status_id FROM license_keys WHERE license_key_id NOT IN (4, 5) ORDER BY license_key_id"_s;
    const QString before = sql(others);
    checkOnly({ u"4"_s, u"5"_s });
    changeStatus(3); // both Revoked
    QVERIFY(undoEntry()->isEnabled());
    // Key 4 is edited meanwhile: its new status is kept, and the undo says it left it alone.
    auto editor = editorFor(u"4"_s);
    child<QComboBox>(u"cmbLicKeyAddLicStatus"_s, editor.get())->setCurrentIndex(0);
    click(u"cmdLicKeyAddSave"_s, editor.get());
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Requested"_s);

    m_app.messenger.clear();
    undoEntry()->trigger();
    // The standing Yes answers this question; it counts both keys of the change.
    QCOMPARE(m_app.messenger.shown[0].text, u"Restore the previous status of 2 records?"_s);
    QCOMPARE(m_app.messenger.shown[0].icon, Messenger::Icon::Question);
    QCOMPARE(m_app.messenger.last().text,
        u"1 of 2 records were restored to their previous status.\n1 were left alone: another user changed or deleted them since."_s);
    QCOMPARE(
        sql(u"SELECT license_key_id || ':' || license_status_id FROM license_keys WHERE license_key_id IN (4, 5) ORDER BY license_key_id"_s),
        u"4:1\n5:2"_s);
    QCOMPARE(sql(others), before);
    QCOMPARE(cell(u"4"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Requested"_s);
    QCOMPARE(cell(u"5"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Generated"_s);
    // The entry is disabled once its undo has run.
    QVERIFY(!undoEntry()->isEnabled());
}

void TestLicenseKeyDialogs::keyboardAndNames()
{
    auto editor = editorFor(u"1"_s);
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Save Changes is the default button, which is why Enter in a field presses it.
    QVERIFY(child<QPushButton>(u"cmdLicKeyAddSave"_s, editor.get())->isDefault());
    for (const QString& name : { u"txtLicKeyAddDsn"_s, u"txtLicKeyAddLicenseKey"_s }) {
        auto* box = child<QLineEdit>(name, editor.get());
        QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(name));
        bool hasBuddy = false;
        // True when any label in the editor names the box as its buddy.
        for (QLabel* label : editor->findChildren<QLabel*>())
            hasBuddy = hasBuddy || label->buddy() == box;
        QVERIFY2(hasBuddy, qPrintable(name));
    }
    // The tab order follows the layout, from the Disk Serial Number down to the buttons.
    QStringList order;
    QWidget* at = child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get());
    // Follows the focus chain for at most 40 steps, skipping widgets that take no Tab focus, are
    // disabled, or lie outside the editor.
    for (int i = 0; i < 40 && at; ++i, at = at->nextInFocusChain()) {
        if (!(at->focusPolicy() & Qt::TabFocus) || !at->isEnabled() || !editor->isAncestorOf(at))
            continue;
        // A date picker is its check box and its editor, which holds a line edit of its own.
        QWidget* named = at;
        // Climbs to the nearest ancestor with a name that does not start with "qt_", so a date
        // picker's inner line edit counts as the picker itself.
        while (named->objectName().isEmpty() || named->objectName().startsWith(u"qt_"))
            named = named->parentWidget();
        // Consecutive repeats are collapsed, so a picker's check box and editor appear once.
        if (named != editor.get() && (order.isEmpty() || order.constLast() != named->objectName()))
            order << named->objectName();
    }
    QCOMPARE(order.mid(0, 9),
        (QStringList { u"txtLicKeyAddDsn"_s, u"txtLicKeyAddLicenseKey"_s, u"dtpLicKeyAddDSNDate"_s,
            u"dtpLicKeyAddKeyGenDate"_s, u"dtpLicKeyAddKeyUpdDate"_s, u"dtpLicKeyAddLicStartDate"_s,
            u"dtpLicKeyAddLicEndDate"_s, u"cmdLicKeyAddSave"_s, u"cmdLicKeyAddClose"_s }));
    // Enter on a field presses Save Changes.
    answer({ Messenger::Answer::No });
    QTest::keyClick(child<QLineEdit>(u"txtLicKeyAddDsn"_s, editor.get()), Qt::Key_Return);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Are you sure you want to save changes made to the License Key?"_s });
}

// The date labels' Alt letters move the focus to their dates; a year typed after a click into it
// replaces the year, and a date pasted in the locale's short form is taken whole.
void TestLicenseKeyDialogs::datesFromTheKeyboard()
{
    search();
    const std::unique_ptr<LicenseKeyEditor> editor = editorFor(u"1"_s);
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Alt letters answer in the active window.
    QApplication::setActiveWindow(editor.get());
    QTRY_COMPARE(QApplication::activeWindow(), editor.get());
    auto* end = child<OptionalDateTimeEdit>(u"dtpLicKeyAddLicEndDate"_s, editor.get());
    QVERIFY(end->dateTime().isValid());
    QTest::keyClick(editor.get(), Qt::Key_E, Qt::AltModifier); // "License &End Date:"
    QTRY_VERIFY(end->editor()->hasFocus());
    auto* start = child<OptionalDateTimeEdit>(u"dtpLicKeyAddLicStartDate"_s, editor.get());
    QTest::keyClick(editor.get(), Qt::Key_A, Qt::AltModifier); // "License Start D&ate:"
    QTRY_VERIFY(start->editor()->hasFocus());

    // A click into the year, then the year typed.
    QDateTimeEdit* box = end->editor();
    auto* line = box->findChild<QLineEdit*>();
    QVERIFY(line);
    const QString shown = box->text();
    const QString year = QString::number(box->date().year());
    // If the year starts at index 6, the click falls 2 pixels plus the width of the first 7
    // characters from the left, just after the year's first digit.
    const int at = int(shown.indexOf(year));
    QVERIFY(at >= 0);
    const QFontMetrics metrics(box->font());
    // Between the year's first two digits, where the caret lands after a click into it.
    const int x = 2 + metrics.horizontalAdvance(shown.left(at + 1));
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    // Typing into the year section replaces the whole year with 2031.
    QTest::keyClicks(line, u"2031"_s);
    QCOMPARE(box->date().year(), 2031);

    // Pasted in the locale's short form.
    const QDate pasted(2032, 5, 6);
    // Where the short form has a two-digit year, the pasted text must still be read as 2032.
    QGuiApplication::clipboard()->setText(QLocale().toString(pasted, QLocale::ShortFormat));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->date(), pasted);
    // Closing asks about the changes; No leaves the database as it was.
    answer({ Messenger::Answer::No });
    editor->close();
    // The queued No was used, which shows that closing asked about the changes.
    QVERIFY(m_app.messenger.answers.isEmpty());
}

// The restored rows show the statuses by the names the database gives them when the undo runs
// (another desk, or a reload onto another database, may have renamed them since the list was filled).
void TestLicenseKeyDialogs::undoShowsTheStatusNamesOfNow()
{
    // Renames status 2 after changing key 5 to Revoked; the undo must read the new name from the
    // database, not from the list.
    checkOnly({ u"5"_s });
    changeStatus(3); // Revoked
    sql(u"UPDATE license_statuses SET license_status = 'Generated (new)' WHERE license_status_id = 2"_s);
    m_app.messenger.clear();
    undoEntry()->trigger();
    QCOMPARE(sql(u"SELECT license_status_id FROM license_keys WHERE license_key_id = 5"_s), u"2"_s);
    QCOMPARE(cell(u"5"_s, keyColumn(LicenseKeyColumn::LicenseStatus)), u"Generated (new)"_s);
}

QTEST_MAIN(TestLicenseKeyDialogs)
#include "tst_licensekeydialogs.moc"
