// The exact statement texts and parameter lists the operations send, checked without a database:
// the connection cannot open, but every statement is seen before it is sent.
#include "ConfigFixture.h"
#include "ScriptedMessenger.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "data/DeleteStatements.h"
#include "data/ReadQueries.h"
#include "data/WriteStatements.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A write a row of the statement tests makes.
using Write = std::function<void(DataAccess&, ChangeHistory&)>;

// Drives the read, write and delete operations against a DataAccess whose database cannot be
// opened, and compares the Command objects caught by its onStatement hook. Every row shares one
// object graph built in initTestCase. The only per-row state is m_sent and the messenger, which
// init clears.
class TestStatements : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole class, so the schema, log, source, access and history objects are
    // shared by all rows.
    void initTestCase();
    // Runs before every row, so texts() and params() see only the statements of the current row.
    void init();
    // Runs after every row, so the messenger's state is checked for each row separately.
    void cleanup();
    void licenseKeysWithoutFilters();
    void readFilters_data();
    void readFilters();
    void writes_data();
    void writes();
    void likePatterns_data();
    void likePatterns();
    void emptyDates_data();
    void emptyDates();

private:
    // "I:5 T3:abc D:2026-01-02T03:04:05 N" for the parameters, in order.
    static QString describe(const QList<Param>& params);
    // Both helpers list m_sent in send order, with one entry per Command. Comparing the whole list
    // therefore checks how many statements were sent as well as their order.
    QStringList texts() const;
    QStringList params() const;

    // Temporary directory that holds both the log file and the database path. The path exists only
    // while the test object lives.
    QTemporaryDir m_dir;
    // A fixed clock, so every time stamp taken through it is the same in every run.
    FixedClock m_clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger m_messenger;
    // These are held by pointer so they can be built in initTestCase, after the directory exists
    // and in dependency order. Members are destroyed in reverse declaration order, so m_history
    // goes before m_access, which goes before m_source and m_log that it was built on.
    std::unique_ptr<LogFile> m_log;
    std::unique_ptr<DataSource> m_source;
    SchemaMap m_schema;
    std::unique_ptr<DataAccess> m_access;
    std::unique_ptr<ChangeHistory> m_history;
    // Copies of every Command seen through onStatement since the last init.
    QList<Command> m_sent;
};

void TestStatements::initTestCase()
{
    // Gives every attribute of every table element the name that ConfigFixture::plainName makes
    // for it. The expected statement texts below, such as t_a and a_primary_key, use these names.
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements()) {
        for (const QString& attribute : table.attributes)
            m_schema.setValue(table.element, attribute, ConfigFixture::plainName(table, attribute));
    }
    // The log writes into the temporary directory and takes its times from the fixed clock.
    m_log = std::make_unique<LogFile>(m_dir.path() + u"/test.log"_s, m_clock);
    m_source = std::make_unique<DataSource>(m_messenger, m_dir.path());
    // Points at none.db in a fresh directory, where no such file exists. With NoCreat=1 the driver
    // does not create the file, so opening fails and statements are recorded but never run.
    m_source->setConnectionString(u"Driver=SQLite3;Database="_s + m_dir.path() + u"/none.db;NoCreat=1"_s);
    // Order matters: DataAccess needs the schema, source, messenger and log, and ChangeHistory
    // needs the finished DataAccess.
    m_access = std::make_unique<DataAccess>(m_schema, *m_source, m_messenger, *m_log);
    m_history = std::make_unique<ChangeHistory>(*m_access, m_messenger, *m_log, m_clock);
    // Installed last, so no statement from the construction above is recorded. Each command is
    // appended as a copy into m_sent.
    m_access->onStatement = [this](const Command& command) { m_sent << command; };
}

void TestStatements::init()
{
    m_sent.clear();
    m_messenger.clear();
}

void TestStatements::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

