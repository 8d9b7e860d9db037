/*
 * A modal dialog that sets one chosen status on every checked row of a CheckableRowModel. The
 * constructor builds a combo box with Change and Cancel buttons; the caller then fills the
 * statuses, may preselect one and runs the dialog. Change checks the choice and gathers the
 * checked rows' keys. It asks for confirmation with the count, checks that the change history is
 * ready, and runs the updates through BulkProgress. The rows that succeeded go to the virtual
 * rowsChanged hook, and the undo memory gets the entries that were done. It then reports a full
 * success, a stop, or failures.
 */
#include "StatusChangeDialog.h"

#include "BulkProgress.h"
#include "StatusUndo.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/Records.h"
#include "data/ResultSet.h"
#include "lists/CheckableRowModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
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
    // The combo is emptied first, so a second fill does not add duplicates. An unopened result
    // leaves it empty, and Change then reports nothingChosen.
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
    // A position outside the list, -1 included, leaves nothing selected, so Change asks the user
    // to choose one.
    m_statuses->setCurrentIndex(position >= 0 && position < m_statuses->count() ? position : -1);
}

// Does nothing here; a subclass overrides it to mark the updated rows in its own list.
void StatusChangeDialog::rowsChanged(const std::vector<int>&, const QString&) { }

void StatusChangeDialog::change()
{
    Messenger& messenger = m_context.messenger;
    if (m_statuses->currentIndex() < 0) {
        messenger.critical(AppInfo::AppTitle, m_texts.nothingChosen);
        return;
    }
    bool numeric = false;
    // An item whose data does not convert to a number, for example a null id, leaves numeric false
    // and is refused below.
    const qint64 chosen = m_statuses->currentData().toLongLong(&numeric);
    // Status ids are 16-bit; anything else cannot be written and ends the command.
    if (!numeric || chosen < -32768 || chosen > 32767 || !m_rows || !m_context.data) {
        messenger.critical(AppInfo::AppTitle, m_texts.unexpected);
        return;
    }
    // Example: an id of 300 passes the check above, while 40000 was refused, so this cast never
    // wraps.
    const auto statusId = qint16(chosen);
    const QString statusName = m_statuses->currentText().trimmed();
    // The records by their keys, taken before any change: the list may be sorted meanwhile, and
    // each row is found again by its key when its status is rewritten.
    QStringList records;
    for (int row : m_rows->checkedRows())
        records << m_rows->tag(row).toString();
    const int total = int(records.size());
    // The count is formatted with the locale's grouping, so 1250 rows read as "1,250 records will
    // be changed." in an English locale.
    if (!messenger.askYesNo(AppInfo::AppTitle,
            m_texts.confirmation + u"\n\n"_s
                + (total == 1 ? u"1 record will be changed."_s
                              : u"%1 records will be changed."_s.arg(QLocale().toString(total))))) {
        // Declining closes the dialog with m_applied still false, so the caller has nothing to
        // refresh.
        reject();
        return;
    }

    DataAccess& access = *m_context.data;
    // Another desk may have turned the history on or off since this one last looked.
    DbError unanswered;
    if (!m_context.history->readyForChange(&unanswered)) {
        access.reportFailure(u"Nothing was changed."_s, unanswered);
        // Returning here neither accepts nor rejects, so the dialog stays open and the user can
        // try again or cancel.
        return;
    }
    const StatusKind kind = m_kind;
    const BulkChanges::Outcome outcome = BulkProgress::run(this,
        u"Changing the status to %1..."_s.arg(statusName), total, [&](const BulkChanges::Control& control) {
            return BulkChanges(access, *m_context.history).setStatus(kind, statusId, records, control);
        });
    QSet<qint64> keys;
    for (const BulkChanges::Entry& entry : outcome.done)
        keys.insert(entry.recordId.toLongLong());
    rowsChanged(m_rows->rowsOfKeys(keys), statusName);
    // This is set after the run whatever its outcome; only the paths that return earlier leave it
    // false.
    m_applied = true;
    // Undo covers exactly the records changed.
    if (m_undo)
        m_undo->remember(m_kind, statusId, outcome.done);
    // The error is logged whenever it has a description, separately from the choice of message
    // below.
    if (!outcome.error.description.isEmpty())
        m_context.log.LogEntry(m_texts.someFailed + u' ' + QString::number(outcome.error.number) + u": "_s
            + outcome.error.description);
    if (outcome.failedSome())
        messenger.critical(AppInfo::AppTitle,
            m_texts.someFailed + u"\n"_s + BulkProgress::summary(outcome, total, u"changed"_s));
    else if (outcome.stopped)
        messenger.warn(AppInfo::AppTitle, BulkProgress::summary(outcome, total, u"changed"_s));
    else
        messenger.inform(AppInfo::AppTitle, m_texts.allDone);
    // Every path that reaches the run ends here with accept, after failures as well as after
    // success.
    accept();
}
