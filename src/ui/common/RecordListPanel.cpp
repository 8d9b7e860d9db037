#include "RecordListPanel.h"

#include "ListExport.h"
#include "ListLoader.h"
#include "ListSort.h"
#include "NamedButton.h"
#include "core/AppInfo.h"
#include "data/AppContext.h"
#include "data/DataAccess.h"
#include "data/ResultSet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Rows read at once on Search before the worker takes over: more than a screen holds.
constexpr size_t FirstScreenRows = 200;
constexpr qint64 FirstScreenMilliseconds = 50;
} // namespace

RecordListPanel::RecordListPanel(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_loader(new ListLoader(this))
{
}

RecordListPanel::~RecordListPanel()
{
    m_loader->stop(true);
    cancelSort();
    for (QThread* thread : std::as_const(m_sortThreads)) {
        thread->wait();
        delete thread;
    }
}

QLabel* RecordListPanel::title(const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    label->setStyleSheet(
        u"background-color: palette(highlight); color: palette(highlighted-text); padding: 4px;"_s);
    return label;
}

QTreeView* RecordListPanel::createList(
    const QString& name, const QString& accessibleName, const QStringList& headers)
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
    // Before the first search every column is as wide as its header.
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    // A header click sorts the rows listed, in place; a second click on it reverses the order.
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    connect(m_list->header(), &QHeaderView::sortIndicatorChanged, this, &RecordListPanel::sortRequested);
    ListExport::addToContextMenu(m_list, m_context.messenger, [this] {
        finishLoad();
        return true;
    });
    return m_list;
}

QCheckBox* RecordListPanel::createSelectAll(const QString& name)
{
    auto* box = new QCheckBox(u"Select/Deselect all"_s, this);
    box->setObjectName(name);
    m_selectAll = box;
    connect(box, &QCheckBox::clicked, this, [this](bool checked) {
        finishLoad();
        m_model->setAllChecked(checked);
    });
    return box;
}