// Builds a short text for a parameter list, for example an integer 5 followed by the text "Sent"
// declared as size 4 gives "I:5 T4:Sent". The switch has no default, so a kind outside these four
// adds nothing.
QString TestStatements::describe(const QList<Param>& params)
{
    QStringList items;
    for (const Param& p : params) {
        switch (p.kind) {
        case Param::Kind::Integer:
            items << u"I:"_s + QString::number(p.integer);
            break;
        case Param::Kind::Text:
            // The first arg fills %1 with the declared size, and the second fills %2 with the
            // text. So "Sm%" declared as 3 becomes "T3:Sm%". The declared size need not be the
            // text's length: an empty name is described as "T1:".
            items << u"T%1:%2"_s.arg(p.declaredSize).arg(p.text);
            break;
        case Param::Kind::DateTime:
            // Qt::ISODate leaves out milliseconds, so two times that differ only in milliseconds
            // are described the same.
            items << u"D:"_s + p.dateTime.toString(Qt::ISODate);
            break;
        case Param::Kind::Null:
            items << u"N"_s;
            break;
        }
    }
    // An empty parameter list joins to an empty QString, which is why rows with no parameters
    // expect QString().
    return items.join(u' ');
}

QStringList TestStatements::texts() const
{
    QStringList result;
    for (const Command& command : m_sent)
        result << command.text;
    return result;
}

QStringList TestStatements::params() const
{
    QStringList result;
    for (const Command& command : m_sent)
        result << describe(command.params);
    return result;
}

// With -1 ids, empty dates and an empty name, no filter clause is added, so the full text is
// compared.
void TestStatements::licenseKeysWithoutFilters()
{
    // A third argument of 0 gives ORDER BY a.a_primary_key. The rows below show 3, 9 and 7 giving
    // other orders.
    ReadQueries(*m_access).GetLicenseKeys(-1, -1, 0, QDateTime(), QDateTime(), QString());
    QCOMPARE(texts(),
        QStringList {
            u"SELECT a.a_primary_key, a.a_disk_serial_number, a.a_license_key, a.a_date_dsn_obtained, "
            "a.a_date_key_generated, a.a_date_key_update, a.a_start_date, a.a_end_date, "
            "a.a_license_frame_foreign_key, a.a_licensestatus_foreign_key, e.e_order_date, "
            "d.d_order_foreign_key, d.d_product_foreign_key, d.d_license_key_quantity, "
            "d.d_license_key_generated, f.f_primary_key, f.f_email, f.f_first_name, f.f_last_name, "
            "i.i_order_status, j.j_payment_status, g.g_license_status, c.c_license_frame_name "
            "FROM t_a a, t_d d, t_f f, t_e e, t_i i, t_j j, t_g g, t_c c "
            "WHERE a.a_order_foreign_key= d.d_order_foreign_key AND e.e_customer_foreign_key= "
            "f.f_primary_key "
            "AND a.a_product_foreign_key= d.d_product_foreign_key AND e.e_primary_key= a.a_order_foreign_key "
            "AND e.e_order_status_foreign_key = i.i_primary_key AND e.e_payment_status_foreign_key = "
            "j.j_primary_key "
            "AND a.a_licensestatus_foreign_key = g.g_primary_key AND a.a_license_frame_foreign_key = "
            "c.c_primary_key "
            "ORDER BY a.a_primary_key"_s });
    // One statement was recorded, and it has no parameters.
    QCOMPARE(params(), QStringList { QString() });
    // The failed open is reported and logged as every read failure is.
    QCOMPARE(m_messenger.shown.size(), 1);
    QVERIFY(m_messenger.last().text.startsWith(u"Fatal Error: Cannot continue\n"_s));
}

