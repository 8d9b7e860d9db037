/*
 * Shows one document chosen by Kind in a non-modal window: the guide as HTML loaded from its file,
 * whose local links are followed here with a Back button, the license and log as plain text. A
 * find bar searches forward or backward and wraps round once, and its label also carries link and
 * reload errors. Print previews a copy of the shown document, and one button hands the file to the
 * opener the caller gives. The constructor reads nothing; the text appears only after load is
 * called.
 */
#include "DocumentWindow.h"

#include "core/AppInfo.h"
#include "ui/common/ListPrint.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Log breaks out of the switch so the function still ends in a return for a value outside the
// enum; nameOf does the same.
QString titleOf(DocumentWindow::Kind kind)
{
    switch (kind) {
    case DocumentWindow::Kind::Guide:
        return u"Tessaly Guide"_s;
    case DocumentWindow::Kind::License:
        return u"License Agreement"_s;
    case DocumentWindow::Kind::Log:
        break;
    }
    return u"Log File"_s;
}

QString nameOf(DocumentWindow::Kind kind)
{
    switch (kind) {
    case DocumentWindow::Kind::Guide:
        return u"frmGuide"_s;
    case DocumentWindow::Kind::License:
        return u"frmLicenseAgreement"_s;
    case DocumentWindow::Kind::Log:
        break;
    }
    return u"frmLogFile"_s;
}

} // namespace

DocumentWindow::DocumentWindow(Kind kind, const QString& path, Opener openElsewhere, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_path(path)
    , m_openElsewhere(std::move(openElsewhere))
    , m_browser(new QTextBrowser(this))
    , m_find(new QLineEdit(this))
    , m_found(new QLabel(this))
{
    setObjectName(nameOf(kind));
    setWindowTitle(AppInfo::AppTitle + u" - "_s + titleOf(kind));
    setModal(false);
    setSizeGripEnabled(true);
    m_browser->setObjectName(u"txtDocument"_s);
    m_browser->setAccessibleName(titleOf(kind));
    m_browser->setReadOnly(true);
    // The guide's own links and its sections are followed here; web pages go to the desktop.
    m_browser->setOpenLinks(false);
    // Links resolve against the current source, so a relative link in the guide opens the file
    // beside it; a link to anything but a local file goes to m_openElsewhere, and a refusal is
    // reported in the find label.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const QUrl url = m_browser->source().resolved(link);
        if (url.isLocalFile())
            m_browser->setSource(url);
        else if (!m_openElsewhere(url))
            m_found->setText(u"No program of this desktop opens %1"_s.arg(url.toDisplayString()));
    });
    m_find->setObjectName(u"txtDocumentFind"_s);
    m_find->setAccessibleName(u"Find in "_s + titleOf(kind));
    m_find->setPlaceholderText(u"text to find"_s);
    m_find->setClearButtonEnabled(true);
    m_found->setObjectName(u"lblDocumentFound"_s);
    auto* findLabel = new QLabel(u"Fi&nd:"_s, this);
    findLabel->setBuddy(m_find);

    auto* row = new QHBoxLayout;
    // Only the guide gets Back, enabled whenever the browser reports a page to go back to.
    if (kind == Kind::Guide) {
        m_back = new QPushButton(u"&Back"_s, this);
        m_back->setObjectName(u"cmdDocumentBack"_s);
        m_back->setEnabled(false);
        connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
        row->addWidget(m_back);
    }
    row->addWidget(findLabel);
    row->addWidget(m_find, 1);
    row->addWidget(m_found);
    auto* next = new QPushButton(u"Find &Next"_s, this);
    next->setObjectName(u"cmdDocumentFindNext"_s);
    row->addWidget(next);

    auto* buttons = new QHBoxLayout;
    // Only the log can be reloaded; a failed reload keeps the shown text and puts the file's error
    // in the label.
    if (kind == Kind::Log) {
        auto* reload = new QPushButton(u"&Reload"_s, this);
        reload->setObjectName(u"cmdDocumentReload"_s);
        connect(reload, &QPushButton::clicked, this, [this] {
            QString error;
            if (!load(&error))
                m_found->setText(error);
        });
        buttons->addWidget(reload);
    }
    auto* print = new QPushButton(u"&Print..."_s, this);
    print->setObjectName(u"cmdDocumentPrint"_s);
    connect(print, &QPushButton::clicked, this, &DocumentWindow::print);
    buttons->addWidget(print);
    auto* elsewhere = new QPushButton(u"&Open in Another Program"_s, this);
    elsewhere->setObjectName(u"cmdDocumentOpenElsewhere"_s);
    // The button is on only when xdg-open is found on the path when the window is built;
    // desktopOpens is asked again for the tooltip.
    elsewhere->setEnabled(desktopOpens());
    elsewhere->setToolTip(desktopOpens()
            ? u"Opens the file with the desktop's program for it"_s
            : u"No program of this desktop is set up to open files (xdg-open)"_s);
    connect(elsewhere, &QPushButton::clicked, this, [this] {
        if (!m_openElsewhere(QUrl::fromLocalFile(m_path)))
            m_found->setText(u"No program of this desktop opens this file."_s);
    });
    buttons->addWidget(elsewhere);
    buttons->addStretch();
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdDocumentClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);

    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(); });
    // Editing the find text clears the last message.
    connect(m_find, &QLineEdit::textChanged, m_found, &QLabel::clear);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this, [this] { findNext(); });
    // FindPrevious runs the same search backwards.
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this,
        [this] { findNext(true); });
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, &DocumentWindow::print);
    resize(820, 640);
}

bool DocumentWindow::desktopOpens()
{
    return !QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty();
}

// Returns false with the file's error when it cannot be opened; the guide is opened only to test
// that, then closed and loaded by URL.
bool DocumentWindow::load(QString* error)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (m_kind == Kind::Guide) {
        file.close();
        // From the file, so that its links and pictures resolve beside it.
        m_browser->setSource(QUrl::fromLocalFile(m_path), QTextDocument::HtmlResource);
    } else {
        // The license and log are read whole as UTF-8.
        m_browser->setPlainText(QString::fromUtf8(file.readAll()));
        if (m_kind == Kind::Log)
            m_browser->moveCursor(QTextCursor::End); // the newest lines
    }
    return true;
}

void DocumentWindow::findNext(bool backwards)
{
    const QString text = m_find->text();
    // An empty find text does nothing and leaves the label as it was.
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags
        = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_browser->find(text, flags)) {
        m_found->clear();
        return;
    }
    // From the other end once, as find bars do.
    m_browser->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
    // A forward search for text found only above the cursor fails, the cursor moves to the start,
    // and the second try reports "From the top again"; a backward search starts over from the end
    // and shows the same words.
    m_found->setText(m_browser->find(text, flags) ? u"From the top again"_s : u"Not found"_s);
}

void DocumentWindow::print()
{
    // The preview gets a clone owned by the shared_ptr, not the browser's own document.
    auto document = std::shared_ptr<QTextDocument>(m_browser->document()->clone());
    ListPrint::preview(document, titleOf(m_kind), this, false);
}
