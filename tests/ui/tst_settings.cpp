// Options, the Database Configuration view, the configuration file choice and the reload, driven
// through the real windows on the sample database.
#include "ConfigFixture.h"
#include "FailingDisk.h"
#include "TestApp.h"
#include "WindowTest.h"
#include "app/DesktopSession.h"
#include "config/Cool.h"
#include "core/AppInfo.h"
#include "core/SafeFileWriter.h"
#include "data/ReadQueries.h"
#include "data/Startup.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/ConfigFileDialog.h"
#include "ui/settings/DataConfigView.h"
#include "ui/settings/OptionsDialog.h"
#include "ui/users/LoginDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>

using namespace Qt::StringLiterals;

// Each private slot is a Qt Test case that drives the real settings windows on the sample
// database. Qt Test runs init before every case and every data row, and cleanup after each one.
// The cases share the started application in m_app, the config.xml bytes captured by init in
// m_original, and the main window that the helpers open into m_window.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Rebuilds the files every case depends on: a config.xml written from the running schema, and
    // a config-local.xml that points at it. Any leftover backups are removed, and the freshly
    // written bytes are kept as the baseline that later comparisons use.
    void init();
    // Destroys the main window before the messenger's end-of-test check, so the window is gone by
    // the time the messages are verified.
    void cleanup();
    void savingWithoutAnEditWritesNothing();
    void missingColumnFailsTestAndSave();
    void savedEditChangesOnlyThatValue();
    void testNamesTheIndexesTheDatabaseLacks();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void keyboardEditsAndCancels();
    void exitAsksForPendingChanges();
    void reloadReturnsToTheLogin();
    void anotherConfigurationFileAsksToReload();
    void restrictedSessionsCannotRepointTheDesk();
    void firstFailingStatementNamesMissingColumns();
    void relocation_data();
    void relocation();
    void browseFillsTheLocation();
    void startupChoosesTheConfigurationFile();
    void startupCancelAsksToExit();
    void optionsSaveOnlyWhatChanged();
    void restrictedUserReachesNoConfiguration();
    void relocatedFileIsTheOneSaved();
    void reloadWithUnreadableUsersEndsAtALogin();
    void failedSavesKeepTheDialogAndSaySo();
    void clerksUntouchedOptionsSave();
    void valuesTheCipherCannotKeepAreRefused_data();
    void valuesTheCipherCannotKeepAreRefused();

private:
    // Both configuration files and their .bak copies are kept in the sample database's folder.
    QString root() const { return m_app.database.folder(); }
    QString configPath() const { return root() + u"/config.xml"_s; }
    QString localPath() const { return root() + u"/config-local.xml"_s; }
    // An unreadable or absent file reads as the marker text rather than as empty bytes, so
    // comparing it with a real snapshot fails instead of matching an empty file.
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void openWindow();
    // Opens a new main window (replacing any earlier one) and presses the menu button. It returns
    // null unless the window then reports code 3, which these tests treat as the Data
    // Configuration view being current. Callers QVERIFY the result before going on.
    DataConfigView* openDataConfiguration();
    // Walks the whole tree for a row named attribute whose parent row is named element. When there
    // is no match it stops the whole run with qFatal, so the return after it is never reached.
    QTreeWidgetItem* item(const QString& element, const QString& attribute);
    void editValue(const QString& element, const QString& attribute, const QString& value);
    // The in-place editor while it is open; closed ones may linger until deleted.
    static QLineEdit* openEditor(QWidget* tree)
    {
        for (QLineEdit* editor : tree->findChildren<QLineEdit*>(u"txtSuppMsflxg"_s)) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    template <typename T> T* child(QWidget* parent, const QString& name)
    {
        return findControl<T>(parent, name);
    }
    // The named control must be a button or a radio button, since it is looked up as a
    // QAbstractButton and clicked with the left mouse button.
    void click(QWidget* parent, const QString& name)
    {
        QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
    }
    // Adds a user with id 900 whose stored password is the password enciphered with itself as the
    // key. The session tests then sign in with the same plain password through the login dialog.
    void addAdministrator(const QString& password)
    {
        m_app.database.sql(
            u"INSERT INTO desktop_users (user_id, username, user_password, first_name, last_name) "
            "VALUES (900, 'License Administrator', '%1', 'A', 'B')"_s.arg(
                Cool::EncipherDecimal(password, password)));
    }
    // Produces the text that config.xml holds for an attribute value, so the tests can predict the
    // exact bytes a save writes.
    QString enc(const QString& plain) const { return Cool::Encipher(plain, Cool::ConfigPassPhrase); }

    // Started afresh by init for each case. It supplies the database, the context and the scripted
    // messenger that answers dialogs from its queue.
    TestApp m_app;
    // The bytes of config.xml right after init wrote it. Cases that must write nothing compare the
    // file against this.
    QByteArray m_original;
    // Holds the window opened by openWindow. It is reset in cleanup, or earlier when a case works
    // in a session's own window.
    std::unique_ptr<MainWindow> m_window;
};

void TestSettings::init()
{
    QString error;
    // A failed start ends init here with the error text, and Qt Test then skips the case.
    QVERIFY2(m_app.start(&error), qPrintable(error));
    // Every case starts unrestricted; the cases that need a restricted session set that
    // themselves.
    m_app.context->restricted = false;
    // config.xml with the sample database's own names and connection string.
    QHash<QString, QString> names;
    // Keys read "element/attribute", for example "customer-table/email-column-name", each mapped
    // to the running schema's value. The written file therefore names exactly the tables and
    // columns the sample database has.
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements()) {
        for (const QString& attribute : table.attributes)
            names.insert(
                table.element + u'/' + attribute, m_app.context->schema.value(table.element, attribute));
    }
    // The connection string is the sample database's own, so a configuration test run against this
    // file reaches the same database.
    QVERIFY(ConfigFixture::writeFile(
        configPath(), ConfigFixture::configXml(m_app.database.connectionString(), names)));
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(configPath())));
    // With earlier backups removed, a missing .bak later proves that no save happened in this
    // case.
    for (const QString& file : { configPath() + u".bak"_s, localPath() + u".bak"_s })
        QFile::remove(file);
    // Captured after both files are written, so it matches what a save that changes nothing would
    // leave.
    m_original = read(configPath());
    // The context points at the file just written, whatever path start() loaded.
    m_app.context->local.configPath = configPath();
}

void TestSettings::cleanup()
{
    m_window.reset();

    VERIFY_TEST_END(m_app.messenger);
}

void TestSettings::openWindow()
{
    m_window = showMainWindow(*m_app.context);
}

DataConfigView* TestSettings::openDataConfiguration()
{
    openWindow();
    // The Data Configuration button lives on the main window, not inside the view.
    click(m_window.get(), u"cmdMDataConfiguration"_s);
    if (m_window->currentWindowCode() != 3)
        return nullptr;
    return m_window->dataConfigView();
}

QTreeWidgetItem* TestSettings::item(const QString& element, const QString& attribute)
{
    // Rows are found afresh each time, because saving, discarding or reloading can rebuild the
    // tree.
    QTreeWidget* tree = m_window->dataConfigView()->tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The parent test skips top-level rows, and column 0 holds the name while column 1 holds
        // the value.
        if ((*it)->text(0) == attribute && (*it)->parent() && (*it)->parent()->text(0) == element)
            return *it;
    }
    qFatal("no tree row %s / %s", qPrintable(element), qPrintable(attribute));
    return nullptr;
}

