#include "HistoryButton.h"

#include "WindowProvided.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The openers windows hand down. A function-local static, so that it is made on first use.
WindowProvided<HistoryButton::Opener>& openers()
{
    static WindowProvided<HistoryButton::Opener> byWindow;
    return byWindow;
}

} // namespace

namespace HistoryButton {

void provide(QWidget* owner, Opener opener)
{
    openers().provide(owner, std::move(opener));
}

QPushButton* create(
    const QString& name, const QString& table, std::function<QString()> record, QWidget* parent)
{
    auto* button = new QPushButton(u"&History..."_s, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setVisible(bool(openers().find(parent)));
    QObject::connect(button, &QPushButton::clicked, parent, [table, record = std::move(record), parent] {
        // A record not saved yet has no history; the opener says so rather than show nothing.
        if (const HistoryButton::Opener opener = openers().find(parent))
            opener(table, record(), parent);
    });
    return button;
}

} // namespace HistoryButton
