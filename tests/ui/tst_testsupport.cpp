#include "ScriptedMessenger.h"
#include "TestApp.h"
#include "WindowTest.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <thread>

using namespace Qt::StringLiterals;

// Tests that break the script on purpose; run by TestSupport, never on their own. Each must fail
// by its own name, and none may spill into the next.
class PlantedFaults : public QObject {
    Q_OBJECT

public:
    ScriptedMessenger messenger;

private slots:
    void cleanup() { VERIFY_TEST_END(messenger); }

    void questionUnanswered() { messenger.askYesNo(u"Title"_s, u"Delete everything?"_s); }
    void answerUnused() { messenger.answers << Messenger::Answer::No; }
    void messageFromAWorker()
    {
        std::thread([this] { messenger.inform(u"Title"_s, u"From a worker."_s); }).join();
    }
    void dialogNeverShown()
    {
        whenModal([](QWidget* dialog) {
            dialog->setProperty("touched", true);
            dialog->close();
        });
    }
    void controlMissing()
    {
        QDialog dialog;
        findControl<QAbstractButton>(&dialog, u"cmdNoSuchButton"_s)->click();
        QVERIFY(dialog.isVisible()); // the test ends here, having failed by the control's name
    }
    // Shows a dialog of its own: the wait of the test before must not act on it.
    void nextTestIsUnaffected()
    {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTRY_VERIFY(dialog.isVisible());
            dialog.accept();
        });
        dialog.exec();
        QVERIFY(!dialog.property("touched").isValid());
    }
    void standingAnswerServes()
    {
        messenger.standing.insert(u"Save the changes"_s, Messenger::Answer::No);
        QVERIFY(!messenger.askYesNo(u"Title"_s, u"Save the changes made to the License Key?"_s));
        QVERIFY(!messenger.askYesNo(u"Title"_s, u"Save the changes made to the License Key?"_s));
        messenger.standing.clear();
    }
};

class TestSupport : public QObject {
    Q_OBJECT

private slots:
    void plantedFaultsFailByTheirOwnName();
};

void TestSupport::plantedFaultsFailByTheirOwnName()
{
    // A test run of its own: the faults are planted in another run of this program.
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), { u"--planted"_s });
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 5); // the five faults, and nothing else
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    const auto failed = [&text](const QString& function, const QString& why) {
        const qsizetype at = text.indexOf(u"FAIL!  : PlantedFaults::"_s + function + u"()"_s);
        const qsizetype found = at < 0 ? -1 : text.indexOf(why, at);
        return found >= 0 && found < text.indexOf(u"Loc:"_s, at);
    };
    QVERIFY2(failed(u"questionUnanswered"_s, u"a question no answer was queued for: Delete everything?"_s),
        qPrintable(text));
    QVERIFY2(failed(u"answerUnused"_s, u"1 queued answer(s) no question used"_s), qPrintable(text));
    QVERIFY2(failed(u"messageFromAWorker"_s, u"thread other than the window's"_s), qPrintable(text));
    QVERIFY2(failed(u"dialogNeverShown"_s, u"never showed"_s), qPrintable(text));
    QVERIFY2(failed(u"controlMissing"_s, u"no control cmdNoSuchButton"_s), qPrintable(text));
    QVERIFY2(text.contains(u"PASS   : PlantedFaults::nextTestIsUnaffected()"_s), qPrintable(text));
    QVERIFY2(text.contains(u"PASS   : PlantedFaults::standingAnswerServes()"_s), qPrintable(text));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--planted") == 0) {
        PlantedFaults planted;
        return QTest::qExec(&planted, 1, argv);
    }
    TestSupport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testsupport.moc"