// Edits a value the way a keyboard user does: select the row, F2, type, Enter.
void TestSettings::editValue(const QString& element, const QString& attribute, const QString& value)
{
    QTreeWidget* tree = m_window->dataConfigView()->tree();
    // Focus on the tree makes the F2 key event open its editor instead of going to another widget.
    tree->setFocus();
    tree->setCurrentItem(item(element, attribute), 0);
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = openEditor(tree);
    QVERIFY(editor);
    // The editor opens with the whole current value selected. Ctrl+A then makes sure the typed
    // text replaces all of it.
    QCOMPARE(editor->selectedText(), item(element, attribute)->text(1));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, value);
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_ waits, because the value can reach the row only after the editor commits.
    QTRY_COMPARE(item(element, attribute)->text(1), value);
    // Waiting until the editor closes means the next step never types into a stale editor.
    QTRY_VERIFY(!openEditor(tree));
}

void TestSettings::savingWithoutAnEditWritesNothing()
{
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    QCOMPARE(
        item(u"database-connection"_s, u"connection-string"_s)->text(1), m_app.database.connectionString());
    // Every node below the root has its own key.
    QSet<QString> keys;
    int nodes = 0;
    for (QTreeWidgetItemIterator it(view->tree()); *it; ++it) {
        if ((*it)->parent()) {
            keys.insert((*it)->data(0, Qt::UserRole + 1).toString());
            ++nodes;
        }
    }
    QCOMPARE(keys.size(), nodes);
    for (const QString& button :
        { u"cmdDataConfigSave"_s, u"cmdDataConfigTestConfig"_s, u"cmdDataConfigDiscard"_s }) {
        // The messenger is cleared before each click, so texts() holds only the reply to that
        // button.
        m_app.messenger.clear();
        click(view, button);
        QCOMPARE(m_app.messenger.texts(),
            QStringList { u"No changes have been made to the database configuration."_s });
    }
    // Nothing was written and no backup was made, so the baseline is unchanged.
    QCOMPARE(read(configPath()), m_original);
    QVERIFY(!QFile::exists(configPath() + u".bak"_s));
}

void TestSettings::missingColumnFailsTestAndSave()
{
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    // The table name is read from the running schema, so the expected text follows the sample
    // database.
    const QString table = m_app.context->schema.table(u'a');
    // Both bad column names are entered before the test runs, so one test has to report two
    // failures.
    editValue(u"license-key-table"_s, u"disk-serial-number-column-name"_s, u"no_such_column"_s);
    editValue(u"customer-table"_s, u"email-column-name"_s, u"no_such_mail"_s);
    const QString missingKey
        = u"license-key-table / disk-serial-number-column-name: "_s + table + u".no_such_column not found"_s;

    click(view, u"cmdDataConfigTestConfig"_s);
    // Exactly one message is shown: the failure report, with no success or advice after it.
    QCOMPARE(m_app.messenger.shown.size(), 1);
    const Messenger::Message failure = m_app.messenger.last();
    QCOMPARE(failure.icon, Messenger::Icon::Critical);
    QVERIFY2(failure.text.startsWith(u"Could not test database configuration successfully: \n"_s),
        qPrintable(failure.text));
    // Both missing columns are named, each with its element and attribute, in one message.
    QVERIFY2(failure.text.contains(missingKey), qPrintable(failure.text));
    QVERIFY2(failure.text.contains(u"customer-table / email-column-name: "_s
                 + m_app.context->schema.table(u'f') + u".no_such_mail not found"_s),
        qPrintable(failure.text));
    // Exactly two missing-column lines appear, so no other failure is reported alongside them.
    QCOMPARE(failure.text.count(u" not found"_s), 2);
    QFile log(m_app.context->log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The same failure line is also written to the application log.
    QVERIFY(QString::fromUtf8(log.readAll()).contains(missingKey));

    // The queued Yes answers the save confirmation, which becomes the second message after the
    // earlier failure.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(view, u"cmdDataConfigSave"_s);
    QCOMPARE(m_app.messenger.shown.at(1).text, u"Are you sure you want to save all the changes?"_s);
    // A save runs the configuration test first and stops when it fails.
    QVERIFY(
        m_app.messenger.last().text.startsWith(u"Could not test database configuration successfully: "_s));
    QCOMPARE(read(configPath()), m_original);
    QVERIFY(!QFile::exists(configPath() + u".bak"_s));
    QVERIFY(view->changed()); // the edits stay for correcting
}

// The test of a configuration also names the indexes the searches would use that the database
// lacks, with the statements that make them (the sample database has them all: the test above sees
// no such advice).
void TestSettings::testNamesTheIndexesTheDatabaseLacks()
{
    // The dropped indexes are the ones that init's database would otherwise provide.
    m_app.database.sql(u"DROP INDEX license_keys_disk_serial_number_idx"_s);
    m_app.database.sql(u"DROP INDEX orders_customer_id_idx"_s);
    // The trigram index exists only on PostgreSQL, so it is dropped only there.
    if (TestDatabase::isPostgres())
        m_app.database.sql(u"DROP INDEX customers_email_trgm_idx"_s);
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    // Pointing the first-name column at the last-name column gives a change that still passes. The
    // test must see some edit, because with none it only reports that nothing changed.
    editValue(u"tessaly-desktop-user-table"_s, u"first-name-column-name"_s,
        m_app.context->schema.value(u"tessaly-desktop-user-table"_s, u"last-name-column-name"_s));

    click(view, u"cmdDataConfigTestConfig"_s);
    const QStringList texts = m_app.messenger.texts();
    // Two messages come back: the success report, then the index advice.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), u"Successfully tested database configuration using modified values."_s);
    // The advice starts with a heading line, followed by one statement per line.
    QStringList advice = texts.last().split(u'\n');
    QVERIFY2(advice.takeFirst().startsWith(u"Searches would be faster with these indexes"_s),
        qPrintable(texts.last()));
    QStringList expected {
        u"CREATE INDEX license_keys_disk_serial_number_idx ON license_keys (disk_serial_number);"_s,
        u"CREATE INDEX orders_customer_id_idx ON orders (customer_id);"_s
    };
    // PostgreSQL's text search is served by trigram indexes, on the expression it compares.
    if (TestDatabase::isPostgres())
        expected << u"CREATE EXTENSION IF NOT EXISTS pg_trgm;"_s
                 << u"CREATE INDEX customers_email_trgm_idx ON customers USING gin (UPPER(email COLLATE "
                    "\"und-x-icu\") gin_trgm_ops);"_s;
    // The statements are compared in order and in full, exactly as they would be run.
    QCOMPARE(advice, expected);
    QCOMPARE(read(configPath()), m_original); // advice only: nothing written, nothing made
    QFile log(m_app.context->log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The advice is also written to the log.
    QVERIFY(log.readAll().contains("CREATE INDEX orders_customer_id_idx ON orders (customer_id);"));
}

void TestSettings::savedEditChangesOnlyThatValue()
{
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    // before is the name the running program uses, and other is a column that exists in the same
    // table.
    const QString before
        = m_app.context->schema.value(u"tessaly-desktop-user-table"_s, u"first-name-column-name"_s);
    const QString other
        = m_app.context->schema.value(u"tessaly-desktop-user-table"_s, u"last-name-column-name"_s);
    editValue(u"tessaly-desktop-user-table"_s, u"first-name-column-name"_s, other);

    // Testing alone writes nothing; the change remains pending.
    click(view, u"cmdDataConfigTestConfig"_s);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"Successfully tested database configuration using modified values."_s });
    QCOMPARE(read(configPath()), m_original);
    QVERIFY(view->changed()); // a tested change still waits to be saved

    m_app.messenger.clear();
    // Yes answers the save confirmation. The save then tests again and writes the file.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(view, u"cmdDataConfigSave"_s);
    QCOMPARE(m_app.messenger.last().text,
        u"Changes to database configuration were tested and saved successfully.\nHowever, these changes will not be loaded until you restart Tessaly Desktop\nor simply click on 'Reload Configuration'. "_s);
    // The expected file is the baseline with only this one attribute's enciphered value changed.
    QByteArray expected = m_original;
    const QByteArray from = "first-name-column-name=\"" + enc(before).toLatin1() + '"';
    // The search starts at the user-table element. The assertion that follows checks that the
    // match falls before the customer-table element, so the replacement is the attribute inside
    // that element.
    const qsizetype at = expected.indexOf(from, expected.indexOf("<tessaly-desktop-user-table"));
    QVERIFY(at > 0 && at < expected.indexOf("<customer-table"));
    expected.replace(at, from.size(), "first-name-column-name=\"" + enc(other).toLatin1() + '"');
    // The whole file is compared byte for byte, so any other change to the formatting or the
    // values would fail here.
    QCOMPARE(read(configPath()), expected);
    // The backup holds the file as it was just before the save.
    QCOMPARE(read(configPath() + u".bak"_s), m_original);
    // The running program keeps its names until a reload.
    QCOMPARE(
        m_app.context->schema.value(u"tessaly-desktop-user-table"_s, u"first-name-column-name"_s), before);
    // After a save the view has nothing pending, and it still shows the saved value.
    QVERIFY(!view->hasUnsavedChanges());
    QCOMPARE(item(u"tessaly-desktop-user-table"_s, u"first-name-column-name"_s)->text(1), other);
}

