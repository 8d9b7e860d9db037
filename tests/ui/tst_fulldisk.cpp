// A disk that fills during a status change of 100,000 License Keys on SQLite with the history of
// changes on: the message, the database and the history agree on what was changed. SQLite may end a
// transaction by itself on a full disk; nothing may then run outside it, be counted twice or be
// claimed that was not committed. The database lies on the small file system that scripts/test
// mounts (TESSALY_TEST_SMALL_FS); without it the test fails.
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "data/BulkChanges.h"
#include "data/ChangeHistory.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"
#include "ui/common/BulkProgress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void statusChangeOnAFullDiskAgreesWithTheDatabase();

private:
    static QString sqlite(const QString& file, const QString& statement)
    {
        QProcess process;
        process.start(u"sqlite3"_s, { file, statement });
        process.waitForFinished(120000);
        const QByteArray refused = process.readAllStandardError().trimmed();
        if (!refused.isEmpty())
            qWarning("%s", refused.constData());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    static qint64 freeBytes(const QString& folder)
    {
        struct statvfs info { };
        if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }
};

void TestFullDisk::statusChangeOnAFullDiskAgreesWithTheDatabase()
{
    const QString small = qEnvironmentVariable("TESSALY_TEST_SMALL_FS");
    QVERIFY2(!small.isEmpty() && QFileInfo(small).isDir() && QFileInfo(small).isWritable(),
        "TESSALY_TEST_SMALL_FS names no writable folder: scripts/test mounts a small file system there (as "
        "root)");
    QDir folder(small + u"/fulldisk"_s);
    folder.removeRecursively();
    QVERIFY(QDir().mkpath(folder.path()));
    const auto tidy = qScopeGuard([&folder] { folder.removeRecursively(); });

    // The sample database with 100,000 more keys, on the small file system.
    TestDatabase sample;
    QString error;
    QVERIFY2(sample.reload(&error), qPrintable(error));
    const QString file = folder.filePath(u"Tessaly.db"_s);
    QVERIFY(QFile::copy(sample.folder() + u"/Tessaly.db"_s, file));
    constexpr int First = 100000;
    constexpr int Count = 100000;
    sqlite(file,
        u"INSERT INTO license_keys (license_key_id, order_id, product_id, disk_serial_number, "
        u"license_frame_id, "
        "license_status_id) WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "SELECT i, 1, 1, 'DSN', 1, 1 FROM n"_s.arg(First)
            .arg(First + Count - 1));
    QCOMPARE(sqlite(file, u"SELECT count(*) FROM license_keys WHERE license_key_id >= %1"_s.arg(First)),
        QString::number(Count));

    FixedClock clock { QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) };
    ScriptedMessenger messenger;
    LogFile log(folder.filePath(u"test.log"_s), clock);
    const SchemaMap schema = TestDatabase::schema();
    DataSource source(messenger, folder.path());
    QVERIFY(source.Init(u"Driver=SQLite3;Database="_s + file + u";NoCreat=1"_s));
    DataAccess access(schema, source, messenger, log);
    ChangeHistory history(access, messenger, log, clock);
    history.setDesktopUser(u"admin"_s);
    DbError failure;
    QVERIFY2(history.turnOn(&failure), qPrintable(failure.description));
    QVERIFY(history.refresh() == ChangeHistory::State::On);

    // The file system filled to within a few megabytes: the history entries of the change outgrow
    // them about a third of the way through.
    const qint64 margin = 4 * 1024 * 1024;
    const qint64 free = freeBytes(folder.path());
    QVERIFY2(free > 2 * margin, qPrintable(u"only %1 bytes free on the small file system"_s.arg(free)));
    {
        QFile filler(folder.filePath(u"filler"_s));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, 'x');
        qint64 left = free - margin;
        while (left > 0) {
            const qint64 written = filler.write(block.constData(), qMin<qint64>(left, block.size()));
            QVERIFY(written > 0);
            left -= written;
        }
        QVERIFY(filler.flush());
    }

    QStringList ids;
    for (int id = First; id < First + Count; ++id)
        ids << QString::number(id);
    const BulkChanges::Outcome outcome
        = BulkChanges(access, history).setStatus(StatusKind::License, 3, ids, {});
    QVERIFY2(outcome.endedBy == BulkChanges::Outcome::End::Full
            || outcome.endedBy == BulkChanges::Outcome::End::TransactionEnded,
        qPrintable(outcome.error.description));
    QVERIFY(outcome.done.size() > 0 && outcome.done.size() < Count); // it filled partway through
    QCOMPARE(outcome.done.size() + outcome.failed + outcome.notDone, Count);
    const QString message = BulkProgress::summary(outcome, Count, u"changed"_s);

    // Room again, to read what was kept.
    QVERIFY(QFile::remove(folder.filePath(u"filler"_s)));
    source.CloseConnection();
    const QString changed = sqlite(file,
        u"SELECT count(*) FROM license_keys WHERE license_key_id >= %1 AND license_status_id = 3"_s.arg(
            First));
    const QString entries = sqlite(file,
        u"SELECT count(*), count(DISTINCT record_key) FROM change_history WHERE change_kind = 'Status "
        u"change' "
        "AND CAST(record_key AS INTEGER) >= %1"_s.arg(First));
    // The message, the database and the history name the same records.
    QVERIFY2(message.startsWith(u"%1 of %2 records were changed."_s.arg(
                 QLocale().toString(outcome.done.size()), QLocale().toString(Count))),
        qPrintable(message));
    QVERIFY2(message.contains(u"disk is full"_s) || message.contains(u"ended the change's transaction"_s),
        qPrintable(message));
    QCOMPARE(changed, QString::number(outcome.done.size()));
    QCOMPARE(entries, u"%1|%1"_s.arg(outcome.done.size()));
    // Exactly the records the outcome names, which an undo would restore.
    QSet<QString> done;
    for (const BulkChanges::Entry& entry : outcome.done)
        done.insert(entry.recordId);
    const QStringList listed = sqlite(file,
        u"SELECT license_key_id FROM license_keys WHERE license_key_id >= %1 AND license_status_id = 3"_s.arg(
            First))
                                   .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), done);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
