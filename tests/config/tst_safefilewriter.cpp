// Saving configuration files on a device that fails or fills up part-way, and the permissions
// of the files a save writes.
#include "ConfigFixture.h"
#include "FailingDisk.h"
#include "ScriptedMessenger.h"
#include "config/ConfigDocument.h"
#include "config/ConfigLoader.h"
#include "core/Clock.h"
#include "core/LogFile.h"
#include "core/SafeFileWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSafeFileWriter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedSaveKeepsFileAndBackup_data();
    void failedSaveKeepsFileAndBackup();
    void failureAfterPartOfALargeFile();
    void deviceThatFillsUp();
    void staleTemporariesAreRemoved();
    void emptyFileDoesNotReplaceGoodBackup();
    void copiesKeepThePermissions_data();
    void copiesKeepThePermissions();
    void defaultConnectionOnFullDiskStaysInMemory();

private:
    QString root() const { return m_dir->path(); }
    QString localPath() const { return root() + u"/config-local.xml"_s; }
    // A file that can't be opened reads as "<missing>", so a comparison with real contents fails
    // instead of matching an empty file.
    static QByteArray read(const QString& path);
    QString logText() const { return QString::fromUtf8(read(m_log->path())); }
    // Lists the temporary files a save may leave behind, by the ".part-" in their names, hidden
    // ones included.
    QStringList temporaries(const QString& folder) const;
    // The permission bits of a file, including the setuid, setgid and sticky bits, or -1 when stat
    // fails.
    static int mode(const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir;
    FixedClock m_clock { QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)) };
    ScriptedMessenger m_messenger;
    std::unique_ptr<LogFile> m_log;
};

QByteArray TestSafeFileWriter::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TestSafeFileWriter::temporaries(const QString& folder) const
{
    return QDir(folder).entryList({ u"*.part-*"_s }, QDir::Files | QDir::Hidden);
}

int TestSafeFileWriter::mode(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void TestSafeFileWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_log = std::make_unique<LogFile>(root() + u"/test.log"_s, m_clock);
    m_messenger.clear();
    QVERIFY(ConfigFixture::writeFile(
        localPath(), ConfigFixture::localConfigXml(root() + u"/config.xml"_s, 1, 2)));
    // A known backup, so each test can tell whether a save replaced it.
    QVERIFY(ConfigFixture::writeFile(localPath() + u".bak"_s, u"<the previous good backup/>\n"_s));
}

void TestSafeFileWriter::cleanup()
{
    VERIFY_MESSENGER(m_messenger);
}

void TestSafeFileWriter::failedSaveKeepsFileAndBackup_data()
{
    // The number of the write call and of the sync call that fail in the save, with the errno they
    // fail with.
    QTest::addColumn<int>("failWrite");
    QTest::addColumn<int>("failSync");
    QTest::addColumn<int>("errorNumber");
    // The backup is written first (write and sync 1), the file itself second (2).
    QTest::newRow("backup write, disk full") << 1 << 0 << ENOSPC;
    QTest::newRow("file write, disk full") << 2 << 0 << ENOSPC;
    QTest::newRow("file write, quota") << 2 << 0 << EDQUOT;
    QTest::newRow("backup sync, I/O error") << 0 << 1 << EIO;
    QTest::newRow("file sync, disk full") << 0 << 2 << ENOSPC;
}

void TestSafeFileWriter::failedSaveKeepsFileAndBackup()
{
    QFETCH(int, failWrite);
    QFETCH(int, failSync);
    QFETCH(int, errorNumber);
    const QByteArray file = read(localPath());
    const QByteArray backup = read(localPath() + u".bak"_s);

    ConfigDocument document;
    QVERIFY(document.load(localPath()));
    QVERIFY(document.setAttribute({ u"local-options"_s, u"startup-window"_s }, u"window-id"_s, u"3"_s));
    {
        // Failures are injected only while disk exists; it is destroyed at the end of this block,
        // before the retry below.
        const FailingDisk disk(failWrite, failSync, errorNumber);
        QVERIFY(!document.saveIfChanged(m_messenger, *m_log));
    }

    // After the failed save the file and the backup hold their old bytes and no temporary is left.
    QCOMPARE(read(localPath()), file);
    QCOMPARE(read(localPath() + u".bak"_s), backup);
    QCOMPARE(temporaries(root()), QStringList());
    // The system's text for the errno; both the shown message and the log must contain it along
    // with the path.
    const QString reason = qt_error_string(errorNumber);
    QCOMPARE(m_messenger.shown.size(), 1);
    QCOMPARE(m_messenger.last().icon, Messenger::Icon::Critical);
    QVERIFY2(m_messenger.last().text.contains(localPath()), qPrintable(m_messenger.last().text));
    QVERIFY2(m_messenger.last().text.contains(reason), qPrintable(m_messenger.last().text));
    QVERIFY2(logText().contains(localPath()) && logText().contains(reason), qPrintable(logText()));
    // The failed save leaves the document marked as changed, so the retry below still writes.
    QVERIFY(document.changed());

    // Once the device is sound again, the same document saves, backing up the old file.
    QVERIFY(document.saveIfChanged(m_messenger, *m_log));
    // The retry backs up the file as it was before the change, replacing init's backup.
    QCOMPARE(read(localPath() + u".bak"_s), file);
    QVERIFY(read(localPath()).contains("window-id=\"3\""));
}