void TestSettings::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    // Each row gives the customer-table attribute to edit, the value to type, and the reason the
    // refusal must give.
    QTest::newRow("table with ;") << u"table-name"_s << u"customers; DROP TABLE customers"_s
                                  << u"contains ';'"_s;
    QTest::newRow("column with comment")
        << u"email-column-name"_s << u"email --"_s << u"contains a comment or escape marker"_s;
    QTest::newRow("open bracket") << u"email-column-name"_s << u"[email"_s
                                  << u"has an unbalanced quote or bracket"_s;
}

void TestSettings::unsafeNamesAreRefused()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    // The row count taken before the test and save is compared at the end.
    const int statements = m_app.database.sql(u"SELECT COUNT(*) FROM customers"_s).toInt();
    QVERIFY(statements > 0);
    editValue(u"customer-table"_s, attribute, value);
    // The refusal line reads: element / attribute: "value" reason.
    const QString line = u"customer-table / "_s + attribute + u": \""_s + value + u"\" "_s + reason;
    click(view, u"cmdDataConfigTestConfig"_s);
    QVERIFY2(m_app.messenger.last().text.contains(line), qPrintable(m_app.messenger.last().text));
    // The same refusal comes from Test, and again from Save after its confirmation.
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(view, u"cmdDataConfigSave"_s);
    QVERIFY2(m_app.messenger.last().text.contains(line), qPrintable(m_app.messenger.last().text));
    QCOMPARE(read(configPath()), m_original);
    QVERIFY(!QFile::exists(configPath() + u".bak"_s));
    // An unchanged count shows that the statement in the first row's value never ran against the
    // database.
    QCOMPARE(m_app.database.sql(u"SELECT COUNT(*) FROM customers"_s).toInt(), statements);
}

void TestSettings::keyboardEditsAndCancels()
{
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    QTreeWidget* tree = view->tree();
    // Opening the view puts the keyboard focus on the tree.
    QCOMPARE(QApplication::focusWidget(), tree);
    QTreeWidgetItem* row = item(u"product-table"_s, u"description-column-name"_s);
    const QString before = row->text(1);
    tree->setCurrentItem(row, 0);
    // Typing moves to the row whose name starts with it, and changes no value.
    QTest::keyClicks(tree, u"s"_s);
    QVERIFY(!openEditor(tree));
    QVERIFY(tree->currentItem()->text(0).startsWith(u's'));
    QCOMPARE(row->text(1), before);
    // Enter edits the current row's value; Escape drops the edit.
    tree->setCurrentItem(row, 0);
    // Return on a current row opens the editor, just as F2 does.
    QTest::keyClick(tree, Qt::Key_Return);
    QLineEdit* editor = openEditor(tree);
    QVERIFY(editor);
    QTest::keyClicks(editor, u"x"_s);
    // Text typed into an open editor already counts as an unsaved change before it is committed.
    QVERIFY(view->hasUnsavedChanges());
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!openEditor(tree));
    QCOMPARE(row->text(1), before);
    // Escape throws the typed text away, and the pending state clears with it.
    QVERIFY(!view->hasUnsavedChanges());
    // Element rows have no value to edit.
    tree->setCurrentItem(item(u"database-configuration"_s, u"product-table"_s), 0);
    QTest::keyClick(tree, Qt::Key_F2);
    QVERIFY(!openEditor(tree));
    // Collapse All hides the attribute rows, keeping the elements in view; Expand All shows them again.
    click(view, u"cmdDataConfigCollapseAll"_s);
    // After Collapse All the root row stays expanded, so the element rows remain visible.
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    QVERIFY(!row->parent()->isExpanded());
    click(view, u"cmdDataConfigExpandAll"_s);
    QVERIFY(row->parent()->isExpanded());
    // The heading buttons put the focus on the tree.
    child<QWidget>(view, u"cmdDataConfigSave"_s)->setFocus();
    click(view, u"cmdmsfgrdTitle"_s);
    QCOMPARE(QApplication::focusWidget(), tree);
    // The focus lands on column 1, the value column.
    QCOMPARE(tree->currentColumn(), 1);
    // Every visible control that can take focus, except the editors, must offer an accessible name
    // or visible text. The object name is printed when one does not.
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLineEdit*>(w))
            QVERIFY2(!w->accessibleName().isEmpty() || !w->property("text").toString().isEmpty(),
                qPrintable(w->objectName()));
    }
}

void TestSettings::exitAsksForPendingChanges()
{
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    // The bad column makes any save attempt fail its configuration test.
    editValue(u"customer-table"_s, u"email-column-name"_s, u"no_such_mail"_s);
    // finished counts how many times the main window actually ends.
    QSignalSpy finished(m_window.get(), &MainWindow::finished);
    // Yes to saving: the save fails its test, and the program stays.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    // The first question is whether to save the pending changes; Yes starts a save, which fails.
    click(m_window.get(), u"cmdMExit"_s);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_app.messenger.shown.first().text,
        u"Are you sure you want to save the changes made to database configuration?"_s);
    // Because the save failed, the exit stops and no exit question follows.
    QVERIFY(
        m_app.messenger.last().text.startsWith(u"Could not test database configuration successfully: "_s));
    QCOMPARE(read(configPath()), m_original);
    // No to saving, Yes to leaving.
    m_app.messenger.clear();
    // No skips the save, and Yes then answers the separate exit question.
    m_app.messenger.answers << Messenger::Answer::No << Messenger::Answer::Yes;
    click(m_window.get(), u"cmdMExit"_s);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_app.messenger.texts().last(), u"Are you sure you want to exit the application?"_s);
    QCOMPARE(read(configPath()), m_original);
}

