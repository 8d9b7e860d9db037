/*
 * Builds a vertical panel of five entries followed by a stretch and the Exit button. Each entry is
 * a two-page stack: a push button, and a sunken frame in the highlight colour with a bold centred
 * caption. highlight() flips every stack at once, so the chosen entry shows its frame in place of
 * its button and cannot be clicked again, while every other entry shows its button. Entries are
 * stored in m_items in the order of the Entry enum, so an Entry value indexes them directly.
 */
#include "NavigationPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NavigationPanel::NavigationPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"PicLhp"_s);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    // The order of these five calls must match the Entry enum (LicenseKeys 0 to Options 4),
    // because button() and highlight() use the enum value as the index into m_items.
    m_items << addItem(
        u"cmdMLicense"_s, u"License &Keys"_s, u"cmdMLicenseW"_s, u"lblLicenseW"_s, u"License Keys"_s)
            << addItem(u"cmdMOrder"_s, u"O&rders"_s, u"cmdMOrderW"_s, u"lblMOrderW"_s, u"Orders"_s)
            << addItem(u"cmdMLicFrame"_s, u"License  Fra&mes"_s, u"cmdMLicFrameW"_s, u"lblMLicFrameW"_s,
                   u"License Frames"_s)
            << addItem(u"cmdMDataConfiguration"_s, u"Data&base Configuration"_s, u"cmdMDataConfigurationW"_s,
                   u"lblcmdDataConfigW"_s, u"Database Configuration"_s)
            << addItem(u"cmdMOptions"_s, u"Options/ Se&ttings"_s, u"cmdMOptionsW"_s, u"lblMOptionsW"_s,
                   u"Options/ Settings"_s);
    for (const Item& item : m_items)
        layout->addWidget(item.stack);
    // The stretch takes the spare height, so Exit sits at the bottom, apart from the view entries.
    layout->addStretch();
    m_exit = new QPushButton(u"E&xit"_s, this);
    m_exit->setObjectName(u"cmdMExit"_s);
    layout->addWidget(m_exit);
}

NavigationPanel::Item NavigationPanel::addItem(const QString& buttonName, const QString& caption,
    const QString& highlightName, const QString& labelName, const QString& highlightCaption)
{
    // The button is added to the stack first, so it is the page shown until highlight() picks this
    // entry; the highlight frame becomes page 1.
    auto* stack = new QStackedWidget(this);
    auto* button = new QPushButton(caption, stack);
    button->setObjectName(buttonName);
    button->setMinimumHeight(48);
    auto* highlight = new QFrame(stack);
    highlight->setObjectName(highlightName);
    highlight->setFrameShape(QFrame::Panel);
    highlight->setFrameShadow(QFrame::Sunken);
    // Without auto-fill the frame would not paint its Highlight background role, and the label's
    // HighlightedText would land on the normal background.
    highlight->setAutoFillBackground(true);
    highlight->setBackgroundRole(QPalette::Highlight);
    auto* label = new QLabel(highlightCaption, highlight);
    label->setObjectName(labelName);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::HighlightedText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    auto* highlightLayout = new QVBoxLayout(highlight);
    highlightLayout->addWidget(label);
    stack->addWidget(button);
    stack->addWidget(highlight);
    return { stack, button, highlight };
}

QPushButton* NavigationPanel::button(Entry entry) const
{
    // Entry converts to the index into m_items, so Options gives the fifth button.
    return m_items.at(entry).button;
}

void NavigationPanel::highlight(Entry entry)
{
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items.at(i);
        // The cast gives the conditional a common type, since QFrame* and QPushButton* convert to
        // each other only through QWidget*.
        item.stack->setCurrentWidget(i == entry ? static_cast<QWidget*>(item.highlight) : item.button);
    }
}
