/*
 * A dialog around a HistoryView, with a status label that the view writes to through a callback.
 * An empty record in the filter shows the whole history with its filter lists; otherwise it shows
 * one record's entries, searched at once. showRecord builds such a filter from a table and record
 * and shows the dialog modally.
 */
#include "HistoryDialog.h"

#include "HistoryView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HistoryDialog::HistoryDialog(AppContext& context, const HistoryFilter& record, QWidget* parent)
    : QDialog(parent)
{
    // The record alone decides the object name, the title, and whether the search runs in the
    // constructor.
    const bool wholeHistory = record.record.isEmpty();
    setObjectName(wholeHistory ? u"frmHistory"_s : u"frmRecordHistory"_s);
    setWindowTitle(
        wholeHistory ? u"History of Changes"_s : u"History of %1 %2"_s.arg(record.table, record.record));
    m_view = new HistoryView(context, record, this);
    m_status = new QLabel(this);
    m_status->setObjectName(u"lblHistoryStatus"_s);
    m_view->setStatusLine([this](const QString& text) { m_status->setText(text); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(u"cmdHistoryClose"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(1000, 600);
    // The filter lists are filled before the first search; only a single record is searched
    // straight away.
    m_view->fillFilterLists();
    if (!wholeHistory)
        m_view->Search();
}

QString HistoryDialog::statusText() const
{
    return m_status->text();
}

void HistoryDialog::showRecord(
    AppContext& context, const QString& table, const QString& record, QWidget* parent)
{
    HistoryFilter filter;
    filter.table = table;
    // The record is trimmed, so a record made only of spaces becomes empty and opens the whole
    // history instead of one record's.
    filter.record = record.trimmed();
    HistoryDialog dialog(context, filter, parent);
    // exec blocks until the dialog closes, and the dialog is destroyed on return.
    dialog.exec();
}
