#include "RecordListPanel.h"

#include "app/AppContext.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "data/ResultSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RecordListPanel::RecordListPanel(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) { }

QLabel* RecordListPanel::title(const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    label->setStyleSheet(u"background-color: palette(highlight); color: palette(highlighted-text); padding: 4px;"_s);
    return label;
}

QTreeView* RecordListPanel::createList(const QString& name, const QString& accessibleName, const QStringList& headers)
{
    m_model = new CheckableRowModel(headers, this);
    m_list = new QTreeView(this);
    m_list->setObjectName(name);
    m_list->setAccessibleName(accessibleName);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true); // long lists lay out in constant time
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setModel(m_model);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultSectionSize(120);
    m_list->header()->setResizeContentsPrecision(200);
    return m_list;
}

QCheckBox* RecordListPanel::createSelectAll(const QString& name)
{
    auto* box = new QCheckBox(u"Select/Deselect all"_s, this);
    box->setObjectName(name);
    connect(box, &QCheckBox::clicked, this, [this](bool checked) { m_model->setAllChecked(checked); });
    return box;
}

QPushButton* RecordListPanel::createClearAll(const QString& name)
{
    QPushButton* clear = button(name, u"Clear All"_s);
    connect(clear, &QPushButton::clicked, this, [this] { m_model->clear(); });
    return clear;
}

QPushButton* RecordListPanel::button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    return b;
}

QComboBox* RecordListPanel::combo(const QString& name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    return box;
}

QLineEdit* RecordListPanel::lineEdit(const QString& name)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    return box;
}

QRadioButton* RecordListPanel::option(const QString& name, const QString& caption)
{
    auto* button = new QRadioButton(caption, this);
    button->setObjectName(name);
    return button;
}

QLabel* RecordListPanel::label(const QString& name, const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

void RecordListPanel::arrange(QLabel* heading, QLayout* filters, const QList<QWidget*>& searchRow,
    const QList<QWidget*>& commands)
{
    const auto row = [](const QList<QWidget*>& widgets) {
        auto* layout = new QHBoxLayout;
        for (QWidget* widget : widgets)
            layout->addWidget(widget);
        layout->addStretch();
        return layout;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(filters);
    layout->addLayout(row(searchRow));
    layout->addWidget(m_list, 1);
    layout->addLayout(row(commands));
}

void RecordListPanel::setTabChain(const QList<QWidget*>& widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        setTabOrder(widgets.at(i - 1), widgets.at(i));
}

void RecordListPanel::setStatus(const QString& text)
{
    if (m_statusLine)
        m_statusLine(text);
}

void RecordListPanel::showRows(CheckableRowModel::Rows rows, const QString& emptyMessage)
{
    m_model->clear();
    setStatus(QString());
    if (rows.empty()) {
        setStatus(emptyMessage);
        return;
    }
    m_model->setRows(std::move(rows));
    // Columns fit their texts; the header samples a bounded number of rows, so long lists stay fast.
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    // Where adding row by row, each scrolled into view, would leave the list.
    m_list->scrollTo(m_model->index(m_model->rowCount() - 1, 0));
}

void RecordListPanel::showRows(CheckableRowModel::Rows rows, const QString& emptyMessage, const ResultSet& result)
{
    const DbError& error = result.error();
    const bool failed = !result.isOpen() || error.number != 0 || !error.description.isEmpty();
    if (failed && result.isOpen()) {
        // Opening is reported by the read query itself; a failure at a later row only here.
        const QString text
            = u"Fatal Error: Cannot continue\n"_s + QString::number(error.number) + u": "_s + error.description;
        m_context.messenger.critical(AppInfo::AppTitle, text);
        m_context.log.LogEntry(text);
    }
    showRows(std::move(rows), failed ? QString() : emptyMessage);
}

void RecordListPanel::searchUnlessLoading()
{
    if (!m_loading)
        Search();
}

void RecordListPanel::sortChosen(int position, qint16& remembered)
{
    if (m_loading || m_model->rowCount() == 0 || position == remembered)
        return;
    remembered = qint16(position);
    Search();
}
