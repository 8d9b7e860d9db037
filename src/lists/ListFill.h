#pragma once

#include "RowBatch.h"
#include "core/Background.h"
#include "data/DbTypes.h"

#include <QObject>
#include <functional>
#include <memory>

class ResultSet;

// Reads the rest of a query's result on a worker thread and hands the rows over in batches, so that
// a long list fills while the window keeps painting. From start() on, the result is read by the
// worker alone; the connection's other users wait on its lock for each block it fetches.
class ListFill : public QObject {
    Q_OBJECT

public:
    using Rows = RowBatch;
    // Adds the row the result stands on to the batch.
    using ReadRow = std::function<void(Rows&)>;

    struct Outcome {
        bool stopped = false; // stopped before the end of the result
        DbError error; // a failed fetch; description empty when none
    };

    explicit ListFill(QObject* parent = nullptr);
    ~ListFill() override;

    // Starts reading. read reads the current row of *result. onRows receives each batch on this
    // object's thread, onFinished the outcome once the last batch was handed over.
    void start(std::unique_ptr<ResultSet> result, ReadRow read, std::function<void(Rows&&)> onRows,
        std::function<void(const Outcome&)> onFinished);
    bool isRunning() const { return m_running; }
    // Stops the worker and waits for it. The rows read so far are handed over and onFinished runs,
    // unless discard, when nothing more is handed over or told.
    void stop(bool discard = false);

private:
    struct State;
    void deliver();
    void complete();

    std::shared_ptr<State> m_state;
    Background::Job m_job;
    bool m_running = false;
    quint64 m_generation = 0;
    bool m_discard = false;
    std::function<void(Rows&&)> m_onRows;
    std::function<void(const Outcome&)> m_onFinished;
};
