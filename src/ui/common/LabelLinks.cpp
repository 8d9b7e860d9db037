#include "LabelLinks.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace LabelLinks {

namespace {

    QString plainCaption(const QString& caption)
    {
        QString plain = caption;
        plain.remove(u'&');
        plain = plain.trimmed();
        if (plain.endsWith(u':'))
            plain.chop(1);
        return plain.trimmed();
    }

} // namespace

void link(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(plainCaption(label->text()));
}

OptionCaption::OptionCaption(const QString& caption, QAbstractButton* option, QWidget* box, QWidget* parent)
    : QLabel(caption, parent)
    , m_option(option)
{
    option->setText(QString());
    option->setAccessibleName(plainCaption(caption));
    link(this, box);
}

void OptionCaption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_option->isEnabled()) {
        m_option->click();
        m_option->setFocus(Qt::MouseFocusReason);
        return;
    }
    QLabel::mousePressEvent(event);
}

QHBoxLayout* optionRow(QAbstractButton* option, QLabel* caption)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // As far from the button as a button's own text would be.
    row->setSpacing(option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option));
    row->addWidget(option);
    row->addWidget(caption);
    // The button keeps its size and the caption (its text on the left) takes what is left of the
    // cell; neither claims more, so that the box beside them takes the rest of the row.
    option->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

} // namespace LabelLinks
