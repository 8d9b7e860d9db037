// The history of changes from the windows: the administrator turns it on in Options, the record
// windows' saves write their entries (a password's value never), and the history windows list one
// record's entries newest first or the whole history by its filters, hiding password values from
// restricted sessions.
#include "ProcessLocale.h"
#include "TestApp.h"
#include "WindowTest.h"
#include "core/NumericLocale.h"
#include "data/ChangeHistory.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListRows.h"
#include "ui/common/FlatListView.h"
#include "ui/common/RecordListPanel.h"
#include "ui/history/HistoryDialog.h"
#include "ui/history/HistoryView.h"
#include "ui/licenseframes/LicenseFrameViewDialog.h"
#include "ui/licenseframes/PasswordEditor.h"
#include "ui/licenseframes/ProductsDialog.h"
#include "ui/licensekeys/LicenseKeyEditor.h"
#include "ui/licensekeys/OptionalDateTimeEdit.h"
#include "ui/settings/OptionsDialog.h"
#include "ui/users/UserEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <clocale>

using namespace Qt::StringLiterals;

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void optionsTurnTheHistoryOn_data();
    void optionsTurnTheHistoryOn();
    void restrictedSessionsCannotTurnItOn();
    void windowSavesWriteTheirEntries_data();
    void windowSavesWriteTheirEntries();
    void recordHistoryListsNewestFirst();
    void datesAreStoredInOneForm();
    void searchOnAStalledDatabaseWaitsUntilEsc();
    void restrictedSessionsSeeNoPasswordValues();
    void wholeHistoryFiltersByUser();
    void mainWindowOpensTheHistories();

private:
    QString sql(const QString& statement) const { return m_app.database.sql(statement); }
    QStringList rows() const
    {
        const QString text
            = sql(u"SELECT change_kind, record_table, record_key, field_name, old_value, new_value, "
                  "desktop_user FROM change_history WHERE record_table <> 'History' ORDER BY "
                  "record_key, field_name"_s);
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    void signIn(const QString& user, bool restricted)
    {
        m_app.context->currentUserName = user;
        m_app.context->restricted = restricted;
        m_app.context->history->setDesktopUser(user);
    }
    bool turnOn()
    {
        DbError error;
        return m_app.context->history->turnOn(&error);
    }
    template <typename T> T* control(QWidget* parent, const QString& name)
    {
        T* found = parent->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    // Gives every label of the window another caption, none naming a password: the history
    // records the fields by their own names, whatever their labels read.
    static void relabel(QWidget* window)
    {
        int n = 0;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->buddy()) // a caption, not a value shown in a label
                label->setText(u"Caption %1:"_s.arg(++n));
        }
        if (auto* grid = window->findChild<QTableWidget*>()) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (QTableWidgetItem* item = grid->item(row, 0))
                    item->setText(u"Row %1"_s.arg(row));
            }
        }
    }
    // Saves License Key 1 with a new Disk Serial Number through its editor.
    void editKey(const QString& serial, bool renamed = false)
    {
        LicenseKeyEditor editor(*m_app.context, nullptr);
        QVERIFY(editor.load(1));
        if (renamed)
            relabel(&editor);
        control<QLineEdit>(&editor, u"txtLicKeyAddDsn"_s)->setText(serial);
        control<QPushButton>(&editor, u"cmdLicKeyAddSave"_s)->click();
        QCOMPARE(
            m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    }
    // Saves License Password 1 with a new password and hint through its editor.
    void editPassword(const QString& password, const QString& hint, bool renamed = false)
    {
        PasswordEditor editor(*m_app.context);
        editor.setPasswordId(1);
        QCOMPARE(editor.load(), 1);
        if (renamed)
            relabel(&editor);
        control<QLineEdit>(&editor, u"txtLicPwdEditPwd"_s)->setText(password);
        control<QLineEdit>(&editor, u"txtLicPwdEditPwdHint"_s)->setText(hint);
        control<QPushButton>(&editor, u"cmdLicPwdEditSave"_s)->click();
        QCOMPARE(
            m_app.messenger.last().text, u"The changes to this License Password were saved successfully."_s);
    }
    // The texts of the list's rows once it is filled, "|" between columns from the kind on.
    QStringList listed(HistoryDialog& dialog)
    {
        HistoryView* view = dialog.view();
        [&] { QTRY_VERIFY(!view->isFilling()); }();
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = HistoryColumn::DesktopUser; column < HistoryColumn::Count; ++column) {
                if (column != HistoryColumn::OsUser && column != HistoryColumn::Host)
                    cells << view->model()->row(row).text(column);
            }
            texts << cells.join(u'|');
        }
        return texts;
    }

    TestApp m_app;
};

