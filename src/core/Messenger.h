#pragma once

#include <QString>

// The one way the program tells or asks the user something. The application wires it to
// QMessageBox; tests use a scripted fake that records every message and answers from a queue.
class Messenger {
public:
    enum class Icon { Information, Critical, Question, Warning, None };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    struct Message {
        QString title;
        QString text;
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        // For Yes and No: No is the default button, so that Enter does not delete anything.
        bool defaultNo = false;
    };

    virtual ~Messenger() = default;
    virtual Answer show(const Message& message) = 0;

    // Shorthands for the shapes every window uses; the title is the caller's.
    void inform(const QString& title, const QString& text)
    {
        show({ title, text, Icon::Information, Buttons::Ok });
    }
    void critical(const QString& title, const QString& text)
    {
        show({ title, text, Icon::Critical, Buttons::Ok });
    }
    void warn(const QString& title, const QString& text)
    {
        show({ title, text, Icon::Warning, Buttons::Ok });
    }
    bool askYesNo(const QString& title, const QString& text, Icon icon = Icon::Question)
    {
        return show({ title, text, icon, Buttons::YesNo }) == Answer::Yes;
    }
    // A question whose Yes deletes something: No is the default answer.
    bool askYesNoDefaultNo(const QString& title, const QString& text, Icon icon = Icon::Question)
    {
        return show({ title, text, icon, Buttons::YesNo, true }) == Answer::Yes;
    }
};
