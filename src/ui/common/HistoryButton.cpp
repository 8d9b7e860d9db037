#include "HistoryButton.h"

#include <QHash>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The openers windows hand down, by window; each goes when its window is destroyed. Window thread
// only, like the widgets.
QHash<const QObject*, HistoryButton::Opener>& openers()
{
    static QHash<const QObject*, HistoryButton::Opener> byWindow;
    return byWindow;
}

// The opener of the nearest window among widget and its parents that provides one; null if none.
HistoryButton::Opener openerFor(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const auto found = openers().constFind(widget);
        if (found != openers().constEnd())
            return *found;
    }
    return {};
}

} // namespace

namespace HistoryButton {

void provide(QWidget* owner, Opener opener)
{
    if (!opener) {
        openers().remove(owner);
        return;
    }
    if (!openers().contains(owner))
        QObject::connect(owner, &QObject::destroyed, [owner] { openers().remove(owner); });
    openers().insert(owner, std::move(opener));
}

QPushButton* create(
    const QString& name, const QString& table, std::function<QString()> record, QWidget* parent)
{
    auto* button = new QPushButton(u"&History..."_s, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setVisible(bool(openerFor(parent)));
    QObject::connect(button, &QPushButton::clicked, parent, [table, record = std::move(record), parent] {
        // A record not saved yet has no history; the opener says so rather than show nothing.
        if (const HistoryButton::Opener opener = openerFor(parent))
            opener(table, record(), parent);
    });
    return button;
}

} // namespace HistoryButton