void TestSettings::reloadReturnsToTheLogin()
{
    // Adds the administrator account that the login lambda signs in as.
    addAdministrator(u"Admin#2026"_s);
    // The saved user name fills the login dialog's name field, so only the password is typed.
    m_app.context->savedUserName = AppInfo::AdministratorName;
    // The session starts restricted. Signing in as the administrator lifts the restriction, as the
    // check after login shows.
    m_app.context->restricted = true;
    // The factory lets the session build its own main window. That window belongs to the session,
    // not to m_window.
    DesktopSession session(*m_app.context, [](AppContext& c) -> QMainWindow* { return new MainWindow(c); });
    QSignalSpy reloaded(&session, &DesktopSession::configurationReloaded);
    // Clears the password field, types the password, confirms, and waits until the session's main
    // window is shown.
    const auto login = [&] {
        QVERIFY(session.loginDialog());
        QTRY_VERIFY(session.loginDialog()->isVisible());
        auto* password = child<QLineEdit>(session.loginDialog(), u"txtPassword"_s);
        password->clear();
        QTest::keyClicks(password, u"Admin#2026"_s);
        click(session.loginDialog(), u"cmdOK"_s);
        QTRY_VERIFY(session.mainWindow() && session.mainWindow()->isVisible());
    };
    session.start();
    login();
    auto* window = qobject_cast<MainWindow*>(session.mainWindow());
    QVERIFY(window);
    QVERIFY(!m_app.context->restricted);

    // A change made, tested and saved in the view is what the reload brings in.
    const QString newColumn = m_app.context->schema.value(u"customer-table"_s, u"last-name-column-name"_s);
    m_window.reset(); // the helpers below look into the session's own window
    click(window, u"cmdMDataConfiguration"_s);
    QCOMPARE(window->currentWindowCode(), 3);
    QTreeWidget* tree = window->dataConfigView()->tree();
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == u"first-name-column-name" && (*it)->parent()->text(0) == u"customer-table")
            row = *it;
    }
    QVERIFY(row);
    // The value column is made current before F2, so the editor opens on the value.
    tree->setCurrentItem(row, 1);
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = openEditor(tree);
    QVERIFY(editor);
    // The text is set directly; the keyboard path is already covered by editValue.
    editor->setText(newColumn);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(row->text(1), newColumn);
    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(window->dataConfigView(), u"cmdDataConfigSave"_s);
    QVERIFY2(
        m_app.messenger.last().text.startsWith(u"Changes to database configuration were tested and saved"_s),
        qPrintable(m_app.messenger.last().text));
    // A save changes only the file; the running schema still holds the old name.
    QVERIFY(m_app.context->schema.value(u"customer-table"_s, u"first-name-column-name"_s) != newColumn);

    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(window->dataConfigView(), u"cmdDataConfigLoadConfig"_s);
    // The reload asks first, then reports success, and emits configurationReloaded exactly once.
    QCOMPARE(m_app.messenger.texts(),
        (QStringList { u"Are you sure you want to reload database configuration?"_s,
            u"Database configuration was reloaded successfully..."_s }));
    QCOMPARE(reloaded.count(), 1);
    // After the reload the running schema holds the saved name.
    QCOMPARE(m_app.context->schema.value(u"customer-table"_s, u"first-name-column-name"_s), newColumn);
    // Back at the login, with the main window waiting until it succeeds.
    QVERIFY(session.loginDialog());
    QTRY_VERIFY(session.loginDialog()->isVisible());
    QCOMPARE(child<QLineEdit>(session.loginDialog(), u"txtUserName"_s)->text(), AppInfo::AdministratorName);
    // While the login is open after a reload, the main window stays disabled.
    QVERIFY(!window->isEnabled());
    login();
    QVERIFY(window->isEnabled());
    // The same main window object is reused after the second login.
    QCOMPARE(session.mainWindow(), window);
    // The view shows the file as saved, and statements use the new name.
    QCOMPARE(window->dataConfigView()->tree()->topLevelItemCount(), 1);
    QVERIFY(!window->dataConfigView()->hasUnsavedChanges());
    QVERIFY(m_app.context->data);
    // A users query built from the reloaded names opens successfully.
    QVERIFY(ReadQueries(*m_app.context->data).GetUsers().isOpen());
    // The menu entry asks the same question; No keeps everything as it is.
    m_app.messenger.answers.enqueue(Messenger::Answer::No);
    child<QAction>(window, u"mnuReloadConfig"_s)->trigger();
    QCOMPARE(m_app.messenger.last().text, u"Are you sure you want to reload database configuration?"_s);
    // With No, no reload happens, the count stays at one, and the window stays usable.
    QCOMPARE(reloaded.count(), 1);
    QVERIFY(window->isEnabled());
}

// After File > Specify Configuration File names another file, the program offers to read it at once;
// until then the Database Configuration view says which file is in use and which comes next.
void TestSettings::anotherConfigurationFileAsksToReload()
{
    addAdministrator(u"Admin#2026"_s);
    m_app.context->savedUserName = AppInfo::AdministratorName;
    // The copy in another folder is the file the desk is repointed to.
    QDir(root()).mkpath(u"shared"_s);
    const QString shared = root() + u"/shared/config.xml"_s;
    QVERIFY(QFile::copy(configPath(), shared));
    // config-local.xml and the context both point at the folder's own file before the session
    // starts.
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(configPath())));
    m_app.context->local.configPath = configPath();
    DesktopSession session(*m_app.context, [](AppContext& c) -> QMainWindow* { return new MainWindow(c); });
    QSignalSpy reloaded(&session, &DesktopSession::configurationReloaded);
    const auto login = [&] {
        QVERIFY(session.loginDialog());
        QTRY_VERIFY(session.loginDialog()->isVisible());
        auto* password = child<QLineEdit>(session.loginDialog(), u"txtPassword"_s);
        password->clear();
        QTest::keyClicks(password, u"Admin#2026"_s);
        click(session.loginDialog(), u"cmdOK"_s);
        QTRY_VERIFY(session.mainWindow() && session.mainWindow()->isVisible());
    };
    session.start();
    login();
    auto* window = qobject_cast<MainWindow*>(session.mainWindow());
    QVERIFY(window);
    // With no other file chosen, the view names just the one file in use.
    QCOMPARE(window->dataConfigView()->configurationFilesText(),
        u"Configuration file in use: "_s + QDir::toNativeSeparators(configPath()));

    // The first queued Yes confirms the change of file; reloadNow then answers the reload offer.
    // whenModal fills in the dialog once the menu action opens it modally.
    const auto relocate = [&](Messenger::Answer reloadNow) {
        m_app.messenger.clear();
        m_app.messenger.answers.enqueue(Messenger::Answer::Yes); // the change of file
        m_app.messenger.answers.enqueue(reloadNow);
        whenModal([&](QWidget* dialog) {
            auto* box = child<QLineEdit>(dialog, u"txtConfigFileLocation"_s);
            box->clear();
            QTest::keyClicks(box, shared);
            click(dialog, u"cmdConfigFileSave"_s);
        });
        child<QAction>(window, u"mnuLocateConfigXML"_s)->trigger();
    };
    relocate(Messenger::Answer::No);
    QVERIFY2(m_app.messenger.last().text.endsWith(u"Reload now? You will sign in again."_s),
        qPrintable(m_app.messenger.last().text));
    // Declining the offer leaves the running configuration as it was. The view then names both the
    // file in use and the file that the next reload reads.
    QCOMPARE(reloaded.count(), 0);
    QCOMPARE(window->dataConfigView()->configurationFilesText(),
        u"Configuration file in use: %1\nShown below and used after File > Reload Configuration: %2"_s.arg(
            QDir::toNativeSeparators(configPath()), QDir::toNativeSeparators(shared)));

    // Pointed back and away again, and read at once: the sign-in follows, then the new file is in use.
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(configPath())));
    m_app.context->local.configPath = configPath();
    relocate(Messenger::Answer::Yes);
    // Accepting the offer reloads at once, and a sign-in is needed before the view shows the new
    // file in use.
    QCOMPARE(reloaded.count(), 1);
    login();
    QCOMPARE(window->dataConfigView()->configurationFilesText(),
        u"Configuration file in use: "_s + QDir::toNativeSeparators(shared));
}

