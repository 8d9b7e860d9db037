#include "ListFill.h"

#include "data/ResultSet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <mutex>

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
} // namespace

// What the worker and this object share; the worker holds it until it returns.
struct ListFill::State {
    std::unique_ptr<ResultSet> result;
    ReadRow read;

    std::mutex mutex; // guards what follows
    Rows pending;
    bool deliveryPosted = false;
    Outcome outcome;
};

ListFill::ListFill(QObject* parent)
    : QObject(parent)
{
}

ListFill::~ListFill()
{
    stop(true);
}

void ListFill::start(std::unique_ptr<ResultSet> result, ReadRow read, std::function<void(Rows&&)> onRows,
    std::function<void(const Outcome&)> onFinished)
{
    stop(true);
    m_discard = false;
    m_onRows = std::move(onRows);
    m_onFinished = std::move(onFinished);
    m_state = std::make_shared<State>();
    m_state->result = std::move(result);
    m_state->read = std::move(read);
    m_running = true;
    const quint64 generation = ++m_generation;

    const std::shared_ptr<State> state = m_state;
    m_job = Background::run(
        this,
        [state, this, generation](const Background::Job& job) {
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
            Rows batch;
            QElapsedTimer timer;
            timer.start();
            bool ended = false;
            qint64 count = 0;
            qint64 bytesHandedOver = 0;
            while (!job.stopRequested()) {
                if (!state->result->next()) {
                    ended = true;
                    break;
                }
                state->read(batch);
                if ((++count & 255) == 0
                    && (timer.elapsed() >= batchMilliseconds(count)
                        || batch.textBytes() >= batchBytes(bytesHandedOver + batch.textBytes()))) {
                    bytesHandedOver += batch.textBytes();
                    handOver(batch);
                    timer.restart();
                }
            }
            handOver(batch);
            {
                const std::lock_guard lock(state->mutex);
                state->outcome.stopped = !ended;
                state->outcome.error = state->result->error();
            }
            // The statement is freed here, on the thread that used it last.
            state->read = nullptr;
            state->result.reset();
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
    m_job.wait();
    m_running = false;
    ++m_generation; // what the worker posted and is still on its way does nothing
    deliver();
    Outcome outcome;
    {
        const std::lock_guard lock(m_state->mutex);
        outcome = m_state->outcome;
    }
    m_state.reset();
    const auto onFinished = std::move(m_onFinished);
    m_onRows = nullptr;
    m_onFinished = nullptr;
    if (!m_discard && onFinished)
        onFinished(outcome);
}
