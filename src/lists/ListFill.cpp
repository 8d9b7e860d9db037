#include "ListFill.h"

#include "data/ResultSet.h"
#include "data/StatementCancel.h"

#include <QElapsedTimer>

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace {
// A batch is handed over after this long, so that the count and the scroll bar move steadily
// without a model update per row. The view lays out all its rows again after each batch, so a
// long list gets fewer, larger batches.
qint64 batchMilliseconds(qint64 rowsRead)
{
    return std::max<qint64>(80, rowsRead / 4000);
}
// A batch is also handed over once its texts take this many bytes, so that rows on their way stay
// small beside the list itself.
qint64 batchBytes(qint64 bytesRead)
{
    return std::max<qint64>(2 << 20, bytesRead / 16);
}
// The first batch goes as soon as it fills a screen, so that the list shows at once.
constexpr qint64 FirstBatchRows = 200;
} // namespace

// What the worker and this object share; the worker holds it until it returns.
struct ListFill::State {
    std::vector<Open> parts;
    MakeReader makeReader;
    // Ends the statement the worker waits on when the fill is stopped.
    std::shared_ptr<StatementCancel> cancel = StatementCancel::create();

    std::mutex mutex; // guards what follows
    Rows pending;
    bool deliveryPosted = false;
    Outcome outcome;
    bool settled = false; // the outcome is the worker's last word
};

ListFill::ListFill(QObject* parent)
    : QObject(parent)
{
}

ListFill::~ListFill()
{
    // The worker owns what it reads with and lets go of it on its own thread once the cancelled
    // statement returns; what it posts after this is dropped with this object.
    stop(true);
}

void ListFill::start(Open open, MakeReader makeReader, std::function<void(Rows&&)> onRows,
    std::function<void(const Outcome&)> onFinished)
{
    std::vector<Open> parts;
    parts.push_back(std::move(open));
    start(std::move(parts), std::move(makeReader), std::move(onRows), std::move(onFinished));
}

void ListFill::start(std::vector<Open> parts, MakeReader makeReader, std::function<void(Rows&&)> onRows,
    std::function<void(const Outcome&)> onFinished)
{
    stop(true);
    m_discard = false;
    m_onRows = std::move(onRows);
    m_onFinished = std::move(onFinished);
    m_state = std::make_shared<State>();
    m_state->parts = std::move(parts);
    m_state->makeReader = std::move(makeReader);
    m_running = true;
    const quint64 generation = ++m_generation;

    const std::shared_ptr<State> state = m_state;
    m_job = Background::run(
        this,
        // The worker owns what it reads with (state); it uses this only in calls posted back, which
        // are dropped once this object is gone.
        [state, this, generation](const Background::Job& job) {
            const StatementCancel::Scope cancellable(state->cancel);
            const auto handOver = [&](Rows& batch) {
                if (batch.empty())
                    return;
                const std::lock_guard lock(state->mutex);
                state->pending.append(std::move(batch));
                if (!state->deliveryPosted) {
                    state->deliveryPosted = true;
                    job.post([this, generation] {
                        if (generation == m_generation)
                            deliver();
                    });
                }
            };
            const auto settle = [&](bool ended, const DbError& error) {
                const std::lock_guard lock(state->mutex);
                state->outcome.stopped = !ended;
                state->outcome.error = error;
                state->settled = true;
            };
            size_t partsRead = 0;
            DbError error;
            qint64 count = 0;
            qint64 bytesHandedOver = 0;
            std::unordered_set<qint64> earlier; // keys listed by the parts before this one
            Rows batch;
            QElapsedTimer timer;
            timer.start();
            for (size_t part = 0; part < state->parts.size() && !job.stopRequested(); ++part) {
                const bool last = part + 1 == state->parts.size();
                ResultSet result = state->parts[part](&error);
                state->parts[part] = nullptr;
                if (!result.isOpen()) {
                    settle(true, error);
                    return;
                }
                const ReadRow read = state->makeReader(result);
                bool ended = false;
                while (!job.stopRequested()) {
                    if (!result.next()) {
                        ended = true;
                        break;
                    }
                    read(batch);
                    const RowBatch::Item& added = batch.items().back();
                    if (added.tagKind == RowBatch::TagKind::Integer) {
                        if (!last) {
                            earlier.insert(added.key);
                        } else if (!earlier.empty() && earlier.count(added.key) > 0) {
                            batch.removeLast();
                            continue;
                        }
                    }
                    ++count;
                    if (count == FirstBatchRows
                        || ((count & 255) == 0
                            && (timer.elapsed() >= batchMilliseconds(count)
                                || batch.textBytes() >= batchBytes(bytesHandedOver + batch.textBytes())))) {
                        bytesHandedOver += batch.textBytes();
                        handOver(batch);
                        timer.restart();
                    }
                }
                // What a quick part found shows while the next one reads.
                bytesHandedOver += batch.textBytes();
                handOver(batch);
                error = result.error();
                if (!ended || !error.description.isEmpty())
                    break;
                ++partsRead;
            }
            settle(partsRead == state->parts.size() || !error.description.isEmpty(), error);
            // The reader and the statement are freed here, on the thread that used them last.
        },
        [this, generation] {
            if (generation == m_generation && m_running)
                complete();
        });
}

void ListFill::stop(bool discard)
{
    if (!m_running)
        return;
    m_discard = m_discard || discard;
    m_job.requestStop();
    m_state->cancel->cancel();
    complete();
}

void ListFill::deliver()
{
    if (!m_state)
        return;
    Rows rows;
    {
        const std::lock_guard lock(m_state->mutex);
        std::swap(rows, m_state->pending);
        m_state->deliveryPosted = false;
    }
    if (!m_discard && !rows.empty() && m_onRows)
        m_onRows(std::move(rows));
}

void ListFill::complete()
{
    m_running = false;
    ++m_generation; // what the worker posted and is still on its way does nothing
    deliver();
    Outcome outcome;
    {
        const std::lock_guard lock(m_state->mutex);
        outcome = m_state->outcome;
        // A worker that has not said its last word was stopped (it may wait on the database).
        if (!m_state->settled)
            outcome = Outcome { true, {} };
    }
    m_state.reset();
    const auto onFinished = std::move(m_onFinished);
    m_onRows = nullptr;
    m_onFinished = nullptr;
    if (!m_discard && onFinished)
        onFinished(outcome);
}