// Each row gives only the end of the statement text, since the long select lists at the start
// repeat from row to row.
void TestStatements::readFilters_data()
{
    QTest::addColumn<std::function<void(ReadQueries&)>>("call");
    QTest::addColumn<QString>("tail"); // the end of the statement text
    QTest::addColumn<QString>("params");

    // The to value is 31 January 23:59:59, but the bound end is 1 February 00:00:00. The upper
    // bound becomes the start of the next day and is compared with <.
    const QDateTime from(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 1, 31), QTime(23, 59, 59));
    QTest::newRow("keys, every filter")
        << std::function<void(ReadQueries&)>(
               [=](ReadQueries& q) { q.GetLicenseKeys(5, 2, 3, from, to, u"Sm%"_s); })
        << u"c.c_primary_key AND  a.a_license_frame_foreign_key = ? AND a.a_licensestatus_foreign_key = ? "
           "AND e.e_order_date >= ? AND e.e_order_date < ? AND UPPER(f.f_last_name) LIKE UPPER(?) ESCAPE '!' "
           "ORDER BY f.f_last_name, f.f_first_name"_s
        << u"I:5 I:2 D:2026-01-01T00:00:00 D:2026-02-01T00:00:00 T3:Sm%"_s;
    // Whether the date range appears depends on the from date alone. With no to date, the upper
    // bound is the 1899-12-30 date described in the row.
    QTest::newRow("keys, from date only decides")
        << std::function<void(ReadQueries&)>(
               [=](ReadQueries& q) { q.GetLicenseKeys(-1, -1, 9, from, QDateTime(), {}); })
        << u"c.c_primary_key AND e.e_order_date >= ? AND e.e_order_date < ? ORDER BY c.c_license_frame_name"_s
        // an empty to date ends the range at the zero date
        << u"D:2026-01-01T00:00:00 D:1899-12-30T00:00:00"_s;
    // A to date without a from date adds no range clause and no parameters.
    QTest::newRow("keys, empty from date skips the range")
        << std::function<void(ReadQueries&)>(
               [=](ReadQueries& q) { q.GetLicenseKeys(-1, -1, 7, QDateTime(), to, {}); })
        << u"c.c_primary_key ORDER BY g.g_license_status"_s << QString();
    // With neither an id nor a text, there is no WHERE clause.
    QTest::newRow("statuses, all") << std::function<void(ReadQueries&)>([](ReadQueries& q) {
        q.GetLicenseStatuses(-1, {});
    }) << u"SELECT g.g_primary_key, g.g_license_status FROM t_g g ORDER BY g.g_primary_key"_s
                                   << QString();
    // Both filters are joined with AND, id first and text second. The parameters follow the same
    // order.
    QTest::newRow("statuses, id") << std::function<void(ReadQueries&)>([](ReadQueries& q) {
        q.GetLicenseStatuses(3, {});
    }) << u"SELECT g.g_primary_key, g.g_license_status FROM t_g g WHERE g.g_primary_key =?"_s
                                  << u"I:3"_s;
    QTest::newRow("statuses, text") << std::function<void(ReadQueries&)>(
        [](ReadQueries& q) { q.GetLicenseStatuses(-1, u"Sent"_s); })
                                    << u"FROM t_g g WHERE g.g_license_status =?"_s << u"T4:Sent"_s;
    QTest::newRow("statuses, both") << std::function<void(ReadQueries&)>([](ReadQueries& q) {
        q.GetLicenseStatuses(3, u"Sent"_s);
    }) << u"FROM t_g g WHERE g.g_primary_key =? AND g.g_license_status =?"_s
                                    << u"I:3 T4:Sent"_s;
    // The last argument 1 is written into the text as e_software_flag=1 rather than bound. Empty
    // filters add nothing.
    QTest::newRow("orders, software only")
        << std::function<void(ReadQueries&)>([](ReadQueries& q) { q.GetOrders(-1, 0, {}, {}, {}, 1); })
        << u"SELECT e.e_primary_key, e.e_customer_foreign_key, e.e_order_date, i.i_order_status, "
           u"j.j_payment_status, "
           "e.e_payment_comments, f.f_first_name, f.f_last_name, f.f_email, e.e_sub_total, e.e_tax, "
           "e.e_shipping, "
           "e.e_handling, e.e_grand_total, e.e_software_flag FROM t_e e, t_f f, t_i i, t_j j "
           "WHERE e.e_customer_foreign_key = f.f_primary_key AND e.e_order_status_foreign_key = "
           "i.i_primary_key "
           "AND e.e_payment_status_foreign_key = j.j_primary_key AND e.e_software_flag=1 ORDER BY e.e_primary_key"_s
        << QString();
    // The name pattern O'B% is bound as a parameter, so its quote stays in the parameter and never
    // enters the statement text. Parameters follow the order of the clauses: status, from, to,
    // name.
    QTest::newRow("orders, every filter")
        << std::function<void(ReadQueries&)>(
               [=](ReadQueries& q) { q.GetOrders(2, 4, from, to, u"O'B%"_s, 1); })
        << u"AND e.e_software_flag=1 AND e.e_order_status_foreign_key = ? AND e.e_order_date >= ? "
           "AND e.e_order_date < ? AND UPPER(f.f_last_name) LIKE UPPER(?) ESCAPE '!' "
           "ORDER BY e.e_payment_status_foreign_key"_s
        << u"I:2 D:2026-01-01T00:00:00 D:2026-02-01T00:00:00 T4:O'B%"_s;
    // Each pattern gets ESCAPE '!', and a typed '!' is doubled, so "C!" is bound as "C!!" with
    // declared size 3. The % of "F%" stays a wildcard. The id is bound last because its clause
    // comes last.
    QTest::newRow("frame details, every filter")
        << std::function<void(ReadQueries&)>(
               [](ReadQueries& q) { q.GetLicenseFrameDetails(7, 5, u"F%"_s, u"A%"_s, u"C!"_s); })
        << u"c.c_description AS c_Description, h.h_primary_key, h.h_password, h.h_password_hint, "
           u"b.b_primary_key, "
           "b.b_parameter_set_name, b.b_use_start_date, b.b_use_end_date, b.b_param1, b.b_param2, "
           "b.b_param3, "
           "b.b_param4, b.b_param5, b.b_param6, b.b_param7, b.b_param8, b.b_param9, b.b_param10, "
           "b.b_description AS b_Description FROM t_c c LEFT JOIN t_h h ON c.c_password_foreign_key = "
           "h.h_primary_key LEFT JOIN t_b b ON c.c_license_parameters_foreign_key = b.b_primary_key "
           "WHERE UPPER(c.c_license_frame_name) LIKE UPPER(?) ESCAPE '!' AND UPPER(c.c_application_name) "
           "LIKE "
           "UPPER(?) ESCAPE '!' AND UPPER(c.c_component_name) LIKE UPPER(?) ESCAPE '!' "
           "AND c.c_primary_key = ? ORDER BY b.b_parameter_set_name"_s
        << u"T2:F% T2:A% T3:C!! I:7"_s;
    // The frame id 4 is bound inside NOT (...), and the software flag 1 is written into the text.
    QTest::newRow("products of other frames, name pattern")
        << std::function<void(ReadQueries&)>([](ReadQueries& q) {
               q.GetProductsForAssociation(4, 0, 1, ReadQueries::ByProductName, {}, 1, u"Pro%"_s, 0, {});
           })
        << u"SELECT distinct k.k_primary_key, k.k_product_name, k.k_description, k.k_software_flag, "
           "c.c_license_frame_name FROM t_k k, t_c c WHERE (NOT (k.k_license_frame_foreign_key=?) AND "
           "c.c_primary_key = k.k_license_frame_foreign_key) AND k.k_software_flag=1 "
           "AND UPPER(k.k_product_name) LIKE UPPER(?) ESCAPE '!'"_s
        << u"I:4 T4:Pro%"_s;
    // With a second argument of 1, the statement looks for products whose frame is absent or NULL.
    // No frame id is bound, and the description is compared with = rather than LIKE.
    QTest::newRow("products of no frame, description")
        << std::function<void(ReadQueries&)>([](ReadQueries& q) {
               q.GetProductsForAssociation(4, 1, 0, ReadQueries::ByDescription, {}, 0, {}, 0, u"Tool"_s);
           })
        << u"SELECT distinct k.k_primary_key, k.k_product_name, k.k_description, k.k_software_flag FROM t_k "
           u"k "
           "WHERE (k.k_license_frame_foreign_key NOT IN (SELECT c.c_primary_key FROM t_c c) Or "
           "k.k_license_frame_foreign_key IS NULL) AND k.k_description = ?"_s
        << u"T4:Tool"_s;
    // A frame id of -1 gives neither a WHERE clause nor parameters, even though a product id text
    // is passed.
    QTest::newRow("products without a frame id") << std::function<void(ReadQueries&)>([](ReadQueries& q) {
        q.GetProductsForAssociation(-1, 0, 1, ReadQueries::ByProductId, u"3"_s, 0, {}, 0, {});
    }) << u"c.c_license_frame_name FROM t_k k, t_c c ORDER BY k.k_primary_key"_s
                                                 << QString();
    // An empty user name is still bound, as a text described as "T1:".
    QTest::newRow("user by empty name")
        << std::function<void(ReadQueries&)>([](ReadQueries& q) { q.GetUserByName({}); })
        << u"SELECT l.l_primary_key, l.l_username, l.l_password FROM t_l l WHERE l.l_username=?"_s
        << u"T1:"_s;
    QTest::newRow("users") << std::function<void(ReadQueries&)>([](ReadQueries& q) {
        q.GetUsers();
    }) << u"SELECT l.l_primary_key, l.l_username, l.l_first_name, l.l_last_name FROM t_l l order by l.l_username"_s
                           << QString();
    // The order id comes as text, so it is bound as a text of size 2 and not as an integer.
    QTest::newRow("line items") << std::function<void(ReadQueries&)>([](ReadQueries& q) {
        q.GetOrderLineItems(u"17"_s);
    }) << u"FROM t_d d, t_k k WHERE d.d_product_foreign_key = k.k_primary_key AND d.d_order_foreign_key = ?"_s
                                << u"T2:17"_s;
}