void TestSafeFileWriter::failureAfterPartOfALargeFile()
{
    const QString path = root() + u"/large.xml"_s;
    QVERIFY(ConfigFixture::writeFile(path, u"<old/>"_s));
    // 300 KiB of data, so the save issues several writes before the third one fails.
    const QByteArray big(300 * 1024, 'x');
    const FailingDisk disk(3, 0, ENOSPC); // two chunks are on disk when it fails
    // The Result says whether the save worked, which path it was for and the reason it failed.
    const SafeFileWriter::Result result = SaveConfigBytes(big, path);
    QVERIFY(!result.ok);
    QCOMPARE(result.path, path);
    QCOMPARE(result.reason, qt_error_string(ENOSPC));
    QCOMPARE(read(path), QByteArray("<old/>"));
    QCOMPARE(temporaries(root()), QStringList());
}

void TestSafeFileWriter::deviceThatFillsUp()
{
    // Mounting needs root, so the test is skipped without it or when the mount fails.
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    const QString mountPoint = root() + u"/small"_s;
    QVERIFY(QDir().mkpath(mountPoint));
    if (QProcess::execute(u"mount"_s, { u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, mountPoint })
        != 0)
        QSKIP("tmpfs cannot be mounted here");
    // Unmounts on every way out of the test, including a failed check.
    const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, { mountPoint }); });

    const QString path = mountPoint + u"/config.xml"_s;
    QVERIFY(ConfigFixture::writeFile(path, ConfigFixture::configXml(u"Driver=X;Database=y"_s)));
    QVERIFY(ConfigFixture::writeFile(path + u".bak"_s, u"<the previous good backup/>\n"_s));
    const QByteArray file = read(path);
    const QByteArray backup = read(path + u".bak"_s);

    ConfigDocument document;
    QVERIFY(document.load(path));
    // Far more than the device holds: the real write runs out of space part-way.
    QVERIFY(document.setAttribute({ u"company"_s }, u"home-url"_s, QString(100 * 1024, u'h')));
    QVERIFY(!document.saveIfChanged(m_messenger, *m_log));

    // The reason comes from the real device running out of space, not from an injected failure.
    QCOMPARE(document.lastSaveResult().reason, qt_error_string(ENOSPC));
    QCOMPARE(read(path), file);
    QCOMPARE(read(path + u".bak"_s), backup);
    QCOMPARE(temporaries(mountPoint), QStringList());
    QVERIFY(m_messenger.last().text.contains(path));
}

void TestSafeFileWriter::staleTemporariesAreRemoved()
{
    // A process that has ended stands for a save that was killed.
    const pid_t child = ::fork();
    // The child exits at once and waitpid reaps it, so its pid no longer names a running process.
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);

    // A temporary's name is this prefix, then the writer's pid, then a suffix.
    const QString prefix = SafeFileWriter::temporaryPrefix(localPath());
    const QString stale = prefix + QString::number(child) + u"-1a2b3c"_s;
    // getppid names the process that started this test, which is still running.
    const QString running = prefix + QString::number(::getppid()) + u"-4d5e6f"_s;
    // A temporary left by the dead child, but for another target file.
    const QString other = root() + u"/other.xml.part-"_s + QString::number(child) + u"-1a2b3c"_s;
    for (const QString& path : { stale, running, other })
        QVERIFY(ConfigFixture::writeFile(path, u"<half"_s));

    ConfigDocument document;
    QVERIFY(document.load(localPath()));
    QVERIFY(document.setAttribute({ u"local-options"_s, u"startup-window"_s }, u"window-id"_s, u"0"_s));
    // The save removes only stale temporaries of its own file.
    QVERIFY(document.saveIfChanged(m_messenger, *m_log));

    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(running)); // its writer may still be at work
    QVERIFY(QFile::exists(other)); // another file's business
}

