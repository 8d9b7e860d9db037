#pragma once

#include "core/Messenger.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QThread>
#include <utility>

// Records every message and answers questions from a queue, then from the standing answers a test
// gives the routine confirmations it expects (a save's "Are you sure...?"). A question neither
// answers is still answered Yes, so that the test goes on as before, but it counts as a problem, as
// do answers nobody asked for and a message sent from another thread than the window's: a test's
// cleanup calls VERIFY_MESSENGER, so that the test that caused one fails by its own name.
class ScriptedMessenger : public Messenger {
public:
    QList<Message> shown;
    QQueue<Answer> answers;
    // The start of a question's text -> the answer it always gets once the queue is empty.
    QHash<QString, Answer> standing;

    Answer show(const Message& message) override
    {
        // Checked in every build: a message box off the window thread would crash a real desk.
        if (QCoreApplication::instance()
            && QThread::currentThread() != QCoreApplication::instance()->thread())
            m_problems << QStringLiteral("a message from a thread other than the window's: ") + message.text;
        shown.append(message);
        if (message.buttons == Buttons::Ok)
            return Answer::Ok;
        if (!answers.isEmpty())
            return answers.dequeue();
        for (auto always = standing.constBegin(); always != standing.constEnd(); ++always) {
            if (message.text.startsWith(always.key()))
                return always.value();
        }
        m_problems << QStringLiteral("a question no answer was queued for: ") + message.text;
        return Answer::Yes;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Message& message : shown)
            result << message.text;
        return result;
    }
    const Message& last() const { return shown.constLast(); }
    void clear() { shown.clear(); }

    // What went against the script since the last call, answers left unused included; clears it
    // all, so that nothing spills into the next test.
    QString takeProblems()
    {
        QStringList problems = std::exchange(m_problems, {});
        if (!answers.isEmpty())
            problems << QString::number(answers.size())
                    + QStringLiteral(" queued answer(s) no question used");
        answers.clear();
        return problems.join(u'\n');
    }

private:
    QStringList m_problems;
};

// In a test's cleanup(): fails the test that just ran when its messages went against the script.
#define VERIFY_MESSENGER(messenger)                                                                          \
    do {                                                                                                     \
        const QString messengerProblems = (messenger).takeProblems();                                        \
        QVERIFY2(messengerProblems.isEmpty(), qPrintable(messengerProblems));                                \
    } while (false)
