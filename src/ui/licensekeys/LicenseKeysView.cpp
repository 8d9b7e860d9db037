/*
 * Builds the License Keys panel on RecordListPanel: combo filters for frame and status, an
 * OrderDateListBy group for dates or last name, a sort combo, a find box, and the list with its
 * edit, delete and status buttons. Search reads every filter, checks the texts fit their columns,
 * clears the list and fills it from several commands, whole-value matches first. The action
 * methods work on the checked rows of model(), viewKey on the current row. restoreChoices and
 * storeChoices move the filter positions to and from RecentOptions. Those positions are indexes
 * into the lists that fillFilterLists fills.
 */
#include "LicenseKeysView.h"

#include "ChangeLicenseStatusDialog.h"
#include "LicenseKeyEditor.h"
#include "LicenseKeyRow.h"
#include "LicenseKeyViewer.h"
#include "config/RecentOptions.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/DeleteStatements.h"
#include "data/LicenseKeyRecord.h"
#include "data/ReadQueries.h"
#include "data/StatusChanges.h"
#include "lists/ListRows.h"
#include "lists/ListTotals.h"
#include "ui/common/BulkProgress.h"
#include "ui/common/FlatListView.h"
#include "ui/common/OrderDateListBy.h"
#include "ui/common/ViewHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LicenseKeysView::LicenseKeysView(AppContext& context, QWidget* parent)
    : RecordListPanel(context, parent)
{
    setObjectName(u"picLicense"_s);
    buildControls();
}

