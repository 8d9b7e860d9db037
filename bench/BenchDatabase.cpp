/*
 * Builds the benchmarks' data in two stages and gives two readers used around them. buildDatabase
 * pipes the SQLite schema and the generator SQL, with its key, order and customer counts filled
 * in, into sqlite3 as one input. loadIntoPostgres then creates the PostgreSQL schema and moves
 * each table across through a CSV file that sqlite3 writes and psql's \copy reads, so the
 * PostgreSQL schema must exist before any copy. loggedStatements counts statement lines in a
 * server log from a byte offset, and fixtureSchema turns the fixtures' names file into a
 * SchemaMap. Any unreadable file or failing tool ends the run through fail.
 */
#include "BenchDatabase.h"

#include "config/ConfigNames.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Bench {

// The generated rows. Everything is computed in SQL so that 100,000 keys take about a second.
// @KEYS@, @ORDERS@ and @CUSTOMERS@ are replaced before running. Each key belongs to an order line
// item, an order, a customer, statuses and a frame that exist, so the list shows every key.
namespace {

    // Runs as one script after the schema, with journaling and synchronous writes off and
    // everything inside a single BEGIN and COMMIT. Lookup rows come from small temporary tables,
    // and every large table comes from a recursive counting sequence. The three placeholders are
    // raw text, so buildDatabase must replace all of them with numbers before sqlite3 reads the
    // script.
    const QString GeneratorSql = uR"sql(
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
BEGIN;
CREATE TEMP TABLE first_names (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO first_names (id, name) VALUES
 (0,'James'),(1,'Mary'),(2,'Robert'),(3,'Patricia'),(4,'John'),(5,'Jennifer'),(6,'Michael'),(7,'Linda'),
 (8,'David'),(9,'Elizabeth'),(10,'William'),(11,'Barbara'),(12,'Richard'),(13,'Susan'),(14,'Joseph'),(15,'Jessica'),
 (16,'Thomas'),(17,'Sarah'),(18,'Christopher'),(19,'Karen'),(20,'Charles'),(21,'Lisa'),(22,'Daniel'),(23,'Nancy'),
 (24,'Matthew'),(25,'Margaret'),(26,'Anthony'),(27,'Sandra'),(28,'Mark'),(29,'Ashley'),(30,'Donald'),(31,'Kimberly'),
 (32,'Steven'),(33,'Emily'),(34,'Andrew'),(35,'Donna'),(36,'Kenneth'),(37,'Michelle'),(38,'Joshua'),(39,'Carol');
CREATE TEMP TABLE last_names (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO last_names (id, name) VALUES
 (0,'Smith'),(1,'Johnson'),(2,'Williams'),(3,'Brown'),(4,'Jones'),(5,'Garcia'),(6,'Miller'),(7,'Davis'),
 (8,'Rodriguez'),(9,'Martinez'),(10,'Hernandez'),(11,'Lopez'),(12,'Gonzalez'),(13,'Wilson'),(14,'Anderson'),
 (15,'Thomas'),(16,'Taylor'),(17,'Moore'),(18,'Jackson'),(19,'Martin'),(20,'Lee'),(21,'Perez'),(22,'Thompson'),
 (23,'White'),(24,'Harris'),(25,'Sanchez'),(26,'Clark'),(27,'Ramirez'),(28,'Lewis'),(29,'Robinson'),(30,'Walker'),
 (31,'Young'),(32,'Allen'),(33,'King'),(34,'Wright'),(35,'Scott'),(36,'Torres'),(37,'Nguyen'),(38,'Hill'),
 (39,'Flores'),(40,'Green'),(41,'Adams'),(42,'Nelson'),(43,'Baker'),(44,'Hall'),(45,'Rivera'),(46,'Campbell'),
 (47,'Mitchell'),(48,'Carter'),(49,'Roberts'),(50,'O''Connor'),(51,'Van der Berg'),(52,'Kowalczyk'),
 (53,'Schmidt-Hoffmann'),(54,'Fitzgerald'),(55,'Papadopoulos'),(56,'Lindqvist'),(57,'Okafor'),(58,'Yamamoto'),
 (59,'MacDonald');
CREATE TEMP TABLE domains (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO domains (id, name) VALUES (0,'example.com'),(1,'mail.example.org'),(2,'corp.example.net'),
 (3,'engineering.example.co.uk'),(4,'example.de'),(5,'labs.example.io');
CREATE TEMP TABLE applications (id INTEGER PRIMARY KEY, name TEXT, short TEXT);
INSERT INTO applications (id, name, short) VALUES (0,'Atlas Survey','ATL'),(1,'Meridian CAD','MER'),
 (2,'Helios Reporting','HEL'),(3,'Orion Data Studio','ORI'),(4,'Vega Field Mobile','VEG'),
 (5,'Corvus Scheduler','COR'),(6,'Lyra Archive Server','LYR'),(7,'Draco Analytics','DRA'),
 (8,'Pavo Image Tools','PAV'),(9,'Tucana Gateway','TUC');
CREATE TEMP TABLE editions (id INTEGER PRIMARY KEY, name TEXT, short TEXT);
INSERT INTO editions (id, name, short) VALUES (0,'Standard','STD'),(1,'Professional','PRO'),
 (2,'Enterprise','ENT'),(3,'Network Floating','NET'),(4,'Academic','EDU');

INSERT INTO order_statuses (order_status_id, order_status) VALUES
 (1,'Pending'),(2,'Processing'),(3,'Completed'),(4,'Cancelled');
INSERT INTO payment_statuses (payment_status_id, payment_status) VALUES
 (1,'Unpaid'),(2,'Paid'),(3,'Refunded'),(4,'Partially Paid');
INSERT INTO license_statuses (license_status_id, license_status) VALUES
 (1,'Requested'),(2,'Generated'),(3,'Sent'),(4,'Revoked');
INSERT INTO license_passwords (password_id, license_password, password_hint) VALUES
 (1,'Tr0ub4dor&3','the horse'),(2,'correct-horse-battery',NULL),(3,'S3cure!Frame#2024','year of release');
INSERT INTO license_parameters (parameter_set_id, parameter_set_name, use_start_date, use_end_date,
 param1, param2, param3, description) VALUES
 (1,'Node-locked, dated',1,1,'MACHINE','SEATS=1',NULL,'One machine, start and end date'),
 (2,'Node-locked, perpetual',1,0,'MACHINE','SEATS=1',NULL,'One machine, no end date'),
 (3,'Floating',1,1,'SERVER','SEATS=10','BORROW=7','Network licence served to ten seats');

-- Fifty frames: five editions of each of ten applications.
INSERT INTO license_frames (license_frame_id, frame_name, application_name, component_name,
 component_short_name, app_short_name, version, password_id, parameter_set_id, description)
SELECT a.id * 5 + e.id + 1, a.name || ' ' || e.name || ' ' || (2 + a.id % 4) || '.x', a.name, e.name || ' Edition',
 e.short, a.short, (2 + a.id % 4) || '.' || (e.id * 2) || '.0', 1 + (a.id + e.id) % 3, 1 + e.id % 3,
 'Licence frame for ' || a.name || ' ' || e.name
FROM applications a, editions e;

INSERT INTO products (product_id, product_name, description, license_frame_id, software_flag)
SELECT f.license_frame_id, f.frame_name, 'Annual licence of ' || f.frame_name, f.license_frame_id, 1
FROM license_frames f WHERE f.license_frame_id <= 10;
INSERT INTO products (product_id, product_name, description, license_frame_id, software_flag) VALUES
 (11,'Printed manual','Bound user guide, shipped',NULL,0),
 (12,'USB licence dongle','Hardware key, shipped',NULL,0),
 (13,'Installation media','DVD set, shipped',NULL,0);

INSERT INTO customers (customer_id, email, first_name, last_name)
WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < @CUSTOMERS@)
SELECT i, lower(replace(replace(fn.name || '.' || ln.name, ' ', ''), '''', '')) || i || '@' || d.name, fn.name, ln.name
FROM seq
JOIN first_names fn ON fn.id = (i * 13) % 40
JOIN last_names ln ON ln.id = (i * 37) % 60
JOIN domains d ON d.id = i % 6;

-- Four years of orders.
INSERT INTO orders (order_id, customer_id, order_date, sub_total, tax, shipping, handling, grand_total,
 software_flag, order_status_id, payment_status_id, payment_comments)
WITH RECURSIVE seq(o) AS (SELECT 1 UNION ALL SELECT o + 1 FROM seq WHERE o < @ORDERS@)
SELECT o, 1 + (o * 7919) % @CUSTOMERS@,
 datetime('2021-01-01', '+' || (o * 1460 / @ORDERS@) || ' days', '+' || ((o * 7331) % 86400) || ' seconds'),
 49.5 + (o % 40) * 24.75, round((49.5 + (o % 40) * 24.75) * 0.08, 2), CASE WHEN o % 3 = 0 THEN 7.5 ELSE 0 END,
 CASE WHEN o % 3 = 0 THEN 2 ELSE 0 END,
 round((49.5 + (o % 40) * 24.75) * 1.08, 2) + CASE WHEN o % 3 = 0 THEN 9.5 ELSE 0 END,
 1, 1 + o % 4, 1 + (o * 3) % 4,
 CASE o % 4 WHEN 0 THEN NULL WHEN 1 THEN 'Card payment, reference ' || printf('%08X', (o * 2654435761) % 4294967296)
   WHEN 2 THEN 'Bank transfer received' ELSE 'Invoice sent, awaiting payment' END
FROM seq;

-- Odd orders: two software products with one key each; even orders: one product with two keys.
-- Every third order also has a shipped item without keys.
INSERT INTO order_line_items (order_id, customer_id, product_id, unit_price, quantity, sub_total, tax,
 shipping, handling, grand_total, software_flag, license_key_quantity, license_keys_generated, order_status_id)
SELECT order_id, customer_id, product_id, price, qty, price * qty, round(price * qty * 0.08, 2), 0, 0,
 round(price * qty * 1.08, 2), CASE WHEN slot = 3 THEN 0 ELSE 1 END, CASE WHEN slot = 3 THEN NULL ELSE qty END,
 CASE WHEN slot = 3 THEN NULL ELSE qty END, order_status_id
FROM (SELECT o.order_id, o.customer_id, o.order_status_id, s.slot, s.qty,
        CASE s.slot WHEN 2 THEN 6 + o.order_id % 5 WHEN 3 THEN 11 + o.order_id % 3 ELSE 1 + o.order_id % 5 END AS product_id,
        CASE WHEN s.slot = 3 THEN 15.75 ELSE 49.5 + (o.order_id % 5) * 37.25 END AS price
      FROM orders o
      JOIN (SELECT 0 AS slot, 2 AS qty UNION ALL SELECT 1, 1 UNION ALL SELECT 2, 1 UNION ALL SELECT 3, 1) s
        ON (s.slot = 0 AND o.order_id % 2 = 0) OR (s.slot IN (1, 2) AND o.order_id % 2 = 1)
           OR (s.slot = 3 AND o.order_id % 3 = 0));

INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, license_key,
 date_dsn_obtained, date_key_generated, date_key_updated, start_date, end_date, license_frame_id, license_status_id)
WITH RECURSIVE seq(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM seq WHERE k < @KEYS@),
-- Most keys were sent; a tenth are still requested (no key or dates yet), a tenth revoked.
keys AS (SELECT k, (k + 1) / 2 AS o,
           CASE k % 10 WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 2 WHEN 3 THEN 4 ELSE 3 END AS status FROM seq)
SELECT k, o,
 CASE WHEN k % 2 = 1 OR o % 2 = 0 THEN 1 + o % 5 ELSE 6 + o % 5 END,
 printf('%04X-%04X', (k * 48271) % 65536, (k * 16807 / 3) % 65536),
 CASE WHEN status = 1 THEN NULL ELSE printf('%04X-%04X-%04X-%04X', (k * 40503) % 65536,
   (k * 2246822519 / 4096) % 65536, (k * 1103515245 / 7) % 65536, (k * 69069 + 12345) % 65536) END,
 CASE WHEN k % 11 = 0 THEN NULL ELSE datetime(ord.order_date, '+1 day', '+' || (k % 3600) || ' seconds') END,
 CASE WHEN status = 1 THEN NULL ELSE datetime(ord.order_date, '+2 days', '+' || (k % 600) || ' seconds') END,
 CASE WHEN status >= 3 AND k % 5 = 0 THEN datetime(ord.order_date, '+30 days') ELSE NULL END,
 CASE WHEN status = 1 THEN NULL ELSE date(ord.order_date, '+2 days') || ' 00:00:00' END,
 CASE WHEN status = 1 OR k % 7 = 0 THEN NULL ELSE date(ord.order_date, '+367 days') || ' 00:00:00' END,
 1 + (k * 7) % 50, status
FROM keys JOIN orders ord ON ord.order_id = keys.o;
COMMIT;
)sql"_s;

} // namespace

// Feeds sqlite3 the fixtures' SQLite schema followed by the generator, so the generator's INSERTs
// find the tables the schema has just created.
void buildDatabase(const QString& file, int keys)
{
    // TESSALY_FIXTURES_DIR is joined to the file name as adjacent string literals, so the path is
    // fixed when the benchmark is built.
    QFile schema(QStringLiteral(TESSALY_FIXTURES_DIR "/schema-sqlite.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        fail(u"cannot read "_s + schema.fileName());
    // Two keys per order, rounded up, to match the generator's (k + 1) / 2. For example, 100,000
    // keys give 50,000 orders and 10,000 customers, while 7 keys give 4 orders, with key 7 alone
    // on order 4, and 1 customer.
    const int orders = (keys + 1) / 2;
    // At least one customer, so with fewer than ten keys the customer sequence still has a row and
    // each order's customer number, which is one plus a remainder by the customer count, stays at
    // 1 rather than taking a remainder by zero.
    const int customers = std::max(1, keys / 10);
    // The constant is copied so that each call starts from the untouched placeholders.
    QString generator = GeneratorSql;
    // QString::replace changes every occurrence, which matters because @ORDERS@ and @CUSTOMERS@
    // each appear several times in the script.
    generator.replace(u"@KEYS@"_s, QString::number(keys))
        .replace(u"@ORDERS@"_s, QString::number(orders))
        .replace(u"@CUSTOMERS@"_s, QString::number(customers));
    runSqlite3({ u"-bail"_s, file }, schema.readAll() + '\n' + generator.toUtf8());
}

// Copies the generated SQLite database into the PostgreSQL server, table by table through CSV, into
// the tests' PostgreSQL schema: the same rows on both databases.
void loadIntoPostgres(const QString& sqliteFile, const PsqlTarget& target, const QString& folder)
{
    // The PostgreSQL schema script runs first, so every table below exists before rows are copied
    // into it.
    runPsql(target, {}, {}, {}, QStringLiteral(TESSALY_FIXTURES_DIR "/schema-postgres.sql"));
    // The order follows the ids each table's rows carry: passwords and parameter sets come before
    // frames, frames before products, customers before orders, and orders before line items and
    // keys. The generator's temporary name tables are not copied.
    const QStringList tables { u"order_statuses"_s, u"payment_statuses"_s, u"license_statuses"_s,
        u"license_passwords"_s, u"license_parameters"_s, u"license_frames"_s, u"products"_s, u"customers"_s,
        u"orders"_s, u"order_line_items"_s, u"license_keys"_s };
    for (const QString& table : tables) {
        const QString csv = folder + u'/' + table + u".csv"_s;
        // sqlite3 writes the whole table, with a header line of column names, straight into the
        // CSV file in folder.
        runSqlite3({ u"-csv"_s, u"-header"_s, sqliteFile, u"SELECT * FROM "_s + table }, {}, csv);
        QFile file(csv);
        if (!file.open(QIODevice::ReadOnly))
            fail(u"cannot read "_s + csv);
        // The header line becomes the column list of \copy, so columns are matched by name rather
        // than by position, even where the two schemas order them differently.
        const QString columns = QString::fromUtf8(file.readLine()).trimmed();
        file.close();
        if (columns.isEmpty())
            continue; // no rows
        // \copy is psql's client-side copy, so the CSV is read from this machine's folder and not
        // from the server's file system. HEADER true skips the line already used for the column
        // names.
        runPsql(target,
            { u"\\copy %1 (%2) FROM '%3' WITH (FORMAT csv, HEADER true)"_s.arg(table, columns, csv) });
        // Each CSV is removed once it has been loaded.
        QFile::remove(csv);
    }
    // ANALYZE refreshes the planner's statistics after the bulk load, so the queries timed
    // afterwards are planned for the real row counts.
    runPsql(target, { u"ANALYZE"_s });
}

// The lines a PostgreSQL server logged as statements it ran, from a position of its log on.
int loggedStatements(const QString& logFile, qint64 from)
{
    // Returns -1 when the log cannot be opened or positioned at the byte offset from, which a
    // caller can tell apart from a count of zero.
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        return -1;
    int count = 0;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        // The two patterns are how PostgreSQL logs a simple-protocol statement and the execution
        // of a prepared one. A line that matches both is counted once.
        if (line.contains("LOG:  statement: ") || line.contains("LOG:  execute "))
            ++count;
    }
    return count;
}

// The table and column names of the test fixtures, as the tests give them to the program.
SchemaMap fixtureSchema()
{
    QFile file(QStringLiteral(TESSALY_FIXTURES_DIR "/schema-names.txt"));
    if (!file.open(QIODevice::ReadOnly))
        fail(u"cannot read "_s + file.fileName());
    QString error;
    // parse reports problems through error rather than through an empty list, so a non-empty error
    // fails the run even when some entries were parsed.
    const QList<ConfigEntry> entries = ConfigNames::parse(QString::fromUtf8(file.readAll()), &error);
    if (!error.isEmpty())
        fail(u"schema-names.txt: "_s + error);
    SchemaMap schema;
    // Each entry sets one value under its element and attribute.
    for (const ConfigEntry& entry : entries)
        schema.setValue(entry.element, entry.attribute, entry.value);
    return schema;
}

} // namespace Bench
