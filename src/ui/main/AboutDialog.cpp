/*
 * Shows the program's name and version above the information passed in, as read-only, unwrapped,
 * fixed-width text, with one button that copies that text to the clipboard and one that closes the
 * dialog.
 */
#include "AboutDialog.h"

#include "core/AppInfo.h"
#include "ui/common/NamedButton.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AboutDialog::AboutDialog(const QString& information, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"About Tessaly Desktop"_s);

    auto* icon = new QLabel(this);
    // A widget's window icon falls back to its parent's or the application's, here drawn at 64 by
    // 64.
    icon->setPixmap(windowIcon().pixmap(64, 64));
    auto* title
        = new QLabel(u"<b>Tessaly Desktop</b><br>Version "_s + AppInfo::Version.toHtmlEscaped(), this);
    title->setObjectName(u"lblAboutTitle"_s);
    auto* heading = new QHBoxLayout;
    heading->addWidget(icon);
    heading->addWidget(title, 1);

    m_text = new QPlainTextEdit(information, this);
    m_text->setObjectName(u"txtAboutInfo"_s);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(m_text->font());
    // The minimum size fits 90 x-widths by 14 lines of that font, so unwrapped lines stay
    // readable.
    m_text->setMinimumSize(metrics.horizontalAdvance(u'x') * 90, metrics.lineSpacing() * 14);

    QPushButton* copy = namedButton(u"cmdAboutCopy"_s, u"Copy to Clipboard"_s, this, false);
    QPushButton* ok = namedButton(u"cmdAboutOK"_s, u"OK"_s, this);
    ok->setDefault(true);
    connect(copy, &QPushButton::clicked, this,
        [this] { QGuiApplication::clipboard()->setText(m_text->toPlainText()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    ok->setFocus();
}
