#pragma once

#include "ProcessLocale.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

// The process-wide state of the program on a fresh copy of the sample database, with a scripted
// messenger, for tests that drive the real windows.
class TestApp {
public:
    TestDatabase database;
    ScriptedMessenger messenger;
    FixedClock clock { QDateTime(QDate::currentDate(), QTime(10, 0)) };
    std::unique_ptr<AppContext> context;

    bool start(QString* error)
    {
        // Every test runs in the locale its environment names, never in "C" by accident.
        *error = environmentLocaleProblem();
        if (!error->isEmpty())
            return false;
        context.reset();
        if (!database.reload(error))
            return false;
        messenger.clear();
        // An answer a test queued and nothing asked for must not answer the next test's question.
        messenger.answers.clear();
        context = std::make_unique<AppContext>(database.folder(), messenger, clock);
        QDir(database.folder()).mkpath(QStringLiteral("logs"));
        QFile::remove(context->preferences.path());
        context->preferences.CreateKey(QStringLiteral("Software/Velmont/Tessaly/Tessaly Desktop"));
        context->schema = TestDatabase::schema();
        context->schema.setConnectionString(database.connectionString());
        context->dataSource = std::make_unique<DataSource>(messenger, database.folder());
        if (!context->dataSource->Init(database.connectionString())) {
            *error = messenger.texts().join(QLatin1Char('\n'));
            return false;
        }
        context->startData();
        return true;
    }
};

// The timers of the whenModal() calls whose dialog has not shown yet.
inline QList<QPointer<QTimer>>& pendingModalWaits()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}

// Runs an action on the next modal dialog once it is showing; the dialog must be closed by the
// action. Used for dialogs opened with exec(). A wait whose dialog never showed ends with its
// test (VERIFY_TEST_END), so that it cannot act on the next test's dialog.
// With a name, waits for the modal dialog of that object name (one opened over another modal one).
inline void whenModal(std::function<void(QWidget*)> action, const QString& name = QString())
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || (!name.isEmpty() && modal->objectName() != name))
            return;
        timer->stop();
        timer->deleteLater();
        pendingModalWaits().removeAll(timer);
        action(modal);
    });
    pendingModalWaits().append(timer);
    timer->start();
}

// Ends the waits of whenModal() that no dialog answered; how many there were.
inline int endModalWaits()
{
    int pending = 0;
    for (const QPointer<QTimer>& timer : std::exchange(pendingModalWaits(), {})) {
        if (timer) {
            ++pending;
            delete timer.data();
        }
    }
    return pending;
}

// In a window test's cleanup(): fails the test that just ran when a dialog it waited for never
// showed or its messages went against the script, and leaves neither to the next test.
#define VERIFY_TEST_END(messenger)                                                                           \
    do {                                                                                                     \
        const int modalWaits = endModalWaits();                                                              \
        VERIFY_MESSENGER(messenger);                                                                         \
        QVERIFY2(modalWaits == 0, "a dialog the test waited for never showed");                              \
    } while (false)
