#include "RecordListPanel.h"

#include "ColumnLayout.h"
#include "FindBar.h"
#include "FlatListView.h"
#include "ListExport.h"
#include "ListPrint.h"
#include "NamedButton.h"
#include "OrderDateListBy.h"
#include "core/AppInfo.h"
#include "core/Clock.h"
#include "core/Messenger.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ResultSet.h"
#include "lists/RowCopy.h"
#include "ui/common/LabelLinks.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RecordListPanel::RecordListPanel(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
}

RecordListPanel::~RecordListPanel() = default;

void RecordListPanel::searchOnFirstShowing()
{
    if (m_searchedOnce)
        return;
    m_searchedOnce = true;
    Search();
}

QLabel* RecordListPanel::title(const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    m_title = label;
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    label->setStyleSheet(
        u"background-color: palette(highlight); color: palette(highlighted-text); padding: 4px;"_s);
    return label;
}

FlatListView* RecordListPanel::createList(
    const QString& name, const QString& accessibleName, const ListColumns::Table& columns)
{
    m_model = new CheckableRowModel({}, this);
    m_model->describe(columns);
    m_list = new FlatListView(this);
    m_list->setObjectName(name);
    m_list->setAccessibleName(accessibleName);
    if (m_title)
        m_title->setBuddy(m_list); // the view's title names its list
    m_list->setAlternatingRowColors(true);
    // Several rows may be selected, for copying; a command still acts on the ticked rows.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setModel(m_model);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setDefaultSectionSize(120);
    m_list->header()->setResizeContentsPrecision(200);
    // Before the first search every column is as wide as its header.
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    // A header click sorts the rows listed, in place; a second click on it reverses the order.
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    connect(m_list->header(), &QHeaderView::sortIndicatorChanged, m_model, &CheckableRowModel::sortByColumn);
    // The waiting line ticks each second while a fill waits for rows.
    m_waiting = new QTimer(this);
    m_waiting->setInterval(s_waitThresholdMs < 1000 ? qMax(50, s_waitThresholdMs / 4) : 1000);
    connect(m_waiting, &QTimer::timeout, this, &RecordListPanel::showWaiting);
    connect(m_model, &CheckableRowModel::fillProgress, this, &RecordListPanel::fillProgressed);
    connect(m_model, &CheckableRowModel::fillFinished, this, &RecordListPanel::fillFinished);
    // An empty list says what to do.
    m_emptyHint = new QLabel(m_list->viewport());
    m_emptyHint->setObjectName(name + u"Hint"_s);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyHint->setForegroundRole(QPalette::PlaceholderText);
    m_list->viewport()->installEventFilter(this);
    connect(m_model, &QAbstractItemModel::modelReset, this, &RecordListPanel::showEmptyHint);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &RecordListPanel::showEmptyHint);
    showEmptyHint();
    ListExport::addToContextMenu(
        m_list, m_context.messenger, &m_context.preferences,
        [this] {
            waitForFill();
            return true;
        },
        [this] { return m_showsSecrets; });
    addListCommands();
    ColumnLayout::install(m_list);
    return m_list;
}

void RecordListPanel::addListCommands()
{
    m_find = new FindBar(m_list, m_model, this);
    const auto command
        = [this](const QString& name, const QString& text, const QKeySequence& keys, bool inMenu, auto slot) {
              auto* action = new QAction(text, this);
              action->setObjectName(m_list->objectName() + name);
              action->setShortcut(keys);
              // Anywhere in this view, and only while it is the one shown.
              action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
              addAction(action);
              if (inMenu)
                  m_list->addAction(action);
              connect(action, &QAction::triggered, this, slot);
              return action;
          };
    command(u"Copy"_s, u"Copy"_s, QKeySequence::Copy, true, [this] { copyRows(true); });
    command(u"CopyWithoutHeaders"_s, u"Copy Without Headers"_s, QKeySequence(u"Ctrl+Shift+C"_s), true,
        [this] { copyRows(false); });
    command(u"Find"_s, u"Find in List..."_s, QKeySequence::Find, true, [this] { m_find->open(); });
    command(u"FindNext"_s, u"Find Next"_s, QKeySequence::FindNext, false, [this] { m_find->next(); });
    command(u"FindPrevious"_s, u"Find Previous"_s, QKeySequence::FindPrevious, false,
        [this] { m_find->previous(); });
}

