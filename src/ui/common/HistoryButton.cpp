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
        const QString key = record();
        if (opener() && !key.trimmed().isEmpty())
            opener()(table, key, parent);
    });
    return button;
}

} // namespace HistoryButton