// File > Specify Configuration File repoints the desk: a restricted session has it greyed out and is
// told why.
void TestSettings::restrictedSessionsCannotRepointTheDesk()
{
    m_app.context->restricted = true;
    MainWindow window(*m_app.context);
    auto* relocate = child<QAction>(&window, u"mnuLocateConfigXML"_s);
    // The action is disabled in a restricted session, and its tooltip gives the reason.
    QVERIFY(!relocate->isEnabled());
    QCOMPARE(relocate->toolTip(),
        u"Not in a restricted session: only the License Administrator may change this."_s);
    relocate->trigger(); // even when triggered, no dialog opens
    // Triggering a disabled QAction does nothing, so no modal window appears.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSettings::firstFailingStatementNamesMissingColumns()
{
    // Two wrong names are put into the running schema only; no file is touched.
    m_app.context->schema.setValue(u"tessaly-desktop-user-table"_s, u"username-column-name"_s, u"user_nme"_s);
    // A missing table is reported by table name alone, without a column part.
    m_app.context->schema.setValue(u"order-status-table"_s, u"table-name"_s, u"no_statuses"_s);
    // The check below shows the effect: the first failing statement afterwards names every missing
    // column, and later failures do not.
    m_app.context->data->expectFirstStatement();
    ReadQueries(*m_app.context->data).GetUserByName(u"x"_s);
    const QString text = m_app.messenger.last().text;
    QVERIFY2(text.startsWith(u"Fatal Error: Cannot continue\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"tessaly-desktop-user-table / username-column-name: "_s
                 + m_app.context->schema.table(u'l') + u".user_nme not found"_s),
        qPrintable(text));
    QVERIFY2(text.contains(u"order-status-table / table-name: no_statuses not found"_s), qPrintable(text));
    // Exactly two lines are reported: the missing column and the missing table.
    QCOMPARE(text.count(u" not found"_s), 2);
    // Later failures keep their message as it was.
    ReadQueries(*m_app.context->data).GetUserByName(u"x"_s);
    QVERIFY(!m_app.messenger.last().text.contains(u"not found"_s));
}

void TestSettings::relocation_data()
{
    // %ROOT% is replaced with the database folder before each row runs.
    QTest::addColumn<QString>("current"); // the configured path; %ROOT% for the folder
    QTest::addColumn<QString>("typed"); // empty: the local option is chosen
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written"); // the new file-path, or empty when nothing is written

    const QString other = u"%ROOT%/shared/config.xml"_s;
    // The file name must be exactly config.xml; the copy with a capital C is refused even though
    // it exists.
    QTest::newRow("capital C")
        << u"%ROOT%/config.xml"_s << u"%ROOT%/shared/Config.xml"_s
        << u"Configuration file can not be saved:\nApplication configuration file must be named 'config.xml'."_s
        << QString();
    QTest::newRow("missing file")
        << u"%ROOT%/config.xml"_s << u"%ROOT%/nowhere/config.xml"_s
        << u"Configuration file can not be saved:\nSpecified configuration file can not be located."_s
        << QString();
    // A lone space counts as nothing typed.
    QTest::newRow("nothing typed")
        << u"%ROOT%/config.xml"_s << u" "_s
        << u"Configuration file can not be saved:\nLocation of application configuration file was not specified."_s
        << QString();
    // Typing the path already in use is refused with a no-change message, and nothing is written.
    QTest::newRow("unchanged") << other << other
                               << u"No changes were made to the location of application configuration file."_s
                               << QString();
    // Moving from the shared file back to the folder's own file is written like any other change.
    QTest::newRow("own folder typed")
        << other << u"%ROOT%/config.xml"_s
        << u"The new Tessaly Desktop configuration file was saved successfully.\nThe new configuration file will not be loaded unless you restart the application or reload configurations."_s
        << u"%ROOT%/config.xml"_s;
    QTest::newRow("another file")
        << u"%ROOT%/config.xml"_s << other
        << u"The new Tessaly Desktop configuration file was saved successfully.\nThe new configuration file will not be loaded unless you restart the application or reload configurations."_s
        << other;
}

void TestSettings::relocation()
{
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, written);
    // The lambda takes a copy of the string, so replace does not alter the fetched row value.
    const auto expand = [this](QString s) { return s.replace(u"%ROOT%"_s, root()); };
    QDir(root()).mkpath(u"shared"_s);
    // QFile::copy fails when the target already exists, so the file left by an earlier row is
    // accepted as well.
    QVERIFY(QFile::copy(configPath(), root() + u"/shared/config.xml"_s)
        || QFile::exists(root() + u"/shared/config.xml"_s));
    QVERIFY(QFile::copy(configPath(), root() + u"/shared/Config.xml"_s)
        || QFile::exists(root() + u"/shared/Config.xml"_s));
    // The dialog edits this same object, so the checks that follow see what it changed.
    LocalConfig& local = m_app.context->local;
    local.configPath = expand(current);
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(local.configPath)));
    const QByteArray before = read(localPath());

    ConfigFileDialog dialog(m_app.messenger, m_app.context->log, local, ConfigFileDialog::Mode::Menu);
    dialog.show();
    auto* box = child<QLineEdit>(&dialog, u"txtConfigFileLocation"_s);
    // The local option starts checked only when the current path is the folder's own config.xml.
    QCOMPARE(child<QRadioButton>(&dialog, u"optUseLocalConfigXML"_s)->isChecked(),
        local.configPath == configPath());
    // The folder's own file is shown in a field that cannot be edited.
    QCOMPARE(child<QLineEdit>(&dialog, u"txtConfigFileLocal"_s)->text(), configPath());
    QVERIFY(!child<QLineEdit>(&dialog, u"txtConfigFileLocal"_s)->isEnabled());
    box->clear();
    QTest::keyClicks(box, expand(typed));
    // Typing a location selects the option to locate the file elsewhere.
    QVERIFY(child<QRadioButton>(&dialog, u"optLocateConfigXML"_s)->isChecked());
    if (!written.isEmpty()) // only a change that is written asks first
        m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(&dialog, u"cmdConfigFileSave"_s);
    QCOMPARE(m_app.messenger.last().text, message);
    // A refused or unchanged entry writes nothing, keeps the old path, and leaves the dialog open
    // for another try.
    if (written.isEmpty()) {
        QCOMPARE(read(localPath()), before);
        QVERIFY(!QFile::exists(localPath() + u".bak"_s));
        QCOMPARE(local.configPath, expand(current));
        QVERIFY(dialog.isVisible());
    } else {
        // Writing is preceded by a confirmation, which is the first message shown.
        QCOMPARE(m_app.messenger.shown.first().text,
            u"This operation will change the application configuration file. Are you very sure to continue this operation?"_s);
        QCOMPARE(local.configPath, expand(written));
        QCOMPARE(read(localPath() + u".bak"_s), before);
        QByteArray expected = before;
        // The new file is the old one with only the path text replaced.
        expected.replace(expand(current).toUtf8(), expand(written).toUtf8());
        QCOMPARE(read(localPath()), expected);
        QVERIFY(!dialog.isVisible());
    }
}