void RecordListPanel::copyRows(bool headers)
{
    waitForFill();
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty()) {
        for (int row : m_model->checkedRows())
            rows.push_back(row);
    }
    if (rows.empty()) {
        setStatus(u"Select or tick the rows to copy."_s);
        return;
    }
    std::sort(rows.begin(), rows.end());
    const RowCopy::Copied copied = RowCopy::copy(*m_model, rows, ListExport::shownColumns(m_list), headers);
    auto* mime = new QMimeData;
    mime->setText(copied.text);
    mime->setHtml(copied.html);
    QGuiApplication::clipboard()->setMimeData(mime);
    setStatus(rows.size() == 1 ? u"1 row copied"_s
                               : u"%1 rows copied"_s.arg(QLocale().toString(qlonglong(rows.size()))));
}

QCheckBox* RecordListPanel::createSelectAll(const QString& name)
{
    auto* box = new QCheckBox(u"Select/Deselect &all"_s, this);
    box->setObjectName(name);
    m_selectAll = box;
    connect(box, &QCheckBox::clicked, this, [this](bool checked) {
        waitForFill();
        m_model->setAllChecked(checked);
    });
    return box;
}

QPushButton* RecordListPanel::createClearAll(const QString& name)
{
    QPushButton* clear = button(name, u"&Clear All"_s);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_model->stopFill(true);
        m_model->cancelSort();
        m_model->clear();
        if (m_selectAll)
            m_selectAll->setChecked(false);
        setStatus(QString()); // the count of the last search no longer holds
    });
    return clear;
}

QPushButton* RecordListPanel::button(const QString& name, const QString& caption)
{
    return namedButton(name, caption, this);
}

QComboBox* RecordListPanel::combo(const QString& name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // Long entries (frame names) must not widen the view past a small screen; the open list
    // still shows them whole.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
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
    LabelLinks::link(l, buddy);
    return l;
}

QLineEdit* RecordListPanel::createFind(const QString& name, const QString& placeholder)
{
    m_findBox = lineEdit(name);
    m_findBox->setPlaceholderText(placeholder);
    m_findBox->setAccessibleName(u"Find"_s);
    m_findBox->setClearButtonEnabled(true);
    m_findBox->setMinimumWidth(m_findBox->fontMetrics().horizontalAdvance(placeholder) + 40);
    m_findLabel = label(name + u"Label"_s, u"Fi&nd:"_s, m_findBox);
    return m_findBox;
}

QString RecordListPanel::findText() const
{
    return m_findBox ? m_findBox->text().trimmed() : QString();
}

void RecordListPanel::showEmptyHint()
{
    if (!m_emptyHint)
        return;
    const bool empty = m_model->rowCount() == 0 && !isFilling();
    if (empty) {
        const QString search = m_search ? m_search->text().remove(u'&') : u"Search"_s;
        if (!m_listedOnce)
            m_emptyHint->setText(
                u"Nothing is listed yet: press %1 (or F5) to list the records."_s.arg(search));
        else if (m_stoppedEmpty)
            // Whether any record matches is not known: the search ended before it found one.
            m_emptyHint->setText(
                u"The search ended before it listed a record. Press %1 (or F5) to search again."_s.arg(
                    search));
        else if (m_searchCoversEverything)
            m_emptyHint->setText(u"The database holds no records of this list yet."_s);
        else
            m_emptyHint->setText(
                u"No record matches the filters and the text in Find. Change them (or choose All) and press %1."_s
                    .arg(search));
        m_emptyHint->setGeometry(m_list->viewport()->rect().adjusted(16, 16, -16, -16));
    }
    m_emptyHint->setVisible(empty);
}

void RecordListPanel::forgetRows()
{
    clearForSearch();
    m_listedOnce = false;
    showEmptyHint();
}

QString RecordListPanel::emptyHint() const
{
    return m_emptyHint && !m_emptyHint->isHidden() ? m_emptyHint->text() : QString();
}

bool RecordListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize && m_emptyHint)
        m_emptyHint->setGeometry(m_list->viewport()->rect().adjusted(16, 16, -16, -16));
    return QWidget::eventFilter(watched, event);
}

