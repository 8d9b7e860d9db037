#include "TextInputGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const char* const GuardedProperty = "tessalyNulGuarded";
// Far beyond what any column keeps, so that a paste is never cut in the box.
constexpr int LongestText = 1 << 20;
constexpr int DefaultLineLength = 32767; // what QLineEdit takes unless told

// Removes NUL from the whole text of a plain or rich text edit, keeping the cursor where it was.
template <typename Edit> void stripDocument(Edit* edit)
{
    QTextDocument* document = edit->document();
    QTextCursor found = document->find(QString(QChar(0)));
    while (!found.isNull()) {
        found.removeSelectedText();
        found = document->find(QString(QChar(0)), found);
    }
}

} // namespace

TextInputGuard::TextInputGuard(QObject* parent)
    : QObject(parent)
{
}

void TextInputGuard::install(QApplication& application)
{
    application.installEventFilter(new TextInputGuard(&application));
}

bool TextInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        guard(watched);
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        // A key that types NUL (Ctrl+@ on many layouts) does nothing in a text box.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().contains(QChar(0))
            && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QTextEdit*>(watched)
                || qobject_cast<QPlainTextEdit*>(watched)))
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TextInputGuard::guard(QObject* widget)
{
    if (widget->property(GuardedProperty).toBool())
        return;
    // Pasted or dropped text arrives as an edit of the user's; the NUL goes before anyone reads it.
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        widget->setProperty(GuardedProperty, true);
        // A box cuts what is pasted past its length without a word; the program refuses a text too
        // long for its column when it saves instead. Boxes with a length of their own keep it.
        if (line->maxLength() == DefaultLineLength)
            line->setMaxLength(LongestText);
        connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
            if (!text.contains(QChar(0)))
                return;
            const int cursor = line->cursorPosition();
            const int before = int(text.left(cursor).count(QChar(0)));
            line->setText(QString(text).remove(QChar(0)));
            line->setCursorPosition(cursor - before);
        });
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        widget->setProperty(GuardedProperty, true);
        connect(rich, &QTextEdit::textChanged, rich, [rich] {
            if (rich->document()->find(QString(QChar(0))).isNull())
                return;
            stripDocument(rich);
        });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        widget->setProperty(GuardedProperty, true);
        connect(plain, &QPlainTextEdit::textChanged, plain, [plain] {
            if (plain->document()->find(QString(QChar(0))).isNull())
                return;
            stripDocument(plain);
        });
    }
}