void LicenseKeysView::buildControls()
{
    QLabel* heading = title(u"lblLicenseTop"_s, u" License Key Console"_s);
    m_frame = combo(u"cmbLicenseFrame"_s);
    m_viewFrame = button(u"cmdViewLicParams"_s, u"View License Frame Deta&ils"_s);
    m_status = combo(u"cmbLicenseStatus"_s);
    // OrderDateListBy gets the object names for its own nine controls, and its tab order is joined
    // to the panel's below.
    m_listBy = new OrderDateListBy({ u"frameLicenseListBy"_s, u"optLicenseDate"_s, u"lblLicenseFrom"_s,
                                       u"dtpLicenseStart"_s, u"lbLicenselTo"_s, u"dtpLicenseEnd"_s,
                                       u"optLicenseLName"_s, u"txtLicenseLName"_s, u"optLicenseAll"_s },
        this);
    m_sortBy = combo(u"cmbLicSortBy"_s);
    // The position of each item is the sort index passed to the queries and saved as
    // licenseOrderBy, so a saved position means whatever item now stands there.
    m_sortBy->addItems({ u"License Key Id"_s, u"Order Number"_s, u"Order Date"_s, u"Last Name, First Name"_s,
        u"Order Status"_s, u"Payment Status"_s, u"Customer Id"_s, u"License Status"_s, u"License Frame Id"_s,
        u"License Frame Name"_s });
    QPushButton* search = button(u"cmdLicenseReload"_s, u"&Search"_s);
    QPushButton* clearAll = createClearAll(u"cmdLicClearAll"_s);
    QCheckBox* selectAll = createSelectAll(u"chkLicense"_s);
    createList(u"lvLicense"_s, u" License Key Console"_s, ListColumns::licenseKeys());
    QPushButton* edit = button(u"cmdLicenseEdit"_s, u"Edit Ke&y"_s);
    QPushButton* remove = button(u"cmdLicenseDelete"_s, u"&Delete Key(s)"_s);
    QPushButton* change = button(u"cmdLicenseChangeStatus"_s, u"Chan&ge License Status"_s);
    // The frame details button stays off until a Search runs with a single frame chosen; Search
    // turns it on or off from the frame filter each time.
    m_viewFrame->setEnabled(false);

    auto* filters = new QGridLayout;
    filters->addWidget(label(u"lblLicenseLicFrame"_s, u"License Frame:"_s, m_frame), 0, 0);
    filters->addWidget(m_frame, 0, 1);
    // Under its combo box rather than beside it, to keep the view narrow.
    filters->addWidget(m_viewFrame, 1, 1);
    filters->addWidget(label(u"lblLicenseStatus"_s, u"License Status:"_s, m_status), 2, 0);
    filters->addWidget(m_status, 2, 1);
    // The list-by group spans rows 0 to 3 of column 2, and column 3 takes the spare width so the
    // filters keep to the left.
    filters->addWidget(m_listBy, 0, 2, 4, 1);
    filters->addWidget(label(u"lblLicSortBy"_s, u"Sort By:"_s, m_sortBy), 3, 0);
    filters->addWidget(m_sortBy, 3, 1);
    filters->setColumnStretch(3, 1);

    QLineEdit* find = createFind(u"txtLicenseFind"_s, u"key, serial number, e-mail, name or number"_s);
    arrange(heading, filters, { findLabel(), find, search, clearAll, selectAll }, { edit, remove, change });
    setDeleteButton(remove);
    // The tab order runs through the left-hand filters, the list-by group's own order, the find
    // row, the list, then the action buttons.
    setTabChain(QList<QWidget*> { m_frame, m_viewFrame, m_status, m_sortBy } + m_listBy->tabOrder()
        + QList<QWidget*> { find, search, clearAll, selectAll, list(), edit, remove, change });

    setSearchButton(search);
    connect(search, &QPushButton::clicked, this, &LicenseKeysView::searchClicked);
    // The listed keys per License Status.
    setTotals([](const CheckableRowModel::TextSnapshot& rows) {
        return ListTotals::counts(
            rows, ListColumns::licenseKeys().totalled(ListColumns::Total::CountBy).at(0));
    });
    // activated is emitted only on a user's choice, not on setCurrentIndex, so restoreChoices
    // selecting positions does not start a search from these combos.
    connect(m_frame, &QComboBox::activated, this, &LicenseKeysView::searchUnlessRestoring);
    connect(m_status, &QComboBox::activated, this, &LicenseKeysView::searchUnlessRestoring);
    // sortChosen gets the new position with the remembered m_sortIndex, which restoreChoices keeps
    // in step with the combo.
    connect(
        m_sortBy, &QComboBox::activated, this, [this](int position) { sortChosen(position, m_sortIndex); });
    connect(edit, &QPushButton::clicked, this, &LicenseKeysView::editKey);
    connect(remove, &QPushButton::clicked, this, &LicenseKeysView::deleteKeys);
    connect(change, &QPushButton::clicked, this, &LicenseKeysView::changeStatus);
    connect(m_viewFrame, &QPushButton::clicked, this, &LicenseKeysView::viewFrameDetails);
    connect(list(), &QAbstractItemView::doubleClicked, this, &LicenseKeysView::viewKey);
    // The filter lets eventFilter take Enter and Return on the list before it does.
    list()->installEventFilter(this);
}

QWidget* LicenseKeysView::firstControl() const
{
    return m_frame;
}

void LicenseKeysView::fillFilterLists()
{
    const SchemaMap& schema = m_context.schema;
    ReadQueries queries(*m_context.data);
    // Each filter is filled from its table's primary-key and name columns as the schema names
    // them, the id becoming item data and the name the item text.
    ViewHelpers::fillFilter(m_status, queries.GetLicenseStatuses(-1, QString()),
        schema.column(u'g', u"primary-key"_s), schema.column(u'g', u"license-status"_s));
    ViewHelpers::fillFilter(m_frame, queries.GetLicenseFrames(-1), schema.column(u'c', u"primary-key"_s),
        schema.column(u'c', u"license-frame-name"_s));
}

