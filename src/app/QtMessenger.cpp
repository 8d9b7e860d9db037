#include "QtMessenger.h"

#include "ui/common/DialogWidth.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QThread>

Messenger::Answer QtMessenger::show(const Message& message)
{
    // A message box belongs to the window thread. One asked for on another (a fault, checked in
    // every build) is logged and shown there while the asking thread waits, rather than crash.
    if (QThread::currentThread() != qApp->thread()) {
        qCritical("A message was sent from a thread other than the window's: %s", qPrintable(message.text));
        Answer answer = Answer::No;
        QMetaObject::invokeMethod(
            qApp, [&] { answer = show(message); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(message.title);
    box.setText(message.text);
    switch (message.icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::None:
        break;
    }
    const bool question = message.buttons == Buttons::YesNo;
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(message.defaultNo ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A message box sizes itself by its text alone; a long title would be cut off. Added last, as
    // setting the icon lays the box out afresh.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(DialogWidth::forTitle(message.title), 0, QSizePolicy::Minimum,
                          QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    const int answer = box.exec();
    if (!question)
        return Answer::Ok;
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