void TestSettings::browseFillsTheLocation()
{
    LocalConfig& local = m_app.context->local;
    ConfigFileDialog dialog(m_app.messenger, m_app.context->log, local, ConfigFileDialog::Mode::Menu);
    QString offered;
    QString answer = root() + u"/nowhere/config.xml"_s;
    // The picker replaces the file dialog. It records the folder it was offered and returns
    // whatever answer holds at the time of the click.
    dialog.setFilePicker([&](QWidget*, const QString& directory) {
        offered = directory;
        return answer;
    });
    click(&dialog, u"cmdConfigFileBrowse"_s);
    QCOMPARE(offered, root()); // the folder of the current file
    // A picked file that does not exist is not put into the box.
    QVERIFY(child<QLineEdit>(&dialog, u"txtConfigFileLocation"_s)
                ->text()
                .isEmpty()); // a missing file is not taken
    // With nothing taken, the local option stays checked.
    QVERIFY(child<QRadioButton>(&dialog, u"optUseLocalConfigXML"_s)->isChecked());
    answer = configPath();
    click(&dialog, u"cmdConfigFileBrowse"_s);
    QCOMPARE(child<QLineEdit>(&dialog, u"txtConfigFileLocation"_s)->text(), configPath());
    QVERIFY(child<QRadioButton>(&dialog, u"optLocateConfigXML"_s)->isChecked());
    // Typing the folder's own file is the local choice: nothing changes.
    click(&dialog, u"cmdConfigFileSave"_s);
    QCOMPARE(m_app.messenger.texts(),
        QStringList { u"No changes were made to the location of application configuration file."_s });
    // The local option is checked again after that save.
    QVERIFY(child<QRadioButton>(&dialog, u"optUseLocalConfigXML"_s)->isChecked());
}

void TestSettings::startupChoosesTheConfigurationFile()
{
    // An empty file path in config-local.xml makes start-up ask for a configuration file.
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(QString())));
    ScriptedMessenger messenger;
    // A separate context and messenger are created on the same folder, so start-up runs from the
    // beginning.
    AppContext context(root(), messenger, m_app.clock);
    Startup startup(context);
    bool asked = false;
    // Start-up calls the chooser to obtain a file. The chooser's return value says whether the
    // dialog was accepted.
    startup.setConfigFileChooser([&](LocalConfig& local) {
        asked = true;
        ConfigFileDialog dialog(messenger, context.log, local, ConfigFileDialog::Mode::Startup);
        whenModal([this](QWidget* modal) {
            // In Startup mode the location box opens empty.
            QVERIFY(child<QLineEdit>(modal, u"txtConfigFileLocation"_s)->text().isEmpty());
            QTest::keyClicks(child<QLineEdit>(modal, u"txtConfigFileLocation"_s), configPath());
            click(modal, u"cmdConfigFileSave"_s);
        });
        return dialog.exec() == QDialog::Accepted;
    });
    // Start-up goes on once the chosen file is saved and loaded.
    QCOMPARE(startup.run(), int(Startup::Continue));
    QVERIFY(asked);
    QCOMPARE(context.local.configPath, configPath());
    // Startup mode confirms with its own wording, saying that the file is loaded now.
    QCOMPARE(messenger.last().text,
        u"The new Tessaly Desktop configuration file was saved successfully.\nThis file will be loaded and used to determine database configuration and other application configurations."_s);
    QVERIFY(read(localPath()).contains("file-path=\"" + configPath().toUtf8() + '"'));
    // The schema that start-up loaded from the chosen file gives the same name for the same key as
    // the application's schema.
    QCOMPARE(context.schema.table(u'a'), m_app.context->schema.table(u'a'));
}

void TestSettings::startupCancelAsksToExit()
{
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(QString())));
    const QByteArray before = read(localPath());
    ScriptedMessenger messenger;
    AppContext context(root(), messenger, m_app.clock);
    Startup startup(context);
    startup.setConfigFileChooser([&](LocalConfig& local) {
        ConfigFileDialog dialog(messenger, context.log, local, ConfigFileDialog::Mode::Startup);
        // The answers are queued before exec: No to the first exit question, then Yes to the
        // second.
        messenger.answers << Messenger::Answer::No << Messenger::Answer::Yes;
        whenModal([this, &messenger](QWidget* modal) {
            click(modal, u"cmdConfigFileCancel"_s);
            // No keeps the dialog; Yes ends the program.
            QVERIFY(modal->isVisible());
            QCOMPARE(messenger.shown.size(), 1);
            click(modal, u"cmdConfigFileCancel"_s);
        });
        return dialog.exec() == QDialog::Accepted;
    });
    // Cancelling and confirming the exit ends start-up with FatalExit, and config-local.xml is
    // left as it was.
    QCOMPARE(startup.run(), int(Startup::FatalExit));
    QCOMPARE(messenger.texts(),
        (QStringList { u"Are you sure you want to exit the application?"_s,
            u"Are you sure you want to exit the application?"_s }));
    QCOMPARE(read(localPath()), before);
    QFile log(context.log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log's last line records the exit.
    QVERIFY(log.readAll().trimmed().endsWith("Exiting Tessaly Desktop..."));
}

void TestSettings::optionsSaveOnlyWhatChanged()
{
    // The extra arguments set values in the local file that this case compares against after
    // saving.
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(configPath(), 0, 1)));
    const QByteArray localBefore = read(localPath());
    // The context is given the stored choices, so the dialog opens showing them.
    m_app.context->local.startWindowId = 1;
    m_app.context->options.licensePasswordDisplay = 0;
    {
        OptionsDialog dialog(*m_app.context);
        dialog.FillOptions();
        QVERIFY(child<QRadioButton>(&dialog, u"optOptionLicPwdUseHint"_s)->isChecked());
        QVERIFY(child<QRadioButton>(&dialog, u"optOptionStartupAlways"_s)->isChecked());
        QCOMPARE(child<QComboBox>(&dialog, u"cmbOptionStartupWList"_s)->currentIndex(), 1);
        dialog.show();
        // Saving without a change writes nothing and says nothing.
        click(&dialog, u"cmdSaveOptions"_s);
        // Saving with no change shows no message and creates no backup.
        QVERIFY(m_app.messenger.shown.isEmpty());
        QVERIFY(!QFile::exists(configPath() + u".bak"_s));
    }
    OptionsDialog dialog(*m_app.context);
    dialog.FillOptions();
    dialog.show();
    click(&dialog, u"optOptionLicPwdUsePwd"_s);
    // Choosing the other password display marks the dialog as changed.
    QVERIFY(dialog.changed());
    // Enter saves: Save Options is the default button, never the one that opens the User Manager.
    QTest::keyClick(child<QRadioButton>(&dialog, u"optOptionLicPwdUsePwd"_s), Qt::Key_Return);
    QCOMPARE(m_app.messenger.texts(), QStringList { u"All the changes were saved successfully."_s });
    QByteArray expected = m_original;
    // Only the display attribute changes, from 0 to 1.
    expected.replace("display=\"0\"", "display=\"1\"");
    QCOMPARE(read(configPath()), expected);
    QCOMPARE(read(configPath() + u".bak"_s), m_original);
    // This option is stored in config.xml only, so config-local.xml stays untouched.
    QCOMPARE(read(localPath()), localBefore);
    QVERIFY(!QFile::exists(localPath() + u".bak"_s));
    // The saved choice is applied to the running options, and the dialog closes.
    QCOMPARE(m_app.context->options.licensePasswordDisplay, qint16(1));
    QVERIFY(!dialog.isVisible());

    // "Always start with" without a view blocks the save; Discard restores the stored choice.
    OptionsDialog again(*m_app.context);
    again.FillOptions();
    again.show();
    // An index of -1 clears the selection in the startup window list.
    child<QComboBox>(&again, u"cmbOptionStartupWList"_s)->setCurrentIndex(-1);
    click(&again, u"cmdSaveOptions"_s);
    // The save is refused with a note and the dialog stays open.
    QCOMPARE(m_app.messenger.last().text,
        u"Please note following before saving these changes:\nSelect a startup up window from dropdown."_s);
    QVERIFY(again.isVisible());
    click(&again, u"optOptionStartupBeforeExit"_s);
    // Discard brings back the stored startup choice, and nothing is written to config-local.xml.
    click(&again, u"cmdDiscardOptionChanges"_s);
    QCOMPARE(m_app.messenger.last().text, u"Changes made to the options/settings were discarded."_s);
    QVERIFY(child<QRadioButton>(&again, u"optOptionStartupAlways"_s)->isChecked());
    QCOMPARE(read(localPath()), localBefore);
}