void TestHistory::init()
{
    QString error;
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // The routine confirmations of saves are answered Yes; every other question is queued.
    m_app.messenger.standing = {
        { u"Are you sure you want to save changes made to the License Key?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Password?"_s, Messenger::Answer::Yes },
        { u"Would you like to save changes made to the License Parameter Set?"_s, Messenger::Answer::Yes },
        { u"Are you sure you want to save the changes made to associated products with the License Frame?"_s,
            Messenger::Answer::Yes },
    };
    signIn(u"admin"_s, false);
}

void TestHistory::cleanup()
{
    m_app.context.reset();

    VERIFY_TEST_END(m_app.messenger);
}

void TestHistory::optionsTurnTheHistoryOn_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestHistory::optionsTurnTheHistoryOn()
{
    QFETCH(bool, answer);
    OptionsDialog dialog(*m_app.context);
    dialog.FillOptions();
    auto* keep = control<QCheckBox>(&dialog, u"chkOptionKeepHistory"_s);
    QVERIFY(keep && keep->isEnabled());
    QVERIFY(!keep->isChecked());
    keep->click();
    m_app.messenger.answers.enqueue(answer ? Messenger::Answer::Yes : Messenger::Answer::No);
    control<QPushButton>(&dialog, u"cmdSaveOptions"_s)->click();
    QVERIFY(m_app.messenger.texts().first().startsWith(u"Keep a history of changes in the database?"_s));
    QCOMPARE(m_app.context->history->tableExists(), std::optional<bool>(answer));
    QCOMPARE(m_app.context->history->isRecording(), answer);
    if (!answer)
        return;
    QCOMPARE(sql(u"SELECT change_kind || '|' || desktop_user FROM change_history"_s), u"History on|admin"_s);
    // Shown as on the next time, and turned off again from there.
    OptionsDialog again(*m_app.context);
    again.FillOptions();
    keep = control<QCheckBox>(&again, u"chkOptionKeepHistory"_s);
    QVERIFY(keep->isChecked());
    keep->click();
    control<QPushButton>(&again, u"cmdSaveOptions"_s)->click();
    QVERIFY(!m_app.context->history->isRecording());
    QCOMPARE(sql(u"SELECT count(*) FROM change_history WHERE change_kind = 'History off'"_s), u"1"_s);
}

void TestHistory::restrictedSessionsCannotTurnItOn()
{
    signIn(u"clerk"_s, true);
    OptionsDialog dialog(*m_app.context);
    dialog.FillOptions();
    QVERIFY(!control<QCheckBox>(&dialog, u"chkOptionKeepHistory"_s)->isEnabled());
}

void TestHistory::windowSavesWriteTheirEntries_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("renamed"); // every label captioned otherwise before the save

    for (const bool renamed : { false, true }) {
        const QString relabelled = renamed ? u", labels renamed"_s : QString();
        QTest::newRow(qPrintable(u"License Key editor"_s + relabelled))
            << u"key"_s
            << QStringList { u"Edit|License Key|1|Disk Serial Number|A1B2-C3D4|B2C3-D4E5|admin"_s }
            << renamed;
        QTest::newRow(qPrintable(u"License Password editor"_s + relabelled))
            << u"password"_s
            << QStringList { u"Edit|License Password|1|Password||(changed)|admin"_s,
                   u"Edit|License Password|1|Password Hint|the horse|the pony|admin"_s }
            << renamed;
        QTest::newRow(qPrintable(u"user editor, a new user"_s + relabelled))
            << u"user"_s
            << QStringList { u"Add|User|newclerk|First Name||Ada|admin"_s,
                   u"Add|User|newclerk|Last Name||Lovelace|admin"_s,
                   u"Add|User|newclerk|Password||(changed)|admin"_s,
                   u"Add|User|newclerk|Username||newclerk|admin"_s }
            << renamed;
        QTest::newRow(qPrintable(u"parameter set"_s + relabelled))
            << u"set"_s
            << QStringList { u"Edit|License Parameter Set|Perpetual five seats|Parameter 1|SEATS=5|SEATS=6|admin"_s }
            << renamed;
    }
    QTest::newRow("products of a frame")
        << u"products"_s
        << QStringList { u"Association|Product|1|License Frame|Atlas Pro 5||admin"_s,
               u"Association|Product|4|License Frame||Atlas Pro 5|admin"_s }
        << false;
}

