#pragma once

#include "core/Background.h"
#include "data/AppContext.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListFill.h"
#include "ui/common/FlatListView.h"
#include "ui/common/RecordListPanel.h"
#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <type_traits>

// What the tests that drive real windows share: finding controls by their object names and opening
// the main window.

// The control of that object name below root. A missing one fails the test by the control's name
// and is answered by a stand-in of no window, so that the steps after it act on nothing and the
// test ends at its next check; the tests after it run as usual. Stand-ins are left to the end of
// the process (a failed run only).
template <typename T> T* findControl(QObject* root, const QString& name)
{
    if (T* widget = root->findChild<T*>(name))
        return widget;
    QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(name)), __FILE__, __LINE__);
    if constexpr (std::is_base_of_v<T, QPushButton>)
        return new QPushButton; // for every kind of button, and for any widget
    else if constexpr (std::is_default_constructible_v<T>)
        return new T;
    else
        qFatal("no control %s", qPrintable(name)); // no stand-in can be made
}

// Runs the event loop until no list below root is filling: a search reads its list on a worker
// thread, and its rows arrive through the event loop.
inline void waitForLists(QObject* root)
{
    const auto filling = [root] {
        const QList<RecordListPanel*> panels = root->findChildren<RecordListPanel*>();
        return std::any_of(
            panels.begin(), panels.end(), [](RecordListPanel* panel) { return panel->isFilling(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!filling(), 60000);
}

// Waits until the reader of every list below root has returned, and delivers what it posted: after
// a stop, nothing more can arrive.
inline void settleReaders(QObject* root)
{
    for (ListFill* fill : root->findChildren<ListFill*>())
        fill->waitForWorker();
    // Readers stopped earlier, and the cancel requests sent to their statements, end too.
    QTRY_VERIFY_WITH_TIMEOUT(Background::running() == 0, 60000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Clicks the button and lets a list it started fill.
inline void clickControl(QObject* root, const QString& name)
{
    waitForLists(root); // a Search clicked while a list still fills would stop it
    QTest::mouseClick(findControl<QAbstractButton>(root, name), Qt::LeftButton);
    waitForLists(root);
}

// The main window, shown and exposed; links and files are "opened" nowhere.
inline std::unique_ptr<MainWindow> showMainWindow(AppContext& context)
{
    auto window = std::make_unique<MainWindow>(context);
    window->setUrlOpener([](const QUrl&) { return true; });
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not exposed");
    waitForLists(window.get()); // a view may search on its first showing
    return window;
}

// The rows of the list of that object name below root.
inline CheckableRowModel* listRows(QObject* root, const QString& listName)
{
    return static_cast<CheckableRowModel*>(findControl<FlatListView>(root, listName)->model());
}

// For the print preview shown as modal: prints it to that PDF file and closes it. False when
// modal is no preview.
inline bool printPreviewTo(QWidget* modal, const QString& pdf)
{
    auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
    if (!preview)
        return false;
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(pdf);
    preview->findChild<QPrintPreviewWidget*>()->print();
    preview->reject();
    return true;
}

// For the print preview shown as modal: prints it to a PDF file, closes it and returns the PDF's
// text (pdftotext, in reading order) with its white space simplified. Empty when modal is no preview.
inline QString printPreviewText(QWidget* modal)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    if (!printPreviewTo(modal, pdf))
        return {};
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), pdf, QStringLiteral("-") });
    if (!text.waitForFinished(30000) || text.exitCode() != 0)
        qFatal("pdftotext (poppler-utils) must run");
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}