bool RecordListPanel::searchTextsFit(const QList<SearchText>& texts)
{
    for (const SearchText& search : texts) {
        if (search.limit <= 0 || search.text.size() <= search.limit)
            continue;
        m_context.messenger.critical(AppInfo::AppTitle,
            u"%1 is longer than any value it looks in: at most %2 characters can match it. Nothing was "
            "searched."_s.arg(search.name, QLocale().toString(search.limit)));
        if (search.box)
            search.box->setFocus();
        return false;
    }
    return true;
}

void RecordListPanel::arrange(
    QLabel* heading, QLayout* filters, const QList<QWidget*>& searchRow, const QList<QWidget*>& commands)
{
    const auto row = [](const QList<QWidget*>& widgets) {
        auto* layout = new QHBoxLayout;
        for (QWidget* widget : widgets)
            layout->addWidget(widget);
        layout->addStretch();
        return layout;
    };
    // The commands under the list act on its rows: they wait until it is complete. Connected
    // before the views' own handlers, so it runs first.
    // The rows' context menu offers them too.
    auto* separator = new QAction(m_list);
    separator->setSeparator(true);
    m_list->addAction(separator);
    for (QWidget* widget : commands) {
        if (auto* command = qobject_cast<QAbstractButton*>(widget)) {
            connect(command, &QAbstractButton::clicked, this, &RecordListPanel::waitForFill);
            auto* action = new QAction(QString(command->text()).remove(u'&'), m_list);
            action->setObjectName(m_list->objectName() + u"Menu"_s + command->objectName());
            connect(action, &QAction::triggered, command, &QAbstractButton::click);
            m_list->addAction(action);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(filters);
    layout->addLayout(row(searchRow));
    layout->addWidget(m_find);
    layout->addWidget(m_list, 1);
    layout->addLayout(row(commands));
}

void RecordListPanel::setTabChain(const QList<QWidget*>& widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        setTabOrder(widgets.at(i - 1), widgets.at(i));
}

void RecordListPanel::setSearchButton(QPushButton* search)
{
    m_search = search;
    // Outside a dialog a button answers Enter only when it is an auto-default one.
    search->setAutoDefault(true);
    search->setDefault(true);
    // F5 anywhere in the view, as in other programs' lists.
    auto* refresh = new QAction(search->text(), this);
    refresh->setObjectName(search->objectName() + u"Key"_s);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh);
    connect(refresh, &QAction::triggered, search, &QPushButton::click);
}

void RecordListPanel::setDeleteButton(QPushButton* remove)
{
    // The Delete key on the list (only there: in a text box it deletes text) presses the view's
    // delete command, which asks first.
    auto* action = m_list->findChild<QAction*>(m_list->objectName() + u"Menu"_s + remove->objectName());
    if (!action)
        return;
    action->setShortcut(QKeySequence::Delete);
    action->setShortcutContext(Qt::WidgetShortcut);
}

void RecordListPanel::describeNameFilter(QLineEdit* box, const QString& accessibleName)
{
    box->setAccessibleName(accessibleName);
    box->setPlaceholderText(u"* matches any text"_s);
}

void RecordListPanel::keyPressEvent(QKeyEvent* event)
{
    // Line edits, date pickers, combo boxes and option buttons pass Enter on to their view; the
    // list and the command buttons keep their own meaning of it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // Enter on a focused command button presses it, as it does in every dialog.
    if (auto* button = qobject_cast<QPushButton*>(focus);
        enter && button && button != m_search && button->isEnabled()) {
        button->click();
        event->accept();
        return;
    }
    if (enter && m_search && m_search->isEnabled() && focus != m_list && !qobject_cast<QPushButton*>(focus)) {
        m_search->click();
        event->accept();
        return;
    }
    // Escape pressed anywhere in the view (and not taken by the control itself) stops a load. A
    // key event rather than a shortcut, so that a dialog opened over the view keeps its Escape.
    if (event->key() == Qt::Key_Escape && isFilling()) {
        stopFill();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordListPanel::setStatus(const QString& text)
{
    if (m_statusLine)
        m_statusLine(text);
}

void RecordListPanel::clearForSearch()
{
    m_model->stopFill(true);
    m_model->cancelSort();
    {
        const QSignalBlocker blocker(m_list->header());
        m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    m_model->clear();
    // A search leaves every row unticked, and the box says so.
    if (m_selectAll)
        m_selectAll->setChecked(false);
    setStatus(QString());
}

void RecordListPanel::fillList(
    const Command& query, const RowReaderFactory& reader, const QString& kind, const QString& emptyMessage)
{
    fillList(QList<Command> { query }, reader, kind, emptyMessage);
}

void RecordListPanel::fillList(const QList<Command>& parts, const RowReaderFactory& reader,
    const QString& kind, const QString& emptyMessage)
{
    clearForSearch();
    m_kind = kind;
    m_emptyMessage = emptyMessage;
    m_foundFor = findText();
    m_firstScreen = true;
    setStatus(u"Loading ..."_s);
    m_loaded = 0;
    m_sinceRows.start();
    m_waiting->start();
    m_listedOnce = true;
    std::vector<ListFill::Open> opens;
    for (const Command& part : parts)
        opens.push_back(m_context.data->listQuery(part));
    m_model->fill(std::move(opens), reader);
    // The list emptied before its fill started; no hint says that nothing matches while it looks.
    showEmptyHint();
}

void RecordListPanel::fillProgressed(int rows)
{
    // Columns fit the first screenful as soon as it shows.
    if (m_firstScreen) {
        m_firstScreen = false;
        m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    }
    m_loaded = rows;
    m_sinceRows.restart();
    setStatus(
        rows == 1 ? u"Loading ... 1 record"_s : u"Loading ... %1 records"_s.arg(QLocale().toString(rows)));
}

int RecordListPanel::s_waitThresholdMs = 2000;

void RecordListPanel::setWaitThreshold(int milliseconds)
{
    s_waitThresholdMs = milliseconds;
}

void RecordListPanel::showWaiting()
{
    if (!isFilling()) {
        m_waiting->stop();
        return;
    }
    // A read that gets no rows for a while says so, with how to stop it: a stalled server or a long
    // search on it would otherwise look like a frozen "Loading ...".
    const qint64 waited = m_sinceRows.elapsed();
    if (waited < s_waitThresholdMs)
        return;
    const QString seconds = QLocale().toString(waited / 1000);
    setStatus(m_loaded > 0
            ? u"Waiting for the database... %1 s since the last of %2 records (Esc stops)"_s.arg(
                seconds, QLocale().toString(m_loaded))
            : u"Waiting for the database... %1 s (Esc stops)"_s.arg(seconds));
}

void RecordListPanel::setTotals(Totals totals)
{
    m_totals = std::move(totals);
    // Ticks change the totals of the ticked rows; a moment's pause lets "Select/Deselect all" and
    // quick clicks count once.
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(150);
    connect(pause, &QTimer::timeout, this, &RecordListPanel::computeTotals);
    connect(m_model, &QAbstractItemModel::dataChanged, pause, qOverload<>(&QTimer::start));
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_totalsJob.requestStop();
        ++m_totalsGeneration;
        showTotals(QString());
    });
}

void RecordListPanel::computeTotals()
{
    if (!m_totals || m_model->isFilling())
        return;
    m_totalsJob.requestStop();
    const quint64 generation = ++m_totalsGeneration;
    auto snapshot = std::make_shared<CheckableRowModel::TextSnapshot>(m_model->textSnapshot());
    m_totalsJob
        = Background::run(this, [this, snapshot, totals = m_totals, generation](const Background::Job& job) {
              QString text = snapshot->rows.empty() ? QString() : totals(*snapshot);
              if (!job.stopRequested()) {
                  job.post([this, text = std::move(text), generation] {
                      if (generation == m_totalsGeneration)
                          showTotals(text);
                  });
              }
          });
}

void RecordListPanel::showTotals(const QString& text)
{
    m_totalsText = text;
    if (m_totalsLine && isVisible())
        m_totalsLine(text);
}

void RecordListPanel::fillFinished(const CheckableRowModel::FillOutcome& outcome)
{
    m_waiting->stop();
    m_stoppedEmpty = m_model->rowCount() == 0 && (outcome.stopped || !outcome.error.description.isEmpty());
    showEmptyHint();
    computeTotals();
    const int count = m_model->rowCount();
    const QString number = QLocale().toString(count);
    if (!outcome.stopped && !outcome.error.description.isEmpty()) {
        if (const QString nothing = nothingToListFor(outcome.error); !nothing.isEmpty()) {
            m_stoppedEmpty = false; // there is nothing to list, rather than a search cut short
            showEmptyHint();
            setStatus(nothing);
            return;
        }
        QString firstLine = u"Fatal Error: Cannot continue"_s;
        DbError error = outcome.error;
        const QString missing = m_context.data->missingNamesAfterFirstFailure(error);
        if (!missing.isEmpty())
            error.description += u'\n' + missing;
        // The rows listed before the failure stay, as after a stop, and the status line says why
        // the list ends there.
        setStatus(count == 0 ? QString()
                             : u"Stopped: %1 (%2 %3 listed)"_s.arg(
                                 outcome.error.description.section(u'\n', 0, 0).trimmed(), number,
                                 count == 1 ? u"record"_s : u"records"_s));
        m_context.data->reportFailure(firstLine, error);
        return;
    }
    if (outcome.stopped)
        setStatus(u"Stopped after %1 records"_s.arg(number));
    else if (count == 0)
        setStatus(m_emptyMessage);
    else
        setStatus(u"%1 %2 %3"_s.arg(number, m_kind, count == 1 ? u"record"_s : u"records"_s)
            + (m_foundFor.isEmpty() ? QString()
                                    : u" holding \u201c%1\u201d, within the filters"_s.arg(m_foundFor)));
    if (count > 0) {
        // Columns fit their texts; the header samples a bounded number of rows, so long lists stay fast.
        m_list->header()->resizeSections(QHeaderView::ResizeToContents);
        // The list starts at its first row: in a long list the last is the wrong place to begin.
        m_list->scrollToTop();
    }
}

bool RecordListPanel::isFilling() const
{
    return m_model->isFilling();
}

void RecordListPanel::stopFill()
{
    if (isFilling())
        m_model->stopFill();
}

void RecordListPanel::waitForFill()
{
    if (!isFilling())
        return;
    QProgressDialog dialog(u"Waiting for the list to be complete..."_s, u"Stop"_s, 0, 0, this);
    dialog.setObjectName(u"dlgListLoading"_s);
    dialog.setWindowTitle(AppInfo::AppTitle);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    connect(&dialog, &QProgressDialog::canceled, this, &RecordListPanel::stopFill);
    connect(
        m_model, &CheckableRowModel::fillFinished, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    // The fill may have ended between the test above and this point.
    if (isFilling())
        dialog.exec();
}

void RecordListPanel::searchClicked()
{
    if (isFilling())
        stopFill();
    else
        Search();
}

void RecordListPanel::exportList()
{
    waitForFill();
    ListExport::run(m_list, m_context.messenger, &m_context.preferences, m_showsSecrets);
}

void RecordListPanel::printList()
{
    waitForFill();
    ListPrint::run(m_list, m_title ? m_title->text() : QString(), filterSummary(), m_context.messenger,
        window(), m_context.clock.now());
}

QString RecordListPanel::filterSummary() const
{
    // The view's own choices, in words; a date-or-name group says only its selected option.
    const auto inDateGroup = [](const QWidget* widget) {
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (qobject_cast<const OrderDateListBy*>(parent))
                return true;
        }
        return false;
    };
    QStringList items;
    for (const QLabel* caption : findChildren<QLabel*>()) {
        QWidget* buddy = caption->buddy();
        if (!buddy || !buddy->isEnabled() || buddy == m_findBox || inDateGroup(buddy))
            continue;
        QString value;
        if (const auto* box = qobject_cast<const QComboBox*>(buddy))
            value = box->currentText().trimmed();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(buddy))
            value = edit->text().trimmed();
        if (!value.isEmpty())
            items << QString(caption->text()).remove(u'&').trimmed() + u' ' + value;
    }
    for (const OrderDateListBy* group : findChildren<OrderDateListBy*>())
        items << group->describe();
    for (const QRadioButton* option : findChildren<QRadioButton*>()) {
        if (option->isChecked() && !inDateGroup(option))
            items << QString(option->text()).remove(u'&');
    }
    for (const QCheckBox* box : findChildren<QCheckBox*>()) {
        if (box->isChecked() && box != m_selectAll)
            items << QString(box->text()).remove(u'&');
    }
    if (!findText().isEmpty())
        items << u"Find: "_s + findText();
    return items.join(u"; "_s);
}

void RecordListPanel::searchUnlessRestoring()
{
    if (!m_restoringChoices)
        Search();
}

void RecordListPanel::sortChosen(int position, qint16& remembered)
{
    if (m_restoringChoices || m_model->rowCount() == 0 || position == remembered)
        return;
    remembered = qint16(position);
    Search();
}