void TestSettings::restrictedUserReachesNoConfiguration()
{
    m_app.context->restricted = true;
    // The case starts from a stored start window of 3.
    m_app.context->local.startWindowId = 3;
    openWindow();
    // A restricted session cannot reload the configuration.
    QVERIFY(!child<QAction>(m_window.get(), u"mnuReloadConfig"_s)->isEnabled());
    bool checked = false;
    whenModal([&](QWidget* modal) {
        auto* list = child<QComboBox>(modal, u"cmbOptionStartupWList"_s);
        // For this restricted session the list offers three windows with index 2 current, and the
        // password display controls and the change-password button are disabled.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentIndex(), 2);
        QVERIFY(!child<QWidget>(modal, u"optOptionLicPwdUsePwd"_s)->isEnabled());
        QVERIFY(!child<QWidget>(modal, u"optOptionLicPwdUseHint"_s)->isEnabled());
        QVERIFY(!child<QWidget>(modal, u"cmdOptionsChangePassword"_s)->isEnabled());
        // The signal is emitted directly instead of clicking the button.
        emit child<QPushButton>(modal, u"cmdOptionsDataConfig"_s)->clicked();
        checked = true;
    });
    click(m_window.get(), u"cmdMOptions"_s);
    QVERIFY(checked);
    // The button leaves the main window on code 0, the tree in the Data Configuration view is
    // never loaded, and the license button is visible.
    QCOMPARE(m_window->currentWindowCode(), 0);
    // The stored start window is 2 once the dialog has closed.
    QCOMPARE(m_app.context->local.startWindowId, qint16(2));
    QVERIFY(!m_window->dataConfigView()->treeLoaded());
    QVERIFY(child<QWidget>(m_window.get(), u"cmdMLicenseW"_s)->isVisible());
}

void TestSettings::relocatedFileIsTheOneSaved()
{
    // Another config.xml, with another connection string, elsewhere.
    QDir(root()).mkpath(u"shared"_s);
    const QString shared = root() + u"/shared/config.xml"_s;
    QHash<QString, QString> names;
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements()) {
        for (const QString& attribute : table.attributes)
            names.insert(
                table.element + u'/' + attribute, m_app.context->schema.value(table.element, attribute));
    }
    // The second file differs from the first only by the connection string suffix, so the view can
    // show which file it read.
    QVERIFY(ConfigFixture::writeFile(
        shared, ConfigFixture::configXml(m_app.database.connectionString() + u";Timeout=4000"_s, names)));
    const QByteArray sharedBefore = read(shared);
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    // An edit made to the first file is not saved into the second.
    editValue(u"customer-table"_s, u"email-column-name"_s,
        m_app.context->schema.value(u"customer-table"_s, u"email-column-name"_s) + u" "_s);
    whenModal([this, &shared](QWidget* dialog) {
        auto* box = child<QLineEdit>(dialog, u"txtConfigFileLocation"_s);
        box->clear();
        QTest::keyClicks(box, shared);
        click(dialog, u"cmdConfigFileSave"_s);
    });
    // The change of file, then the reload it offers.
    m_app.messenger.answers << Messenger::Answer::Yes << Messenger::Answer::Yes;
    child<QAction>(m_window.get(), u"mnuLocateConfigXML"_s)->trigger();
    QCOMPARE(m_app.context->local.configPath, shared);
    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(view, u"cmdDataConfigSave"_s);
    // The edit belonged to the file shown before the change, so the save refuses and neither file
    // is written.
    QVERIFY2(
        m_app.messenger.last().text.contains(u"were not saved"_s), qPrintable(m_app.messenger.last().text));
    QCOMPARE(read(shared), sharedBefore);
    QCOMPARE(read(configPath()), m_original);

    // Discarded, the view shows the new file; an edit there changes that one value only.
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    // After discarding, the view is read again from the newly chosen file.
    click(view, u"cmdDataConfigDiscard"_s);
    QCOMPARE(item(u"database-connection"_s, u"connection-string"_s)->text(1),
        m_app.database.connectionString() + u";Timeout=4000"_s);
    const QString column = m_app.context->schema.value(u"customer-table"_s, u"first-name-column-name"_s);
    // The email column is pointed at an existing column, so the save's test passes.
    editValue(u"customer-table"_s, u"email-column-name"_s, column);
    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(view, u"cmdDataConfigSave"_s);
    QVERIFY2(
        m_app.messenger.last().text.startsWith(u"Changes to database configuration were tested and saved"_s),
        qPrintable(m_app.messenger.last().text));
    // Only the enciphered email value differs from the shared file's earlier bytes.
    QByteArray expected = sharedBefore;
    expected.replace(enc(m_app.context->schema.value(u"customer-table"_s, u"email-column-name"_s)).toUtf8(),
        enc(column).toUtf8());
    QCOMPARE(read(shared), expected);
    QCOMPARE(read(shared + u".bak"_s), sharedBefore);
    // The first file keeps its baseline bytes.
    QCOMPARE(read(configPath()), m_original);

    // A relative path is stored as the file it names.
    QDir::setCurrent(root());
    LocalConfig& local = m_app.context->local;
    ConfigFileDialog dialog(m_app.messenger, m_app.context->log, local, ConfigFileDialog::Mode::Menu);
    dialog.show();
    auto* box = child<QLineEdit>(&dialog, u"txtConfigFileLocation"_s);
    box->clear();
    QTest::keyClicks(box, u"shared/../config.xml"_s);
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(&dialog, u"cmdConfigFileSave"_s);
    // "shared/../config.xml" is stored as the absolute path of the folder's own config.xml.
    QCOMPARE(local.configPath, configPath());
    QVERIFY(read(localPath()).contains("file-path=\"" + configPath().toUtf8() + '"'));
}

