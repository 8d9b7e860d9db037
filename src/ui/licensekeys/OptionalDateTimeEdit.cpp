#include "OptionalDateTimeEdit.h"

#include "LicenseKeyRow.h"

#include "lists/ListDates.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The editor of a date: a click leaves the caret inside a section, where digits typed went into
// the section's own digits (a year became 0000 or 2000); the section under the caret is selected
// instead, so that what is typed replaces it. A date pasted in the locale's short form (or as
// YYYY-MM-DD) takes the place of the whole value.
class DateBox : public QDateTimeEdit {
public:
    explicit DateBox(QWidget* parent)
        : QDateTimeEdit(parent)
    {
        // The clicks land on the editor's line edit, not on the editor.
        lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The press has put the caret where the click was; the section there is selected.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
            && !lineEdit()->hasSelectedText())
            setSelectedSection(currentSection());
        return QDateTimeEdit::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Paste) && paste())
            return;
        QDateTimeEdit::keyPressEvent(event);
    }

private:
    bool paste()
    {
        const QString text = QGuiApplication::clipboard()->text().trimmed();
        if (text.isEmpty())
            return false;
        const QLocale locale;
        // As shown here, as the lists show it (four-digit years), in the locale's short forms, or ISO.
        const QStringList formats { displayFormat(),
            ListDates::dayFormat(locale) + u' ' + ListDates::timeFormat(locale), ListDates::dayFormat(locale),
            locale.dateTimeFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::ShortFormat),
            u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd"_s };
        for (const QString& format : formats) {
            QDateTime at = locale.toDateTime(text, format);
            if (!at.isValid())
                at = QLocale::c().toDateTime(text, format);
            if (!at.isValid())
                continue;
            // A two-digit year is of this century up to 69, as people write them.
            if (!format.contains(u"yyyy"_s) && at.date().year() < 1970)
                at = at.addYears(100);
            setDateTime(QDateTime(at.date(), at.time(), Qt::UTC));
            return true;
        }
        return false;
    }
};

} // namespace

OptionalDateTimeEdit::OptionalDateTimeEdit(
    const QString& accessibleName, const QDateTime& fallback, QWidget* parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new DateBox(this))
{
    setFallback(fallback);
    m_check->setAccessibleName(accessibleName + u" set"_s);
    m_check->setToolTip(u"Whether there is a date"_s);
    m_edit->setAccessibleName(accessibleName);
    m_edit->setDisplayFormat(LicenseKeyRow::editFormat());
    // Stored dates are wall times of no zone: shown and returned unchanged, whatever the local
    // daylight-saving rules would make of them.
    m_edit->setTimeSpec(Qt::UTC);
    m_edit->setCalendarPopup(true);
    m_edit->setEnabled(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    // A label's Alt letter gives focus only to a widget that takes it: the date when there is one,
    // else its box.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_check);

    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
        setFocusProxy(on ? static_cast<QWidget*>(m_edit) : m_check);
        if (on && !m_edit->dateTime().isValid())
            m_edit->setDateTime(m_fallback);
        emit changed();
    });
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_check->isChecked())
            emit changed();
    });
}

QDateTime OptionalDateTimeEdit::dateTime() const
{
    return m_check->isChecked() ? m_edit->dateTime() : QDateTime();
}

void OptionalDateTimeEdit::setFallback(const QDateTime& value)
{
    m_fallback = QDateTime(value.date(), value.time(), Qt::UTC);
}

void OptionalDateTimeEdit::setDateTime(const QDateTime& value)
{
    if (value.isValid())
        m_edit->setDateTime(QDateTime(value.date(), value.time(), Qt::UTC));
    else
        m_edit->setDateTime(m_fallback);
    m_check->setChecked(value.isValid());
    m_edit->setEnabled(value.isValid());
    setFocusProxy(value.isValid() ? static_cast<QWidget*>(m_edit) : m_check);
}
