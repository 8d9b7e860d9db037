/*
 * Adds a find bar over a list. Typing starts a background search of the model's text snapshot
 * across the shown columns after a 200 ms pause. Enter, Shift+Enter, Next and Previous then step
 * through the matching rows. m_current tells whether m_found fits the current text and rows, and
 * m_match indexes m_found, with -1 meaning no match is shown yet. Each search bumps m_generation,
 * and a result posted back from an older search is dropped. Any change to the model's rows marks
 * the results stale, so the next step searches again.
 */
#include "FindBar.h"

#include "FlatListView.h"
#include "NamedButton.h"
#include "lists/CheckableRowModel.h"
#include "lists/ListFind.h"
#include "ui/common/ListExport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

FindBar::FindBar(FlatListView* list, CheckableRowModel* model, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
    , m_model(model)
{
    setObjectName(u"fraFind"_s);
    auto* caption = new QLabel(u"Find in list:"_s, this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(u"txtFind"_s);
    m_text->setAccessibleName(u"Find in list"_s);
    m_text->setPlaceholderText(u"text in the shown columns"_s);
    m_text->setClearButtonEnabled(true);
    caption->setBuddy(m_text);
    m_text->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setObjectName(u"lblFindCount"_s);
    // The width is set up front for the longest expected count, so the layout does not jump as the
    // count changes.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(u"1,000,000 of 1,000,000"_s));
    QPushButton* previous = namedButton(u"cmdFindPrevious"_s, u"Previous"_s, this, false);
    QPushButton* next = namedButton(u"cmdFindNext"_s, u"Next"_s, this, false);
    QPushButton* close = namedButton(u"cmdFindClose"_s, u"Close"_s, this, false);
    connect(previous, &QPushButton::clicked, this, &FindBar::previous);
    connect(next, &QPushButton::clicked, this, &FindBar::next);
    connect(close, &QPushButton::clicked, this, &FindBar::close);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(close);

    // Typing searches after a short pause, not at every key.
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(200);
    connect(pause, &QTimer::timeout, this, [this] {
        // Enter or F3 during the pause already searches for this text; a second search would
        // start over and lose that step.
        if (m_text->text() == m_searched)
            return;
        // A pending step of 0 still moves forward once the results arrive, so typing alone goes to
        // the first match after the current row.
        m_pendingStep = 0;
        m_match = -1;
        search();
    });
    connect(m_text, &QLineEdit::textChanged, this, [this, pause] {
        // Clearing m_searched lets the pause search run for the new text.
        m_current = false;
        m_searched.clear();
        m_count->clear();
        pause->start();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &FindBar::rowsChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &FindBar::rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FindBar::rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FindBar::rowsChanged);
    hide();
}

void FindBar::open()
{
    QWidget::show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::close()
{
    // A search that is still running stops without posting its rows.
    m_job.requestStop();
    hide();
    m_list->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter steps backward, and the key is consumed either way.
            step(key->modifiers() & Qt::ShiftModifier ? -1 : +1);
            return true; // never the view's Search
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::rowsChanged()
{
    m_current = false;
    m_match = -1;
    // The old matches no longer fit the rows. The next step searches again.
    if (isVisible() && !m_text->text().isEmpty())
        m_count->setText(u"rows changed"_s);
}

void FindBar::step(int direction)
{
    if (m_text->text().isEmpty()) {
        open();
        return;
    }
    // The direction is kept for found(), which takes the step once the new results are in.
    if (!m_current) {
        m_pendingStep = direction;
        search();
        return;
    }
    if (m_found.empty())
        return;
    const int count = int(m_found.size());
    if (m_match < 0) {
        // From the current row on, as a reader expects.
        const int from = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
        int match = direction > 0 ? 0 : count - 1;
        for (int i = 0; i < count; ++i) {
            const int candidate = direction > 0 ? i : count - 1 - i;
            if (direction > 0 ? m_found[size_t(candidate)] > from : m_found[size_t(candidate)] < from) {
                match = candidate;
                break;
            }
        }
        show(match);
        return;
    }
    // This wraps at both ends. Match 2 of 3 stepping +1 gives (2+1+3)%3 = 0, and match 0 stepping
    // -1 gives 2.
    show((m_match + direction + count) % count);
}

void FindBar::search()
{
    const QString text = m_text->text();
    // This is set first, so the pause timer skips a text that Enter or F3 has already searched.
    m_searched = text;
    m_job.requestStop();
    // Even an empty search bumps the generation, so a late result for the old text is dropped.
    const quint64 generation = ++m_generation;
    if (text.isEmpty()) {
        m_found.clear();
        m_current = true;
        m_count->clear();
        return;
    }
    std::vector<int> columns;
    for (const CsvWriter::Column& column : ListExport::shownColumns(m_list))
        columns.push_back(column.index);
    m_count->setText(u"finding..."_s);
    // The worker reads a snapshot held by a shared pointer, not the model, while the window thread
    // goes on changing the model.
    auto snapshot = std::make_shared<CheckableRowModel::TextSnapshot>(m_model->textSnapshot());
    m_job = Background::run(this, [this, snapshot, columns, text, generation](const Background::Job& job) {
        std::vector<int> rows = ListFind::rows(*snapshot, columns, text, job.stopFlag());
        if (!job.stopRequested())
            job.post(
                [this, rows = std::move(rows), generation]() mutable { found(std::move(rows), generation); });
    });
}

void FindBar::found(std::vector<int> rows, quint64 generation)
{
    // Only the newest search's rows are taken.
    if (generation != m_generation)
        return; // a newer search runs
    m_found = std::move(rows);
    m_current = true;
    m_match = -1;
    if (m_found.empty()) {
        m_count->setText(u"Not found"_s);
        return;
    }
    m_count->setText(u"%1 found"_s.arg(QLocale().toString(qlonglong(m_found.size()))));
    // With m_match at -1, this step starts from the list's current row.
    step(m_pendingStep < 0 ? -1 : +1);
    m_pendingStep = 0;
}

void FindBar::show(int match)
{
    m_match = match;
    // Entries of m_found are view rows of the model, so they index it directly.
    const QModelIndex index = m_model->index(m_found[size_t(match)], 0);
    m_list->setCurrentIndex(index); // selects the row, as a click does; ticks stay as they are
    m_list->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_count->setText(
        u"%1 of %2"_s.arg(QLocale().toString(match + 1), QLocale().toString(qlonglong(m_found.size()))));
}