void TestSettings::reloadWithUnreadableUsersEndsAtALogin()
{
    addAdministrator(u"Admin#2026"_s);
    // With no saved name, the name is typed in and the save-name box is ticked.
    m_app.context->savedUserName.clear();
    DesktopSession session(*m_app.context, [](AppContext& c) -> QMainWindow* { return new MainWindow(c); });
    QSignalSpy finished(&session, &DesktopSession::finished);
    QVERIFY(session.start());
    QTRY_VERIFY(session.loginDialog() && session.loginDialog()->isVisible());
    QTest::keyClicks(child<QLineEdit>(session.loginDialog(), u"txtUserName"_s), AppInfo::AdministratorName);
    QTest::keyClicks(child<QLineEdit>(session.loginDialog(), u"txtPassword"_s), u"Admin#2026"_s);
    child<QCheckBox>(session.loginDialog(), u"chkLoginSaveUserName"_s)->setChecked(true);
    click(session.loginDialog(), u"cmdOK"_s);
    QTRY_VERIFY(session.mainWindow() && session.mainWindow()->isVisible());
    auto* window = qobject_cast<MainWindow*>(session.mainWindow());

    // The users table goes away behind the program's back; the reload cannot read it.
    m_app.database.sql(u"ALTER TABLE "_s + m_app.context->schema.table(u'l') + u" RENAME TO gone_users"_s);
    m_app.messenger.clear();
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    child<QAction>(window, u"mnuReloadConfig"_s)->trigger();
    // The reload reports a fatal error when it cannot read the users.
    QVERIFY(m_app.messenger.texts().join(u'\n').contains(u"Fatal Error: Cannot continue"_s));
    // A login follows, offering the saved name as at start-up; never a dead window alone.
    QTRY_VERIFY(session.loginDialog() && session.loginDialog()->isVisible());
    // The login comes back with the saved name filled in and the box ticked, and the program has
    // not finished.
    QCOMPARE(child<QLineEdit>(session.loginDialog(), u"txtUserName"_s)->text(), AppInfo::AdministratorName);
    QVERIFY(child<QCheckBox>(session.loginDialog(), u"chkLoginSaveUserName"_s)->isChecked());
    QCOMPARE(finished.count(), 0);
    // Leaving the login ends the program as its exit does.
    click(session.loginDialog(), u"cmdCancel"_s);
    // Cancelling that login finishes the session once, and the log ends with the exit line.
    QCOMPARE(finished.count(), 1);
    QFile log(m_app.context->log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().trimmed().endsWith("Exiting Tessaly Desktop..."));
    // The table is renamed back to the name the schema uses.
    m_app.database.sql(u"ALTER TABLE gone_users RENAME TO "_s + m_app.context->schema.table(u'l'));
}

void TestSettings::failedSavesKeepTheDialogAndSaySo()
{
    m_app.context->options.licensePasswordDisplay = 0;
    OptionsDialog dialog(*m_app.context);
    dialog.FillOptions();
    dialog.show();
    click(&dialog, u"optOptionLicPwdUsePwd"_s);
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    {
        // While disk exists, file writes in this scope fail with ENOSPC. The Yes queued above
        // answers the save question that Escape asks.
        const FailingDisk disk(1, 0, ENOSPC);
        QTest::keyClick(&dialog, Qt::Key_Escape); // asks to save first
    }
    const QString text = m_app.messenger.last().text;
    // The message names config.xml and the system's text for ENOSPC, and it is shown as critical.
    QVERIFY2(text.contains(configPath()) && text.contains(qt_error_string(ENOSPC)), qPrintable(text));
    QCOMPARE(m_app.messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY(dialog.isVisible());
    QCOMPARE(read(configPath()), m_original);
    // The failed save leaves the file, the running option and the open dialog as they were. The
    // log names the file.
    QCOMPARE(m_app.context->options.licensePasswordDisplay, qint16(0));
    QFile log(m_app.context->log.path());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(configPath().toUtf8()));

    // config-local.xml that cannot be written from the menu is told, and the program goes on.
    LocalConfig& local = m_app.context->local;
    ConfigFileDialog relocation(m_app.messenger, m_app.context->log, local, ConfigFileDialog::Mode::Menu);
    relocation.show();
    QDir(root()).mkpath(u"other"_s);
    QVERIFY(QFile::copy(configPath(), root() + u"/other/config.xml"_s));
    auto* box = child<QLineEdit>(&relocation, u"txtConfigFileLocation"_s);
    box->clear();
    QTest::keyClicks(box, root() + u"/other/config.xml"_s);
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    {
        // The same failure while writing config-local.xml from the menu is reported with that
        // file's path.
        const FailingDisk disk(1, 0, ENOSPC);
        click(&relocation, u"cmdConfigFileSave"_s);
    }
    QVERIFY2(m_app.messenger.last().text.contains(localPath()), qPrintable(m_app.messenger.last().text));
    QVERIFY(relocation.isVisible());
    // In Menu mode this failure is not fatal; the dialog stays open and the path stays unchanged.
    QVERIFY(!relocation.fatalFailure());
    QCOMPARE(local.configPath, configPath());
}

void TestSettings::clerksUntouchedOptionsSave()
{
    // The local file holds the same startup values as the context set below.
    QVERIFY(ConfigFixture::writeFile(localPath(), ConfigFixture::localConfigXml(configPath(), 0, 1)));
    m_app.context->restricted = true;
    // Start window 1 and startLastWindow 0 are the stored choices. The check below expects the
    // startup list to show index 1 for them.
    m_app.context->local.startWindowId = 1;
    m_app.context->local.startLastWindow = 0;
    OptionsDialog dialog(*m_app.context);
    dialog.FillOptions();
    dialog.show();
    QCOMPARE(child<QComboBox>(&dialog, u"cmbOptionStartupWList"_s)->currentIndex(), 1);
    click(&dialog, u"cmdSaveOptions"_s);
    // In a restricted session an untouched save shows no message and closes the dialog.
    QVERIFY2(m_app.messenger.shown.isEmpty(), qPrintable(m_app.messenger.texts().join(u'\n')));
    QVERIFY(!dialog.isVisible());
}

void TestSettings::valuesTheCipherCannotKeepAreRefused_data()
{
    QTest::addColumn<QString>("value");
    // Each refused row lists, separated by ", ", the characters the message must name.
    QTest::addColumn<QString>("refused"); // empty: kept
    QTest::newRow("Latin-1") << u"Größe"_s << QString();
    QTest::newRow("Cyrillic") << u"Статус"_s << u"С, т, а, у, с"_s;
    QTest::newRow("CJK") << u"状态"_s << u"状, 态"_s;
    QTest::newRow("emoji") << u"status😀"_s << u"😀"_s;
}

void TestSettings::valuesTheCipherCannotKeepAreRefused()
{
    QFETCH(QString, value);
    QFETCH(QString, refused);
    DataConfigView* view = openDataConfiguration();
    QVERIFY(view);
    QTreeWidgetItem* row = item(u"order-status-table"_s, u"table-name"_s);
    m_app.messenger.clear();
    // Through the editor, as a user pastes it.
    QTreeWidget* tree = view->tree();
    tree->setFocus();
    tree->setCurrentItem(row, 0);
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = openEditor(tree);
    QVERIFY(editor);
    // setText puts the whole value in at once, as a paste does.
    editor->setText(value);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(row->text(1), value);
    m_app.messenger.answers.enqueue(Messenger::Answer::Yes);
    click(view, u"cmdDataConfigSave"_s);
    // An accepted value reaches the configuration test, which fails only because no such table
    // exists.
    if (refused.isEmpty()) {
        // Kept exactly, though no such table exists: the test then fails for that reason alone.
        QVERIFY2(
            m_app.messenger.last().text.startsWith(u"Could not test database configuration successfully"_s),
            qPrintable(m_app.messenger.last().text));
    } else {
        // A refused value is rejected with the offending characters listed after the element and
        // attribute.
        QVERIFY2(m_app.messenger.last().text.contains(u"order-status-table / table-name: "_s + refused),
            qPrintable(m_app.messenger.last().text));
    }
    // Either way the save writes nothing and makes no backup.
    QCOMPARE(read(configPath()), m_original);
    QVERIFY(!QFile::exists(configPath() + u".bak"_s));
}

// Generates main, which creates the application object and runs the private slots as test cases in
// the order they are declared.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
