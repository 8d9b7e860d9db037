#pragma once

#include "ProcessLocale.h"
#include "ScriptedMessenger.h"
#include "TestDatabase.h"
#include "core/Clock.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DataSource.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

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

// Runs an action on the next modal dialog once it is showing; the dialog must be closed by the
// action. Used for dialogs opened with exec().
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
        action(modal);
    });
    timer->start();
}