void TestSafeFileWriter::emptyFileDoesNotReplaceGoodBackup()
{
    // The file is emptied while init's good backup stays in place.
    QVERIFY(ConfigFixture::writeFile(localPath(), QString()));
    QVERIFY(SaveConfigBytes("<new/>", localPath()).ok);
    QCOMPARE(read(localPath()), QByteArray("<new/>"));
    // The empty file was not copied over the backup, which keeps init's content.
    QCOMPARE(read(localPath() + u".bak"_s), QByteArray("<the previous good backup/>\n"));
}

void TestSafeFileWriter::copiesKeepThePermissions_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group reads") << 0640;
    QTest::newRow("everyone reads") << 0644;
}

void TestSafeFileWriter::copiesKeepThePermissions()
{
    QFETCH(int, fileMode);
    // A fixed mask of 022, so the results don't depend on the runner's mask; the guard restores
    // the old one.
    const mode_t oldMask = ::umask(022);
    const auto restore = qScopeGuard([&] { ::umask(oldMask); });

    // The default connection string written back makes all three files at once.
    const QString path = root() + u"/config.xml"_s;
    QVERIFY(ConfigFixture::writeFile(path, ConfigFixture::configXml(QString())));
    // With no .bak to begin with, the load itself must create it.
    QFile::remove(path + u".bak"_s);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);

    LocalConfig local;
    local.appRoot = root();
    local.configPath = path;
    SchemaMap schema;
    CompanyInfo company;
    AppOptions options;
    // The empty connection string makes LoadConfig write the default back, creating .bak and .org
    // next to the file.
    QVERIFY(ConfigLoader(m_messenger, *m_log).LoadConfig(local, schema, company, options));

    QVERIFY(read(path) != read(path + u".bak"_s)); // it was written back
    QCOMPARE(mode(path), fileMode);
    QCOMPARE(mode(path + u".bak"_s), fileMode);
    QCOMPARE(mode(path + u".org"_s), fileMode);

    // A later save keeps them too, also over a backup that was readable by everyone.
    QCOMPARE(::chmod(QFile::encodeName(path + u".bak"_s).constData(), 0666), 0);
    // The added newline makes the bytes differ, so a real save happens and its backup takes the
    // file's mode, not the 0666 set just before.
    QVERIFY(SaveConfigBytes(read(path) + "\n", path).ok);
    QCOMPARE(mode(path), fileMode);
    QCOMPARE(mode(path + u".bak"_s), fileMode);
}

void TestSafeFileWriter::defaultConnectionOnFullDiskStaysInMemory()
{
    const QString path = root() + u"/config.xml"_s;
    QVERIFY(ConfigFixture::writeFile(path, ConfigFixture::configXml(QString())));
    const QByteArray before = read(path);

    LocalConfig local;
    local.appRoot = root();
    local.configPath = path;
    SchemaMap schema;
    CompanyInfo company;
    AppOptions options;
    // The second write fails with ENOSPC, so writing the default back fails while the load still
    // succeeds.
    const FailingDisk disk(2, 0, ENOSPC);
    QVERIFY(ConfigLoader(m_messenger, *m_log).LoadConfig(local, schema, company, options));

    // The default is kept in memory and is exactly what defaultConnectionString builds from the
    // root.
    QCOMPARE(schema.connectionString(), ConfigLoader::defaultConnectionString(root()));
    QCOMPARE(read(path), before);
    // The file keeps its old bytes and no .org is made; the failure is only logged, with the path
    // and the reason, and no message is shown.
    QVERIFY(!QFile::exists(path + u".org"_s));
    QVERIFY(m_messenger.shown.isEmpty());
    QVERIFY2(logText().contains(u"The default connection string could not be written: "_s + path + u": "_s
                 + qt_error_string(ENOSPC)),
        qPrintable(logText()));
}

QTEST_GUILESS_MAIN(TestSafeFileWriter)
#include "tst_safefilewriter.moc"