// Each call must send exactly one statement. On a mismatch, the whole statement text is printed as
// the failure message.
void TestStatements::readFilters()
{
    QFETCH(std::function<void(ReadQueries&)>, call);
    QFETCH(QString, tail);
    QFETCH(QString, params);

    ReadQueries queries(*m_access);
    call(queries);
    QCOMPARE(m_sent.size(), 1);
    QVERIFY2(m_sent[0].text.endsWith(tail), qPrintable(m_sent[0].text));
    QCOMPARE(describe(m_sent[0].params), params);
}

// Each Write gets both the access and the history, because DeleteStatements needs both.
void TestStatements::writes_data()
{
    QTest::addColumn<Write>("call");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("params");

    // The new status 3 is written into the text, and the order key "17" is bound as a text.
    QTest::newRow("order status")
        << Write([](DataAccess& a, ChangeHistory&) { WriteStatements(a).UpdateOrderStatus(3, u"17"_s); })
        << QStringList { u"UPDATE t_e SET e_order_status_foreign_key = 3 WHERE e_primary_key = ?"_s }
        << QStringList { u"T2:17"_s }; // the second statement waits for the first to succeed
    QTest::newRow("payment status") << Write([](DataAccess& a, ChangeHistory&) {
        WriteStatements(a).UpdatePaymentStatus(2, u"9"_s);
    }) << QStringList { u"UPDATE t_e SET e_payment_status_foreign_key = 2 WHERE e_primary_key = ?"_s }
                                    << QStringList { u"T1:9"_s };
    QTest::newRow("license status") << Write([](DataAccess& a, ChangeHistory&) {
        WriteStatements(a).UpdateLicenseStatus(4, 12);
    }) << QStringList { u"UPDATE t_a SET a_licensestatus_foreign_key = 4 WHERE a_primary_key = ?"_s }
                                    << QStringList { u"I:12"_s };
    // A first argument of 1 binds NULL for the frame, which leaves the product without one. The
    // key text "8" is bound as the integer 8.
    QTest::newRow("dissociate product")
        << Write([](DataAccess& a, ChangeHistory&) { WriteStatements(a).UpdateProductFrame(1, 5, u"8"_s); })
        << QStringList { u"UPDATE t_k SET k_license_frame_foreign_key=? WHERE k_primary_key =?"_s }
        << QStringList { u"N I:8"_s };
    // The id is bound twice, as the new primary key and in the WHERE clause. The end date
    // 1899-12-30 is bound as NULL like the unset dates, and only dsnObtained keeps its value. A
    // set order id and status add their clauses.
    QTest::newRow("license key")
        << Write([](DataAccess& a, ChangeHistory&) {
               LicenseKeyUpdate key;
               key.id = 6;
               key.licenseKey = u"KEY-1"_s;
               key.statusId = 2;
               key.orderId = u"17"_s;
               key.dsnObtained = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
               key.endDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
               WriteStatements(a).SaveLicenseKey(key);
           })
        << QStringList { u"UPDATE t_a SET a_primary_key =?, a_license_key=? , a_order_foreign_key =?, "
                         "a_date_dsn_obtained =?, a_start_date =?, a_end_date =?, a_date_key_generated =?, "
                         "a_date_key_update =?, a_licensestatus_foreign_key =? WHERE a_primary_key =?"_s }
        << QStringList { u"I:6 T5:KEY-1 T2:17 D:2026-02-03T04:05:06 N N N N I:2 I:6"_s };
    // A default key leaves out the order and status clauses. The empty license key and all five
    // dates are bound as NULL: six N in all, between the two I:7.
    QTest::newRow("license key emptied")
        << Write([](DataAccess& a, ChangeHistory&) {
               LicenseKeyUpdate key;
               key.id = 7;
               WriteStatements(a).SaveLicenseKey(key);
           })
        << QStringList { u"UPDATE t_a SET a_primary_key =?, a_license_key=? , a_date_dsn_obtained =?, "
                         u"a_start_date =?, "
                         "a_end_date =?, a_date_key_generated =?, a_date_key_update =? WHERE a_primary_key =?"_s }
        << QStringList { u"I:7 N N N N N N I:7"_s };
    // Both keys are bound as texts, in argument order.
    QTest::newRow("line item delete") << Write([](DataAccess& a, ChangeHistory& h) {
        DeleteStatements(a, h).DeleteOrderLineItem(u"17"_s, u"3"_s);
    }) << QStringList { u"DELETE FROM t_d WHERE d_order_foreign_key = ? AND d_product_foreign_key = ?"_s }
                                      << QStringList { u"T2:17 T1:3"_s };
    // Deleting a frame starts by counting the license keys that point at it. Here only that count
    // is recorded.
    QTest::newRow("frame delete counts keys first") << Write([](DataAccess& a, ChangeHistory& h) {
        DeleteStatements(a, h).DeleteLicenseFrame(4);
    }) << QStringList { u"SELECT count( a.a_primary_key ) FROM t_a a WHERE a.a_license_frame_foreign_key =?"_s }
                                                    << QStringList { u"I:4"_s };
    QTest::newRow("license key delete looks up its line item")
        << Write([](DataAccess& a, ChangeHistory& h) { DeleteStatements(a, h).DeleteLicenseKey(11); })
        << QStringList { u"SELECT d.d_license_key_generated, d.d_order_foreign_key, d.d_product_foreign_key "
                         "FROM t_d d, t_a a WHERE a.a_primary_key =? AND a.a_order_foreign_key = "
                         "d.d_order_foreign_key "
                         "AND a.a_product_foreign_key = d.d_product_foreign_key"_s }
        << QStringList { u"I:11"_s };
    // SaveUser takes the id and password as lvalues. For a new record it first looks up the user
    // name, and only the name is bound.
    QTest::newRow("user duplicate check") << Write([](DataAccess& a, ChangeHistory&) {
        qint32 id = 0;
        QString password = u"secret12"_s;
        WriteStatements(a).SaveUser(SaveMode::NewRecord, id, u"bob"_s, {}, {}, password);
    }) << QStringList { u"SELECT l_primary_key, l_password FROM t_l l WHERE l.l_username =?"_s }
                                          << QStringList { u"T3:bob"_s };
}