bool LicenseKeysView::restoreChoices(const RecentOptions& options)
{
    // The list-by result is returned untouched as the caller's answer; the other three positions
    // are selected after it.
    const bool searchedOnce
        = m_listBy->apply(options.licenseListBy, options.licenseStartDate, options.licenseEndDate);
    ViewHelpers::selectPosition(m_frame, options.licenseFramePosition);
    ViewHelpers::selectPosition(m_status, options.licenseStatusPosition);
    ViewHelpers::selectPosition(m_sortBy, options.licenseOrderBy);
    // m_sortIndex follows the restored position so that the first sortChosen afterwards gets it as
    // the earlier choice.
    m_sortIndex = qint16(m_sortBy->currentIndex());
    return searchedOnce;
}

void LicenseKeysView::storeChoices(RecentOptions& options) const
{
    options.licenseListBy = m_listBy->listBy();
    options.licenseStartDate = m_listBy->startDate();
    options.licenseEndDate = m_listBy->endDate();
    options.licenseStatusPosition = qint16(m_status->currentIndex());
    options.licenseFramePosition = qint16(m_frame->currentIndex());
    options.licenseOrderBy = qint16(m_sortBy->currentIndex());
}

void LicenseKeysView::Search()
{
    // A sort combo left without a current item (-1) falls back to item 0, so sortIndex is never
    // negative.
    if (m_sortBy->currentIndex() < 0)
        m_sortBy->setCurrentIndex(0);
    const qint16 sortIndex = qint16(m_sortBy->currentIndex());
    // Here -1 stands for no filter on frame or status, as the checks below use it.
    const qint32 frame = ViewHelpers::idFilter(m_frame);
    m_viewFrame->setEnabled(frame != -1);
    const qint16 status = qint16(ViewHelpers::idFilter(m_status));

    const OrderDateListBy::Filter filter = m_listBy->filter();
    const ReadQueries queries(*m_context.data);
    // Each text is checked against the longest value its columns hold; if one does not fit, the
    // search ends before clearForSearch and the old rows stay listed.
    if (!searchTextsFit({ { u"The text in Find"_s, findText(),
                              queries.longestOf(ReadQueries::licenseKeysFindColumns()), findBox() },
            { u"The Last Name"_s, filter.lastNamePattern, queries.longestOf({ { u'f', u"last-name"_s } }),
                m_listBy->lastNameBox() } }))
        return;
    // Only a search with no frame, status, dates, last name or find text is marked as covering
    // everything.
    setSearchCoversEverything(frame == -1 && status == -1 && !filter.from.isValid() && !filter.to.isValid()
        && filter.lastNamePattern.isEmpty() && findText().isEmpty());
    clearForSearch(); // the old rows go before the new ones are read
    // What a customer quotes whole (a Disk Serial Number, a License Key, an id) is listed first, at
    // once, by statements that can use the columns' indexes; then every other key holding the text.
    QList<Command> parts = queries.licenseKeysWholeValueCommands(
        frame, status, sortIndex, filter.from, filter.to, filter.lastNamePattern, findText());
    parts << queries.licenseKeysCommand(
        frame, status, sortIndex, filter.from, filter.to, filter.lastNamePattern, findText());
    // For each result set the factory makes one LicenseKeyRows reader and returns a function that
    // adds its packed texts with its key to a batch; the shared_ptr keeps the reader alive inside
    // that function after the factory returns.
    fillList(
        parts,
        [](const ResultSet& rows) {
            auto builder = std::make_shared<ListRows::LicenseKeyRows>(rows);
            return
                [builder](CheckableRowModel::Rows& batch) { batch.add(builder->packed(), builder->key()); };
        },
        u"License Key"_s, u"No matching License Key could be found..."_s);
}

void LicenseKeysView::editKey()
{
    // The checked rows, not the current one, choose the key; both messages fall through to the
    // single check below.
    const qsizetype checked = model()->checkedRows().size();
    if (checked == 0)
        m_context.messenger.inform(AppInfo::AppTitle, u"Please select one License Key to edit."_s);
    else if (checked > 1)
        m_context.messenger.inform(AppInfo::AppTitle, u"Please select only one License Key to edit."_s);
    if (checked != 1)
        return;
    LicenseKeyEditor editor(m_context, model(), window());
    // The editor opens only if fillFrom succeeds for the first and only checked row.
    if (editor.fillFrom(model()->checkedRows().constFirst()))
        editor.exec();
}

