#include "app/SingleInstance.h"

#include <QFile>
#include <QHostInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStartShowsTheFirst();
    void staleLockIsTakenOver();
    void unwritableFolderDoesNotStopTheProgram();
};

void TestSingleInstance::secondStartShowsTheFirst()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(u"config/tessaly-desktop.lock"_s);
    SingleInstance first(lock);
    QVERIFY(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(lock);
    QVERIFY(!second.claim());
    QVERIFY(shown.wait(5000));

    // Another set of files is another program.
    SingleInstance elsewhere(dir.filePath(u"other/tessaly-desktop.lock"_s));
    QVERIFY(elsewhere.claim());
}

void TestSingleInstance::staleLockIsTakenOver()
{
    // The lock of a killed process: its process id names no running process on this host.
    QTemporaryDir dir;
    const QString lock = dir.filePath(u"tessaly-desktop.lock"_s);
    QFile file(lock);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("2147483600\ntessaly-desktop\n" + QHostInfo::localHostName().toUtf8() + "\n");
    file.close();

    SingleInstance instance(lock);
    QVERIFY(instance.claim());
    SingleInstance second(lock);
    QVERIFY(!second.claim());
}

void TestSingleInstance::unwritableFolderDoesNotStopTheProgram()
{
    // A lock that cannot be made at all (here its folder is a file, which stops root too).
    QTemporaryDir dir;
    QFile file(dir.filePath(u"file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SingleInstance instance(dir.filePath(u"file/tessaly-desktop.lock"_s));
    QVERIFY(instance.claim());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
