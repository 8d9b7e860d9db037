#include "StatusChangeDialog.h"

#include "StatusUndo.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/Records.h"
#include "data/ResultSet.h"
#include "lists/CheckableRowModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StatusChangeDialog::StatusChangeDialog(AppContext& context, StatusKind kind, Texts texts,
    CheckableRowModel* rows, StatusUndo* undo, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_texts(std::move(texts))
    , m_rows(rows)
    , m_undo(undo)
{
    setObjectName(m_texts.formName);
    setWindowTitle(m_texts.caption);
    setModal(true);

    auto* prompt = new QLabel(m_texts.prompt, this);
    prompt->setObjectName(m_texts.promptName);
    m_statuses = new QComboBox(this);
    m_statuses->setObjectName(m_texts.listName);
    m_statuses->setAccessibleName(m_texts.prompt);
    m_statuses->setMinimumContentsLength(24);
    prompt->setBuddy(m_statuses);
    auto* ok = new QPushButton(u"Change"_s, this);
    ok->setObjectName(m_texts.okName);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(m_texts.cancelName);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_statuses);
    layout->addLayout(buttons);
    setTabOrder(m_statuses, ok);
    setTabOrder(ok, cancel);

    m_statuses->setFocus();

    connect(ok, &QPushButton::clicked, this, &StatusChangeDialog::change);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void StatusChangeDialog::fillStatuses(ResultSet statuses, const QString& idColumn, const QString& nameColumn)
{
    m_statuses->clear();
    if (!statuses.isOpen())
        return;
    const int id = statuses.columnIndex(idColumn);
    const int name = statuses.columnIndex(nameColumn);
    while (statuses.next())
        m_statuses->addItem(u" "_s + statuses.text(name), statuses.value(id));
}

void StatusChangeDialog::preselect(int position)
{
    m_statuses->setCurrentIndex(position >= 0 && position < m_statuses->count() ? position : -1);
}

void StatusChangeDialog::rowChanged(int, const QString&) { }

void StatusChangeDialog::change()
{
    Messenger& messenger = m_context.messenger;
    if (m_statuses->currentIndex() < 0) {
        messenger.critical(AppInfo::AppTitle, m_texts.nothingChosen);
        return;
    }
    bool numeric = false;
    const qint64 chosen = m_statuses->currentData().toLongLong(&numeric);
    // Status ids are 16-bit; anything else cannot be written and ends the command.
    if (!numeric || chosen < -32768 || chosen > 32767 || !m_rows || !m_context.data) {
        messenger.critical(AppInfo::AppTitle, m_texts.unexpected);
        return;
    }
    const auto statusId = qint16(chosen);
    const QString statusName = m_statuses->currentText().trimmed();
    if (!messenger.askYesNo(AppInfo::AppTitle, m_texts.confirmation)) {
        reject();
        return;
    }

    // The records by their keys, taken before any change: the list may be sorted meanwhile, and
    // each row is found again by its key when its status is rewritten.
    QList<std::pair<QVariant, QString>> records;
    for (int row : m_rows->checkedRows())
        records.append({ m_rows->tag(row), m_rows->row(row).text(0).trimmed() });
    StatusChanges changes(*m_context.data);
    QList<StatusUndo::Entry> changed;
    bool anyFailed = false;
    for (const auto& [key, recordId] : records) {
        const std::optional<qint16> before = changes.currentStatus(m_kind, recordId);
        if (changes.update(m_kind, statusId, recordId) != Result::Succeeded) {
            anyFailed = true;
            continue;
        }
        if (before)
            changed << StatusUndo::Entry { recordId, *before };
        const int row = m_rows->rowOfKey(key.toLongLong());
        if (row >= 0)
            rowChanged(row, statusName);
    }
    m_applied = true;
    if (m_undo)
        m_undo->remember(m_kind, changed);
    if (anyFailed)
        messenger.critical(AppInfo::AppTitle, m_texts.someFailed);
    else
        messenger.inform(AppInfo::AppTitle, m_texts.allDone);
    accept();
}
