#include "OptionalDateTimeEdit.h"

#include "LicenseKeyRow.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

OptionalDateTimeEdit::OptionalDateTimeEdit(const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateTimeEdit(this))
{
    setFallback(QDateTime::currentDateTime());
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
    setFocusProxy(m_check);

    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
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
}
