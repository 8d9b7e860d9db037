/*
 * Builds the "List" group as a grid of three options, two date pickers and a name box. Editing a
 * date or typing a name selects the matching option. apply restores a saved choice and dates, and
 * listBy, describe, filter and the date getters read the current state back.
 */
#include "OrderDateListBy.h"

#include "data/DataAccess.h"
#include "ui/common/LabelLinks.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

OrderDateListBy::OrderDateListBy(const Names& names, QWidget* parent)
    : QGroupBox(u"List"_s, parent)
{
    setObjectName(names.group);
    // Every control takes its object name from Names, so one view's controls do not share names
    // with another's.
    const auto option = [this](const QString& name, const QString& caption) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(name);
        return button;
    };
    const auto picker = [this](const QString& name) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        return edit;
    };
    const auto label = [this](const QString& name, const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        LabelLinks::link(l, buddy);
        return l;
    };
    m_byDate = option(names.byDate, u"By Order Date"_s);
    m_start = picker(names.start);
    m_end = picker(names.end);
    m_byName = option(names.byName, u"Last Name"_s);
    m_lastName = new QLineEdit(this);
    m_lastName->setObjectName(names.lastName);
    auto* byNameCaption = new LabelLinks::OptionCaption(u"Last Name"_s, m_byName, m_lastName, this);
    m_lastName->setPlaceholderText(u"* matches any text"_s);
    m_all = option(names.all, u"All"_s);

    // The dates go under their option, so that the group stays narrow enough for a small screen.
    auto* grid = new QGridLayout(this);
    // Row 0 holds the date option across all four columns, and row 1 puts the From and To pickers
    // beneath it.
    grid->addWidget(m_byDate, 0, 0, 1, 4);
    grid->addWidget(label(names.from, u"From:"_s, m_start), 1, 0, Qt::AlignRight);
    grid->addWidget(m_start, 1, 1);
    grid->addWidget(label(names.to, u"To:"_s, m_end), 1, 2, Qt::AlignRight);
    grid->addWidget(m_end, 1, 3);
    grid->addLayout(LabelLinks::optionRow(m_byName, byNameCaption), 2, 0);
    grid->addWidget(m_lastName, 2, 1, 1, 3);
    grid->addWidget(m_all, 3, 0);

    // textEdited fires only for user typing, not for setText, so filling the box from code leaves
    // the option unchanged.
    connect(m_lastName, &QLineEdit::textEdited, this, [this] { m_byName->setChecked(true); });
    connect(m_start, &QDateEdit::dateChanged, this, [this] { m_byDate->setChecked(true); });
    connect(m_end, &QDateEdit::dateChanged, this, [this] { m_byDate->setChecked(true); });
}

bool OrderDateListBy::apply(const QString& listBy, const QDate& start, const QDate& end)
{
    {
        // The blockers stop dateChanged from selecting By Order Date while saved dates are put in.
        // They are released at the closing brace, before any option is chosen.
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        m_start->setDate(start);
        m_end->setDate(end);
    }
    // "Order date" selects the date option and returns false. "Last Name" selects the name option.
    // Any other text, empty included, selects All, and both of those return true.
    if (listBy == u"Order date") {
        m_byDate->setChecked(true);
        return false;
    }
    (listBy == u"Last Name" ? m_byName : m_all)->setChecked(true);
    return true;
}

QString OrderDateListBy::listBy() const
{
    // Gives back the same strings that apply reads, so a saved choice round-trips.
    return m_byDate->isChecked() ? u"Order date"_s : m_byName->isChecked() ? u"Last Name"_s : u"All"_s;
}

QString OrderDateListBy::describe() const
{
    if (m_byDate->isChecked())
        return QString(m_byDate->text()).remove(u'&') + u' ' + m_start->text() + u" to "_s + m_end->text();
    if (m_byName->isChecked())
        return QString(m_byName->text()).remove(u'&') + u' ' + m_lastName->text().trimmed();
    return QString(m_all->text()).remove(u'&');
}

QDate OrderDateListBy::startDate() const
{
    return m_start->date();
}

QDate OrderDateListBy::endDate() const
{
    return m_end->date();
}

OrderDateListBy::Filter OrderDateListBy::filter() const
{
    Filter filter;
    if (m_byDate->isChecked()) {
        // The days; the query takes them whole (DataAccess::appendDayRange), one rule for both lists.
        filter.from = QDateTime(m_start->date(), QTime(0, 0));
        filter.to = QDateTime(m_end->date(), QTime(0, 0));
    } else if (m_byName->isChecked()) {
        filter.lastNamePattern = likePattern(m_lastName->text());
    }
    return filter;
}

QList<QWidget*> OrderDateListBy::tabOrder() const
{
    // The controls in the order the view chains them for Tab.
    return { m_byDate, m_start, m_end, m_byName, m_lastName, m_all };
}
