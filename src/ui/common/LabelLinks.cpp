#include "LabelLinks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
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

namespace {

    constexpr char SecretEntries[] = "tessalySecretEntries";

    class NamedByLabel : public QAccessibleWidget {
    public:
        explicit NamedByLabel(QWidget* combo)
            : QAccessibleWidget(combo, QAccessible::ComboBox)
        {
        }
        QString text(QAccessible::Text text) const override
        {
            if (text == QAccessible::Value)
                return {};
            if (text == QAccessible::Name)
                return widget()->accessibleName();
            return QAccessibleWidget::text(text);
        }
    };

    QAccessibleInterface* secretComboFactory(const QString& className, QObject* object)
    {
        if (className == u"QComboBox" && object && object->property(SecretEntries).toBool())
            return new NamedByLabel(static_cast<QWidget*>(object));
        return nullptr;
    }

} // namespace

void keepEntriesOutOfItsName(QComboBox* combo)
{
    // Installed once, on the window thread, before the first such box is asked for its interface.
    static const bool installed = [] {
        QAccessible::installFactory(secretComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
    combo->setProperty(SecretEntries, true);
    // An interface made before (a name set while a screen reader listens) would still name the box by
    // its entry: it goes, and the next question makes this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(combo);
    if (made && !dynamic_cast<NamedByLabel*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace LabelLinks