// Compares the full lists, so any extra or missing statement fails the row.
void TestStatements::writes()
{
    QFETCH(Write, call);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, params);

    call(*m_access, *m_history);
    QCOMPARE(this->texts(), texts);
    QCOMPARE(this->params(), params);
}

// Traced mapping: outer blanks are trimmed, '*' becomes '%', and a typed '%' stays. Two asterisks
// give one '%', three give two, and blank input gives a null QString.
void TestStatements::likePatterns_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("plain") << u"Smith"_s << u"Smith"_s;
    QTest::newRow("trimmed") << u"  Smith "_s << u"Smith"_s;
    QTest::newRow("middle") << u"Sm*th"_s << u"Sm%th"_s;
    QTest::newRow("two asterisks") << u"**"_s << u"%"_s;
    QTest::newRow("three asterisks") << u"***"_s << u"%%"_s;
    QTest::newRow("percent kept") << u"50%"_s << u"50%"_s;
    QTest::newRow("empty") << u"   "_s << QString();
}

void TestStatements::likePatterns()
{
    QFETCH(QString, typed);
    QFETCH(QString, pattern);
    QCOMPARE(likePattern(typed), pattern);
}

// Counted as empty: no text, blanks only, "12:00:00 AM", and the 1900-01-01 midnight text, even
// with a leading blank.
void TestStatements::emptyDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blanks") << u"   "_s << true;
    QTest::newRow("zero time") << u"12:00:00 AM"_s << true;
    QTest::newRow("unset") << u" 1900-01-01 00:00:00.000"_s << true;
    QTest::newRow("date") << u"2026-01-01 00:00:00.000"_s << false;
    QTest::newRow("short date") << u"1/2/26"_s << false;
}

void TestStatements::emptyDates()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QCOMPARE(IsEmptyDate(text), empty);
    QCOMPARE(text, text.trimmed());
    // These checks do not depend on the row, so they repeat on every row. An invalid QDateTime and
    // 1900-01-01 00:00:00 are empty, but one second later is not.
    QVERIFY(IsEmptyDate(QDateTime()));
    QVERIFY(IsEmptyDate(QDateTime(QDate(1900, 1, 1), QTime(0, 0))));
    QVERIFY(!IsEmptyDate(QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1))));
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
