#include "HistoryView.h"

#include "core/Clock.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ReadQueries.h"
#include "lists/ListRows.h"
#include "ui/common/FlatListView.h"
#include "ui/common/LabelLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

HistoryView::HistoryView(AppContext& context, const HistoryFilter& record, QWidget* parent)
    : RecordListPanel(context, parent)
    , m_record(record)
{
    setObjectName(u"picHistory"_s);
    const bool wholeHistory = m_record.record.isEmpty();
    QLabel* heading = title(u"lblHistoryTop"_s,
        wholeHistory ? u" History of Changes"_s
                     : u" History of %1 %2"_s.arg(m_record.table, m_record.record));
    m_search = button(u"cmdHistoryReload"_s, u"&Search"_s);
    createList(u"lvHistory"_s, u"History of changes"_s, ListColumns::history());
    QPushButton* exportButton = button(u"cmdHistoryExport"_s, u"Export List..."_s);
    QPushButton* printButton = button(u"cmdHistoryPrint"_s, u"Print List..."_s);

    auto* filters = new QGridLayout;
    QLineEdit* find = createFind(u"txtHistoryFind"_s, u"text in a record, field or value"_s);
    if (wholeHistory) {
        m_user = combo(u"cmbHistoryUser"_s);
        m_user->setEditable(true);
        m_user->setInsertPolicy(QComboBox::NoInsert);
        // The user box takes names typed in; its Enter searches, as in the other filter boxes.
        connect(m_user->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_search->click(); });
        m_kind = combo(u"cmbHistoryKind"_s);
        m_kind->addItem(u" All"_s);
        for (ChangeKind kind : ChangeHistory::recordedKinds())
            m_kind->addItem(ChangeHistory::kindText(kind));
        m_table = combo(u"cmbHistoryTable"_s);
        m_table->addItem(u" All"_s);
        m_table->addItems({ ChangeHistory::LicenseKeyTable, ChangeHistory::OrderTable,
            ChangeHistory::LicenseFrameTable, ChangeHistory::ParameterSetTable, ChangeHistory::PasswordTable,
            ChangeHistory::ProductTable, ChangeHistory::UserTable, ChangeHistory::HistoryTable });
        // Each date's box turns it on; its caption names the date.
        const auto dateBox
            = [this](const QString& name, const QString& caption, QCheckBox** on, QLabel** label) {
                  *on = new QCheckBox(this);
                  (*on)->setObjectName(u"chk"_s + name);
                  auto* edit = new QDateEdit(m_context.clock.today(), this);
                  edit->setObjectName(u"dtp"_s + name);
                  edit->setCalendarPopup(true);
                  edit->setEnabled(false);
                  *label = new LabelLinks::OptionCaption(caption, *on, edit, this);
                  (*label)->setObjectName(u"lbl"_s + name);
                  connect(*on, &QCheckBox::toggled, edit, &QWidget::setEnabled);
                  return edit;
              };
        QLabel* fromCaption = nullptr;
        QLabel* toCaption = nullptr;
        m_from = dateBox(u"HistoryFrom"_s, u"From:"_s, &m_fromOn, &fromCaption);
        m_to = dateBox(u"HistoryTo"_s, u"To:"_s, &m_toOn, &toCaption);
        filters->addWidget(label(u"lblHistoryUser"_s, u"&User:"_s, m_user), 0, 0);
        filters->addWidget(m_user, 0, 1);
        filters->addWidget(label(u"lblHistoryKind"_s, u"&Change:"_s, m_kind), 1, 0);
        filters->addWidget(m_kind, 1, 1);
        filters->addWidget(label(u"lblHistoryTable"_s, u"&Table:"_s, m_table), 2, 0);
        filters->addWidget(m_table, 2, 1);
        filters->addLayout(LabelLinks::optionRow(m_fromOn, fromCaption), 0, 2);
        filters->addWidget(m_from, 0, 3);
        filters->addLayout(LabelLinks::optionRow(m_toOn, toCaption), 1, 2);
        filters->addWidget(m_to, 1, 3);
        filters->setColumnStretch(4, 1);
        setTabChain({ m_user, m_kind, m_table, m_fromOn, m_from, m_toOn, m_to, find, m_search, list(),
            exportButton, printButton });
    }
    arrange(heading, filters, { findLabel(), find, m_search }, { exportButton, printButton });
    setSearchButton(m_search);
    connect(m_search, &QPushButton::clicked, this, &HistoryView::searchClicked);
    connect(exportButton, &QPushButton::clicked, this, &HistoryView::exportList);
    connect(printButton, &QPushButton::clicked, this, &HistoryView::printList);
}

QWidget* HistoryView::firstControl() const
{
    return m_user ? static_cast<QWidget*>(m_user) : list();
}

void HistoryView::fillFilterLists()
{
    if (!m_user || !m_context.data)
        return;
    // The program's users, from their own short table: the history itself may hold millions of
    // entries, too many to look through on the window's thread. A name no longer among them (a
    // deleted user) can be typed.
    m_user->clear();
    m_user->addItem(u" All"_s);
    ResultSet users = ReadQueries(*m_context.data).GetUsers();
    const QString name = m_context.schema.column(u'l', u"username"_s);
    QStringList names;
    while (users.next())
        names << users.text(name).trimmed();
    names.sort(Qt::CaseInsensitive);
    m_user->addItems(names);
}

HistoryFilter HistoryView::filter() const
{
    HistoryFilter filter = m_record;
    filter.text = findText();
    filter.hidePasswords = m_context.restricted;
    if (m_user) {
        if (m_user->currentIndex() != 0 && !m_user->currentText().trimmed().isEmpty())
            filter.user = m_user->currentText().trimmed();
        if (m_kind->currentIndex() > 0)
            filter.kind = m_kind->currentText();
        if (m_table->currentIndex() > 0)
            filter.table = m_table->currentText();
        if (m_fromOn->isChecked())
            filter.from = m_from->date();
        if (m_toOn->isChecked())
            filter.to = m_to->date();
    }
    return filter;
}

// A table that is not there holds no history yet: an empty list, without a failure. The list is read
// without asking the catalog first, so that a server that does not answer shows as a wait the user
// can stop, never as a missing history.
QString HistoryView::nothingToListFor(const DbError& error) const
{
    static const QStringList missingTable { u"42P01"_s, u"42S02"_s };
    const bool missing = missingTable.contains(error.sqlState) || error.number == 1146
        || error.description.contains(u"no such table"_s, Qt::CaseInsensitive);
    return missing ? u"No history of changes has been kept in this database."_s : QString();
}

void HistoryView::Search()
{
    if (!m_context.data)
        return;
    // The values are of any length: a search is bounded as one of a column of unknown size.
    if (!searchTextsFit({ { u"The text in Find"_s, findText(), DataAccess::MaxSearchText, findBox() } }))
        return;
    const bool hidePasswords = m_context.restricted;
    fillList(
        m_context.history->listCommand(filter()),
        [hidePasswords](const ResultSet& rows) {
            auto builder = std::make_shared<ListRows::HistoryRows>(rows, hidePasswords);
            return
                [builder](CheckableRowModel::Rows& batch) { batch.add(builder->packed(), builder->key()); };
        },
        u"change"_s, u"No matching change could be found..."_s);
}