void TestHistory::windowSavesWriteTheirEntries()
{
    QFETCH(QString, window);
    QFETCH(QStringList, expected);
    QFETCH(bool, renamed);
    QVERIFY(turnOn());
    const QString secret = u"S3cret-Passw0rd"_s;
    if (window == u"key") {
        editKey(u"B2C3-D4E5"_s, renamed);
    } else if (window == u"password") {
        editPassword(secret, u"the pony"_s, renamed);
    } else if (window == u"set") {
        LicenseFrameViewDialog dialog(*m_app.context);
        dialog.setUse(LicenseFrameViewDialog::ParameterSet, LicenseFrameViewDialog::Edit, 2,
            u" License Parameter Set"_s, u"License Parameter Set Details:"_s);
        QCOMPARE(dialog.fillFromDatabase(), 1);
        if (renamed)
            relabel(&dialog);
        auto* grid = control<QTableWidget>(&dialog, u"msfgrdLicenseFrameView"_s);
        grid->setCurrentCell(4, 1); // Parameter 1
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        auto* cell = control<QLineEdit>(grid, u"txtLicenseFrameView"_s);
        cell->selectAll();
        QTest::keyClicks(cell, u"SEATS=6"_s);
        control<QPushButton>(&dialog, u"cmdLicenseFrameViewOK"_s)->click();
        QCOMPARE(m_app.messenger.last().text, u"The License Parameter was modified successfully."_s);
    } else if (window == u"products") {
        // Product 1 leaves frame 1, and product 4, of no frame, joins it.
        qint16 softwareOnly = 0;
        ProductsDialog dialog(*m_app.context, softwareOnly);
        dialog.setFrame(1, 1);
        dialog.loadOwnProducts();
        control<QPushButton>(&dialog, u"cmdProductsAllLoad"_s)->click();
        auto* model
            = static_cast<CheckableRowModel*>(control<FlatListView>(&dialog, u"lvProducts"_s)->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString id = model->row(row).text(0);
            if (id == u"1" || id == u"4")
                model->setData(
                    model->index(row, 0), id == u"1" ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        control<QPushButton>(&dialog, u"cmdProductsSave"_s)->click();
        QCOMPARE(m_app.messenger.last().text,
            u"Changes to associated products with the License Frame were saved successfully."_s);
    } else {
        UserEditor editor(*m_app.context, UserEditor::Form::Add);
        if (renamed)
            relabel(&editor);
        const QStringList fields { u"newclerk"_s, u"Ada"_s, u"Lovelace"_s, secret, secret };
        const QList<QLineEdit*> boxes = editor.findChildren<QLineEdit*>();
        // The boxes in the order the form shows them: username, first and last name, passwords.
        QCOMPARE(boxes.size(), fields.size());
        for (int i = 0; i < boxes.size(); ++i)
            boxes.at(i)->setText(fields.at(i));
        control<QPushButton>(&editor, u"cmdSave"_s)->click();
    }
    QCOMPARE(rows(), expected);
    // No password in any column of any entry.
    QCOMPARE(sql(u"SELECT count(*) FROM change_history WHERE old_value LIKE '%S3cret%' OR new_value LIKE "
                 "'%S3cret%' OR record_key LIKE '%S3cret%' OR field_name LIKE '%S3cret%'"_s),
        u"0"_s);
}

void TestHistory::recordHistoryListsNewestFirst()
{
    QVERIFY(turnOn());
    editKey(u"B2C3-D4E5"_s);
    editKey(u"C3D4-E5F6"_s);
    HistoryFilter record;
    record.table = ChangeHistory::LicenseKeyTable;
    record.record = u"1"_s;
    HistoryDialog dialog(*m_app.context, record);
    QCOMPARE(listed(dialog),
        (QStringList { u"admin|Edit|License Key|1|Disk Serial Number|B2C3-D4E5|C3D4-E5F6"_s,
            u"admin|Edit|License Key|1|Disk Serial Number|A1B2-C3D4|B2C3-D4E5"_s }));
    QVERIFY2(dialog.statusText().startsWith(u"2 change"_s), qPrintable(dialog.statusText()));
    // The list reads only: no cell of it can be edited.
    const QModelIndex cell = dialog.view()->model()->index(0, HistoryColumn::NewValue);
    QVERIFY(!(dialog.view()->model()->flags(cell) & Qt::ItemIsEditable));
}

// A date is kept as the column holds it, in one form whatever the writer's locale, and each desk
// shows it in its own; an entry an older version wrote as its screen text shows as it is.
void TestHistory::datesAreStoredInOneForm()
{
    QVERIFY(turnOn());
    for (const auto& [name, point] : { std::pair { "de_DE.UTF-8", ',' }, std::pair { "en_US.UTF-8", '.' } }) {
        const QString problem = localeProblem(name, point);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // The process's locale as a started program on each desk has it.
    const auto useLocale = [](const char* name, const QString& qtName) {
        std::setlocale(LC_ALL, name);
        NumericLocale::pin();
        QLocale::setDefault(QLocale(qtName));
    };
    const auto restore = qScopeGuard([] {
        std::setlocale(LC_ALL, "");
        NumericLocale::pin();
        QLocale::setDefault(QLocale::system());
    });
    useLocale("de_DE.UTF-8", u"de_DE"_s);
    {
        LicenseKeyEditor editor(*m_app.context, nullptr);
        QVERIFY(editor.load(1));
        control<OptionalDateTimeEdit>(&editor, u"dtpLicKeyAddLicEndDate"_s)
            ->setDateTime(QDateTime(QDate(2028, 12, 13), QTime(0, 0)));
        control<QPushButton>(&editor, u"cmdLicKeyAddSave"_s)->click();
        QCOMPARE(
            m_app.messenger.last().text, u"All the changes to the License Key were saved successfully."_s);
    }
    const QStringList stored = sql(
        u"SELECT old_value || '|' || new_value FROM change_history WHERE field_name = 'License End Date'"_s)
                                   .split(u'|');
    QCOMPARE(stored.size(), 2);
    QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT00:00:00$"_s).match(stored.at(0)).hasMatch(),
        qPrintable(stored.at(0)));
    QCOMPARE(stored.at(1), u"2028-12-13T00:00:00"_s);
    // As an older version kept a date: the writer's screen text.
    sql(u"INSERT INTO change_history (changed_at, batch_id, desktop_user, os_user, host_name, change_kind, "
        "record_table, record_key, field_name, old_value, new_value) VALUES ('2026-01-01 10:00:00', 'b', "
        "'admin', 'os', 'host', 'Edit', 'License Key', '1', 'License Start Date', '', '12/13/2028 12:00:00 AM')"_s);

    HistoryFilter record;
    record.table = ChangeHistory::LicenseKeyTable;
    record.record = u"1"_s;
    const auto shown = [&] {
        HistoryDialog dialog(*m_app.context, record);
        return listed(dialog);
    };
    const QString older = u"admin|Edit|License Key|1|License Start Date||12/13/2028 12:00:00 AM"_s;
    const QStringList german = shown();
    QCOMPARE(german.size(), 2);
    QVERIFY2(german.at(0).endsWith(u"|13.12.2028"_s), qPrintable(german.at(0)));
    QCOMPARE(german.at(1), older);
    useLocale("en_US.UTF-8", u"en_US"_s);
    const QStringList english = shown();
    QCOMPARE(english.size(), 2);
    QVERIFY2(english.at(0).endsWith(u"|12/13/2028"_s), qPrintable(english.at(0)));
    QCOMPARE(english.at(1), older);
}

// A History search on a database that does not answer (PostgreSQL stopped, a SQLite file locked by
// another program) is never cut off or taken for a missing history: the status line says that it
// waits, and Esc stops it.
void TestHistory::searchOnAStalledDatabaseWaitsUntilEsc()
{
    // Where no history was ever kept, the search says so, with no failure.
    {
        HistoryDialog none(*m_app.context, HistoryFilter());
        none.show();
        QTRY_VERIFY(!none.view()->isFilling());
        control<QPushButton>(&none, u"cmdHistoryReload"_s)->click();
        QTRY_COMPARE(none.statusText(), u"No history of changes has been kept in this database."_s);
        QVERIFY(m_app.messenger.shown.isEmpty());
    }
    QVERIFY(turnOn());
    RecordListPanel::setWaitThreshold(200);
    const auto threshold = qScopeGuard([] { RecordListPanel::setWaitThreshold(2000); });
    HistoryFilter record;
    record.table = ChangeHistory::LicenseKeyTable;
    record.record = u"1"_s;
    HistoryDialog dialog(*m_app.context, record);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!dialog.view()->isFilling()); // the search of its first showing

    QProcess holder;
    const QString pgDir = qEnvironmentVariable("TESSALY_TEST_PG_DIR");
    const auto server = [&pgDir](const QString& command) {
        QProcess script;
        script.start(QStringLiteral(TESSALY_SOURCE_DIR "/scripts/pg-test-server"), { command, pgDir });
        return script.waitForFinished(60000) && script.exitCode() == 0;
    };
    if (TestDatabase::isPostgres()) {
        QVERIFY2(!pgDir.isEmpty(), "TESSALY_TEST_PG_DIR is not set");
        QVERIFY(server(u"pause"_s));
    } else {
        holder.start(u"sqlite3"_s, { u"-interactive"_s, m_app.database.folder() + u"/Tessaly.db"_s });
        QVERIFY(holder.waitForStarted());
        holder.write("BEGIN EXCLUSIVE;\nSELECT 'lock' || 'ed';\n");
        QByteArray answer;
        QTRY_VERIFY((answer += holder.readAllStandardOutput()).contains("locked"));
    }
    const auto releaseDatabase = [&] {
        if (TestDatabase::isPostgres()) {
            server(u"resume"_s);
        } else {
            holder.closeWriteChannel();
            holder.waitForFinished(10000);
        }
    };
    auto release = qScopeGuard(releaseDatabase);

    control<QPushButton>(&dialog, u"cmdHistoryReload"_s)->click();
    QTRY_VERIFY2(dialog.statusText().startsWith(u"Waiting for the database... "_s)
            && dialog.statusText().endsWith(u" (Esc stops)"_s),
        qPrintable(dialog.statusText()));
    QVERIFY(dialog.view()->isFilling());
    QCOMPARE(dialog.view()->emptyHint(), QString()); // nothing says "no match" while it still looks
    QTest::keyClick(dialog.view(), Qt::Key_Escape);
    QVERIFY(!dialog.view()->isFilling());
    QCOMPARE(dialog.statusText(), u"Stopped after 0 records"_s);
    // Stopped before any row came, the list cannot say that nothing matches.
    QCOMPARE(dialog.view()->emptyHint(),
        u"The search ended before it listed a record. Press Search (or F5) to search again."_s);
    QVERIFY(dialog.isVisible()); // Esc stopped the wait, not the window
    const QString told = m_app.messenger.texts().join(u'\n');
    QVERIFY2(!told.contains(u"No history"_s), qPrintable(told));

    // The stopped read ends once the database answers again; nothing of it outlives this test (on
    // SQLite its connection would still hold the file the next test replaces).
    release.dismiss();
    releaseDatabase();
    settleReaders(&dialog);
}

void TestHistory::restrictedSessionsSeeNoPasswordValues()
{
    QVERIFY(turnOn());
    editPassword(u"S3cret-Passw0rd"_s, u"the pony"_s);
    signIn(u"clerk"_s, true);
    HistoryFilter record;
    record.table = ChangeHistory::PasswordTable;
    record.record = u"1"_s;
    HistoryDialog dialog(*m_app.context, record);
    const QStringList texts = listed(dialog);
    QCOMPARE(texts.size(), 2);
    for (const QString& text : texts)
        QVERIFY2(text.endsWith(u'|' + ListRows::HistoryRows::Hidden + u'|' + ListRows::HistoryRows::Hidden)
                || text.endsWith(u"||"_s + ListRows::HistoryRows::Hidden),
            qPrintable(text));
    QVERIFY(!texts.join(u' ').contains(u"pony"_s));
    // Nor does a search find what it hides.
    control<QLineEdit>(&dialog, u"txtHistoryFind"_s)->setText(u"pony"_s);
    control<QPushButton>(&dialog, u"cmdHistoryReload"_s)->click();
    QCOMPARE(listed(dialog), QStringList());
    control<QLineEdit>(&dialog, u"txtHistoryFind"_s)->setText(u"Hint"_s);
    control<QPushButton>(&dialog, u"cmdHistoryReload"_s)->click();
    QCOMPARE(listed(dialog).size(), 1);
}

void TestHistory::wholeHistoryFiltersByUser()
{
    QVERIFY(turnOn());
    signIn(u"alice"_s, false);
    editKey(u"B2C3-D4E5"_s);
    signIn(u"bob"_s, false);
    editPassword(u"S3cret-Passw0rd"_s, u"the pony"_s);
    sql(u"INSERT INTO desktop_users (user_id, username) VALUES (1, 'bob'), (2, 'alice')"_s);
    HistoryDialog dialog(*m_app.context);
    auto* users = control<QComboBox>(&dialog, u"cmbHistoryUser"_s);
    QVERIFY(users);
    QCOMPARE(users->count(), 3); // " All" and the program's users, by name
    QCOMPARE(users->itemText(1), u"alice"_s);
    users->setCurrentIndex(users->findText(u"alice"_s));
    control<QPushButton>(&dialog, u"cmdHistoryReload"_s)->click();
    QCOMPARE(
        listed(dialog), QStringList { u"alice|Edit|License Key|1|Disk Serial Number|A1B2-C3D4|B2C3-D4E5"_s });
    // Text in any value, with the user filter cleared.
    users->setCurrentIndex(0);
    control<QLineEdit>(&dialog, u"txtHistoryFind"_s)->setText(u"pony"_s);
    control<QPushButton>(&dialog, u"cmdHistoryReload"_s)->click();
    QCOMPARE(
        listed(dialog), QStringList { u"bob|Edit|License Password|1|Password Hint|the horse|the pony"_s });
}

// View > History opens the whole history beside the views, and a record window's History... that
// record's, once the main window is there to say how.
void TestHistory::mainWindowOpensTheHistories()
{
    QVERIFY(turnOn());
    editKey(u"B2C3-D4E5"_s);
    m_app.context->defaultEndDate = m_app.clock.today();
    m_app.context->defaultStartDate = m_app.clock.today().addDays(-30);
    std::unique_ptr<MainWindow> window = showMainWindow(*m_app.context);
    QAction* menu = window->findChild<QAction*>(u"mnuVHistory"_s);
    QVERIFY(menu);
    menu->trigger();
    auto* history = window->findChild<HistoryDialog*>(u"frmHistory"_s);
    QVERIFY(history && history->isVisible());
    control<QPushButton>(history, u"cmdHistoryReload"_s)->click();
    QVERIFY(listed(*history).contains(u"admin|Edit|License Key|1|Disk Serial Number|A1B2-C3D4|B2C3-D4E5"_s));
    menu->trigger(); // the same window again, not a second one
    QCOMPARE(window->findChildren<HistoryDialog*>().size(), 1);

    {
        LicenseKeyEditor editor(*m_app.context, nullptr, window.get());
        QVERIFY(editor.load(1));
        auto* button = control<QPushButton>(&editor, u"cmdLicKeyAddHistory"_s);
        QVERIFY(button && !button->isHidden());
        QStringList shown;
        whenModal([&shown, this](QWidget* dialog) {
            if (auto* record = qobject_cast<HistoryDialog*>(dialog))
                shown = listed(*record);
            dialog->close();
        });
        button->click();
        QCOMPARE(shown, QStringList { u"admin|Edit|License Key|1|Disk Serial Number|A1B2-C3D4|B2C3-D4E5"_s });

        // A user not saved yet has no history, and the button says so.
        UserEditor newUser(*m_app.context, UserEditor::Form::Add, window.get());
        m_app.messenger.clear();
        control<QPushButton>(&newUser, u"cmdUserHistory"_s)->click();
        QCOMPARE(m_app.messenger.texts(),
            QStringList { u"This user has not been saved yet, so it has no history."_s });
    }

    // The way to the history goes with the main window: a record window opened after it shows no
    // button that would reach the window that is gone.
    window.reset();
    LicenseKeyEditor alone(*m_app.context, nullptr);
    QVERIFY(alone.load(1));
    QVERIFY(control<QPushButton>(&alone, u"cmdLicKeyAddHistory"_s)->isHidden());
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
