#include "HistoryButton.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

HistoryButton::Opener& opener()
{
    static HistoryButton::Opener instance;
    return instance;
}

} // namespace

namespace HistoryButton {

void setOpener(Opener value)
{
    opener() = std::move(value);
}

QPushButton* create(
    const QString& name, const QString& table, std::function<QString()> record, QWidget* parent)
{
    auto* button = new QPushButton(u"&History..."_s, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setVisible(bool(opener()));
    QObject::connect(button, &QPushButton::clicked, parent, [table, record = std::move(record), parent] {
        // A record not saved yet has no history; the opener says so rather than show nothing.
        if (opener())
            opener()(table, record(), parent);
    });
    return button;
}

} // namespace HistoryButton
