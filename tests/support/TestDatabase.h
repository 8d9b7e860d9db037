#pragma once

#include "config/ConfigNames.h"
#include "config/SchemaMap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The database a data-access test runs against: the embedded SQLite file, or the PostgreSQL server
// that the test script started (TESSALY_TEST_DB=postgres, connection in TESSALY_TEST_PG_CONNECTION).
// Every reload gives a fresh copy of the sample data.
class TestDatabase {
public:
    static bool isPostgres()
    {
        return qEnvironmentVariable("TESSALY_TEST_DB").startsWith(QStringLiteral("postgres"));
    }
    // PostgreSQL with the driver's cursor fetch chosen in the connection string, in blocks so small
    // that every list takes several.
    static bool usesCursorFetch()
    {
        return qEnvironmentVariable("TESSALY_TEST_DB") == QStringLiteral("postgres-cursor");
    }

    // Loads the schema and sample data afresh; fills error when that fails.
    bool reload(QString* error)
    {
        if (isPostgres()) {
            m_connectionString = qEnvironmentVariable("TESSALY_TEST_PG_CONNECTION");
            if (m_connectionString.isEmpty()) {
                *error = QStringLiteral(
                    "TESSALY_TEST_PG_CONNECTION is not set: the PostgreSQL server is missing");
                return false;
            }
            if (!load(QStringLiteral("postgres"), m_connectionString, error))
                return false;
            if (usesCursorFetch())
                m_connectionString += QStringLiteral(";UseDeclareFetch=1;Fetch=7");
            return true;
        }
        const QString file = m_dir.path() + QStringLiteral("/Tessaly.db");
        const QString master = m_dir.path() + QStringLiteral("/master.db");
        // SQLite loads once; each reload copies the loaded file.
        if (!QFile::exists(master) && !load(QStringLiteral("sqlite"), master, error))
            return false;
        QFile::remove(file);
        if (!QFile::copy(master, file)) {
            *error = QStringLiteral("cannot copy the sample database");
            return false;
        }
        m_connectionString = QStringLiteral("Driver=SQLite3;Database=") + file + QStringLiteral(";NoCreat=1");
        return true;
    }

    QString connectionString() const { return m_connectionString; }
    QString folder() const { return m_dir.path(); }

    // The schema names of our fixtures.
    static SchemaMap schema()
    {
        SchemaMap schema;
        QFile file(QStringLiteral(TESSALY_SOURCE_DIR "/tests/fixtures/schema-names.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return schema;
        QString error;
        for (const ConfigEntry& entry : ConfigNames::parse(QString::fromUtf8(file.readAll()), &error))
            schema.setValue(entry.element, entry.attribute, entry.value);
        return schema;
    }

    // Runs one statement with the command-line client, for checks made behind the program's back.
    QString sql(const QString& statement) const
    {
        QProcess process;
        if (isPostgres()) {
            process.start(QStringLiteral("bash"),
                { QStringLiteral("-c"),
                    QStringLiteral(TESSALY_SOURCE_DIR "/tests/support/psql-query \"$0\" \"$1\""),
                    m_connectionString, statement });
        } else {
            process.start(
                QStringLiteral("sqlite3"), { m_dir.path() + QStringLiteral("/Tessaly.db"), statement });
        }
        process.waitForFinished(30000);
        // A statement the client refused is said, so that a test never goes on unaware of it.
        const QByteArray refused = process.readAllStandardError().trimmed();
        if (!refused.isEmpty())
            qWarning("%s: %s", qPrintable(statement.left(200)), refused.constData());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private:
    static bool load(const QString& kind, const QString& target, QString* error)
    {
        QProcess process;
        process.start(QStringLiteral(TESSALY_SOURCE_DIR "/scripts/load-fixtures"), { kind, target });
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            *error = QString::fromUtf8(process.readAllStandardError());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_connectionString;
};