QPushButton* RecordListPanel::createClearAll(const QString& name)
{
    QPushButton* clear = button(name, u"Clear All"_s);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (isFilling())
            m_loader->stop(true);
        cancelSort();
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
    l->setBuddy(buddy);
    return l;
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
    for (QWidget* widget : commands) {
        if (auto* command = qobject_cast<QAbstractButton*>(widget))
            connect(command, &QAbstractButton::clicked, this, &RecordListPanel::finishLoad);
    }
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

void RecordListPanel::setSearchButton(QPushButton* search)
{
    m_search = search;
    // Outside a dialog a button answers Enter only when it is an auto-default one.
    search->setAutoDefault(true);
    search->setDefault(true);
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
    if (auto* button = qobject_cast<QPushButton*>(focus); enter && button && button != m_search && button->isEnabled()) {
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
        stopLoad();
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
    m_loader->stop(true);
    cancelSort();
    m_sortPending = false;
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

void RecordListPanel::loadRows(
    ResultSet result, const RowReaderFactory& reader, const QString& kind, const QString& emptyMessage)
{
    clearForSearch();
    m_kind = kind;
    m_emptyMessage = emptyMessage;
    // A query that could not start was reported where it ran; it is no empty result.
    if (!result.isOpen())
        return;
    // On the heap, so that the reader's reference to it stays valid when the worker takes it.
    auto owned = std::make_unique<ResultSet>(std::move(result));
    // A fetch that fails is reported here, on the window's thread, once the reading ends.
    owned->onFetchFailure({});
    ListLoader::ReadRow read = reader(*owned);
    CheckableRowModel::Rows first;
    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    while (first.size() < FirstScreenRows && timer.elapsed() < FirstScreenMilliseconds) {
        if (!owned->next()) {
            ended = true;
            break;
        }
        read(first);
    }
    m_model->appendRows(std::move(first));
    if (ended) {
        fillEnded(false, owned->error().description);
        if (!owned->error().description.isEmpty())
            m_context.data->reportFailure(u"Fatal Error: Cannot continue"_s, owned->error());
        return;
    }
    m_list->header()->resizeSections(QHeaderView::ResizeToContents);
    setStatus(u"Loading ... %1 records"_s.arg(QLocale().toString(m_model->rowCount())));
    m_loader->start(
        std::move(owned), std::move(read),
        [this](CheckableRowModel::Rows&& rows) { rowsArrived(std::move(rows)); },
        [this](const ListLoader::Outcome& outcome) {
            fillEnded(outcome.stopped, outcome.error.description);
            if (!outcome.stopped && !outcome.error.description.isEmpty())
                m_context.data->reportFailure(u"Fatal Error: Cannot continue"_s, outcome.error);
        });
}

void RecordListPanel::rowsArrived(CheckableRowModel::Rows&& rows)
{
    m_model->appendRows(std::move(rows));
    setStatus(u"Loading ... %1 records"_s.arg(QLocale().toString(m_model->rowCount())));
}

void RecordListPanel::fillEnded(bool stopped, const QString& errorText)
{
    const int count = m_model->rowCount();
    const QString number = QLocale().toString(count);
    if (!stopped && !errorText.isEmpty()) {
        // What was read before the failure is not the whole result: no part of it is shown.
        m_model->clear();
        setStatus(QString());
        if (m_waitLoop)
            m_waitLoop->quit();
        m_sortPending = false;
        return;
    }
    if (stopped)
        setStatus(u"Stopped after %1 records"_s.arg(number));
    else if (count == 0)
        setStatus(m_emptyMessage);
    else
        setStatus(u"%1 %2 %3"_s.arg(number, m_kind, count == 1 ? u"record"_s : u"records"_s));
    if (count > 0) {
        // Columns fit their texts; the header samples a bounded number of rows, so long lists stay fast.
        m_list->header()->resizeSections(QHeaderView::ResizeToContents);
        // The list starts at its first row: in a long list the last is the wrong place to begin.
        m_list->scrollToTop();
    }
    if (m_waitLoop)
        m_waitLoop->quit();
    if (m_sortPending) {
        m_sortPending = false;
        startSort(m_list->header()->sortIndicatorSection(), m_list->header()->sortIndicatorOrder());
    }
}

bool RecordListPanel::isFilling() const
{
    return m_loader->isRunning();
}

void RecordListPanel::stopLoad()
{
    if (isFilling())
        m_loader->stop();
}

void RecordListPanel::finishLoad()
{
    if (!isFilling() || m_waitLoop)
        return;
    QProgressDialog dialog(u"Waiting for the list to be complete..."_s, u"Stop"_s, 0, 0, this);
    dialog.setObjectName(u"dlgListLoading"_s);
    dialog.setWindowTitle(AppInfo::AppTitle);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    connect(&dialog, &QProgressDialog::canceled, this, &RecordListPanel::stopLoad);
    QEventLoop loop;
    m_waitLoop = &loop;
    dialog.show();
    loop.exec();
    m_waitLoop = nullptr;
}

void RecordListPanel::searchClicked()
{
    if (isFilling())
        stopLoad();
    else
        Search();
}

void RecordListPanel::exportList()
{
    finishLoad();
    ListExport::run(m_list, m_context.messenger);
}

void RecordListPanel::sortRequested(int column, Qt::SortOrder order)
{
    if (column < 0)
        return;
    if (isFilling()) {
        m_sortPending = true; // sorted once the list is complete
        return;
    }
    startSort(column, order);
}

void RecordListPanel::cancelSort()
{
    ++m_sortGeneration;
    if (m_sortCancel)
        m_sortCancel->store(true);
    m_sortCancel.reset();
}

// The order is worked out on a worker thread from a snapshot of the rows' texts, so that the window
// keeps painting; the rows move when it is ready, unless they changed meanwhile.
void RecordListPanel::startSort(int column, Qt::SortOrder order)
{
    cancelSort();
    if (column < 0 || m_model->rowCount() < 2)
        return;
    auto texts = std::make_shared<CheckableRowModel::TextSnapshot>(m_model->textSnapshot());
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::vector<int>>();
    m_sortCancel = cancel;
    const quint64 generation = m_sortGeneration;
    const QLocale locale;
    QThread* thread = QThread::create([texts, cancel, result, column, order, locale] {
        *result = ListSort::order(texts->rows, column, order, locale, cancel.get());
    });
    m_sortThreads << thread;
    connect(
        thread, &QThread::finished, this,
        [this, thread, result, generation] {
            m_sortThreads.removeOne(thread);
            thread->wait();
            delete thread;
            if (generation != m_sortGeneration || result->size() != size_t(m_model->rowCount()))
                return;
            m_model->reorder(*result);
        },
        Qt::QueuedConnection);
    thread->start();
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
