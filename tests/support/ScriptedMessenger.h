#pragma once

#include "core/Messenger.h"

#include <QList>
#include <QQueue>

// Records every message and answers questions from a queue (Yes when the queue is empty).
class ScriptedMessenger : public Messenger {
public:
    QList<Message> shown;
    QQueue<Answer> answers;

    Answer show(const Message& message) override
    {
        shown.append(message);
        if (message.buttons == Buttons::Ok)
            return Answer::Ok;
        return answers.isEmpty() ? Answer::Yes : answers.dequeue();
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
};