void LicenseKeysView::viewKey()
{
    // Works on the current row only; an empty list or no current index does nothing.
    if (model()->rowCount() == 0)
        return;
    const QModelIndex selected = list()->currentIndex();
    if (!selected.isValid())
        return;
    // The record as the database holds it now, not the list's texts.
    const qint32 id = qint32(model()->tag(selected.row()).toLongLong());
    ResultSet row = ReadQueries(*m_context.data).GetLicenseKeyById(id);
    // When no row comes back, a failed read shows no message here; a read that found nothing tells
    // the user the key is gone.
    if (!row.next()) {
        if (!row.failed())
            m_context.messenger.critical(AppInfo::AppTitle,
                u"The License Key with License Key Id %1 could not be found: another user may have deleted it. Please search again."_s
                    .arg(id));
        return;
    }
    LicenseKeyViewer viewer(LicenseKeyRecord::fromRow(row), m_context.clock, window());
    viewer.exec();
}

bool LicenseKeysView::eventFilter(QObject* watched, QEvent* event)
{
    // Only Enter or Return on the list with a current row is taken and ends there; every other
    // event goes on to RecordListPanel.
    if (watched == list() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list()->currentIndex().isValid()) {
            viewKey();
            return true;
        }
    }
    return RecordListPanel::eventFilter(watched, event);
}

void LicenseKeysView::changeStatus()
{
    if (model()->checkedRows().isEmpty()) {
        m_context.messenger.inform(
            AppInfo::AppTitle, u"Please select one or more License Keys to change License Status."_s);
        return;
    }
    // m_undo stays null unless setStatusUndo was called, and the dialog gets it as it stands.
    ChangeLicenseStatusDialog dialog(m_context, model(), m_undo, window());
    // The status shown by the filter, which has " All" first.
    dialog.preselect(m_status->currentIndex() >= 1 ? m_status->currentIndex() - 1 : 0);
    dialog.exec();
}

void LicenseKeysView::statusesRestored(const QList<StatusUndo::Entry>& restored)
{
    // Only entries with a previous status are kept; a record id given twice keeps the later
    // status, since insert replaces.
    QHash<QString, qint16> statusOf;
    for (const StatusUndo::Entry& entry : restored) {
        if (entry.previous)
            statusOf.insert(entry.recordId, *entry.previous);
    }
    // The names as the database holds them now; the filter list where it cannot be read.
    QHash<qint16, QString> names;
    // When the database names cannot be read, the filter's items from position 1 on give the
    // id-to-name pairs, their text trimmed.
    if (!StatusChanges(*m_context.data).statusNames(StatusKind::License, &names, nullptr)) {
        names.clear();
        for (int i = 1; i < m_status->count(); ++i)
            names.insert(qint16(m_status->itemData(i).toLongLong()), m_status->itemText(i).trimmed());
    }
    // The rows of each status at once, so that a long list is rewritten in one pass per status.
    QHash<qint16, QSet<qint64>> keysOf;
    // Record ids become 64-bit keys grouped by status, for example keys 5 and 9 restored to status
    // 2 give keysOf[2] = {5, 9}.
    for (auto it = statusOf.cbegin(); it != statusOf.cend(); ++it)
        keysOf[it.value()].insert(it.key().toLongLong());
    // A status missing from names gets an empty text in the column, since value returns an empty
    // QString.
    for (auto it = keysOf.cbegin(); it != keysOf.cend(); ++it)
        model()->setColumnText(model()->rowsOfKeys(it.value()),
            ListColumns::licenseKeys().indexOf(LicenseKeyColumn::LicenseStatus), names.value(it.key()));
}

void LicenseKeysView::viewFrameDetails()
{
    // Positions 0 and -1 hold no single frame, so the user is sent back to the frame combo.
    if (m_frame->currentIndex() < 1) {
        m_context.messenger.inform(
            AppInfo::AppTitle, u"Please select a License Frame from the dropdown to view details."_s);
        m_frame->setFocus();
        return;
    }
    // Nothing opens when no opener was set; the frame id is the chosen item's data.
    if (m_openFrameDetails)
        m_openFrameDetails(qint32(m_frame->currentData().toLongLong()), this);
}

void LicenseKeysView::deleteKeys()
{
    Messenger& messenger = m_context.messenger;
    const QList<int> checked = model()->checkedRows();
    if (checked.isEmpty()) {
        messenger.inform(AppInfo::AppTitle, u"Please select one or more License Keys to delete."_s);
        return;
    }
    QStringList records;
    // The ids are gathered as text before anything is deleted, so later changes to the list do not
    // change what is deleted.
    for (int row : checked)
        records << model()->tag(row).toString();
    const int total = int(records.size());
    // The question defaults to No, and the count uses the locale's digits, for example 1234 shows
    // as "1,234" in an English locale.
    if (!messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"This action will delete all the selected License Keys. Would you like to continue?"_s
                + u"\n\n"_s
                + (total == 1 ? u"1 License Key will be deleted."_s
                              : u"%1 License Keys will be deleted."_s.arg(QLocale().toString(total)))))
        return;
    DataAccess& access = *m_context.data;
    // Another desk may have turned the history on or off since this one last looked.
    DbError unanswered;
    // The history check runs before any row is touched; if it cannot be answered the failure is
    // reported and nothing is deleted.
    if (!m_context.history->readyForChange(&unanswered)) {
        access.reportFailure(u"Nothing was changed."_s, unanswered);
        return;
    }
    // run shows progress over total keys while the lambda deletes them; the Outcome reports the
    // deleted keys, any key it ended at, the ones not reached, whether it stopped, and the error.
    const BulkChanges::Outcome outcome = BulkProgress::run(
        window(), u"Deleting License Keys..."_s, total, [&](const BulkChanges::Control& control) {
            return BulkChanges(access, *m_context.history).deleteLicenseKeys(records, control);
        });
    // An error is logged with its number whichever message follows.
    if (!outcome.error.description.isEmpty())
        m_context.log.LogEntry(u"There was a problem in deleting the selected License Keys. "_s
            + QString::number(outcome.error.number) + u": "_s + outcome.error.description);
    // For example 3 of 10 deleted, then a failure, with 6 not reached, reads "3 of 10 ... before
    // License Key X" plus "The 6 after it were left as they were."
    if (!outcome.endedAt.isEmpty()) {
        // The deletes end at the first key that cannot go; the list stays as it is.
        const QLocale locale;
        QString why
            = u"%1 of %2 License Keys were deleted before License Key %3, which could not be deleted: %4"_s
                  .arg(locale.toString(outcome.done.size()), locale.toString(total), outcome.endedAt,
                      outcome.error.description.simplified());
        if (outcome.notDone > 0)
            why += u"\nThe %1 after it were left as they were."_s.arg(locale.toString(outcome.notDone));
        messenger.critical(AppInfo::AppTitle,
            u"There was a problem in deleting the selected License Keys."_s + u"\n"_s + why);
        return;
    }
    // Some failed keys give an error with the summary, a stopped run gives a warning, and a full
    // run a plain notice.
    if (outcome.failedSome())
        messenger.critical(AppInfo::AppTitle,
            u"There was a problem in deleting the selected License Keys."_s + u"\n"_s
                + BulkProgress::summary(outcome, total, u"deleted"_s));
    else if (outcome.stopped)
        messenger.warn(AppInfo::AppTitle, BulkProgress::summary(outcome, total, u"deleted"_s));
    else
        messenger.inform(AppInfo::AppTitle, u"Selected License Keys were deleted successfully."_s);
    // The list is read again so deleted keys drop out; only the run that ended at a key skips
    // this.
    Search();
}
