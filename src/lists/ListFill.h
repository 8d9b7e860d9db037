#pragma once

#include "RowBatch.h"
#include "core/Background.h"
#include "data/DbTypes.h"
#include "data/ResultSet.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Opens a list's query and reads its result on a worker thread, handing the rows over in batches,
// so that a long list fills while the window keeps painting and never waits for the database. The
// result is read by the worker alone; where the list shares the window's connection, the
// connection's other users wait on its lock for each block it fetches.
class ListFill : public QObject {
    Q_OBJECT

public:
    using Rows = RowBatch;
    // Adds the row the result stands on to the batch.
    using ReadRow = std::function<void(Rows&)>;
    // Opens the query (on the worker); a result that is not open failed, as error tells.
    using Open = std::function<ResultSet(DbError* error)>;
    // The row reader of an open result, made on the worker once the result is open.
    using MakeReader = std::function<ReadRow(const ResultSet&)>;

    struct Outcome {
        bool stopped = false; // stopped before the end of the result
        DbError error; // a failed fetch; description empty when none
    };

    explicit ListFill(QObject* parent = nullptr);
    ~ListFill() override;

    // Starts opening and reading. onRows receives each batch on this object's thread (the first one
    // as soon as a screenful is read), onFinished the outcome once the last batch was handed over; a
    // query that could not be opened ends with its error.
    void start(Open open, MakeReader makeReader, std::function<void(Rows&&)> onRows,
        std::function<void(const Outcome&)> onFinished);
    // The same for a list read in parts, one query after the other: each part's rows are handed
    // over as soon as it ends, and a row whose integer key an earlier part listed is left out (a
    // quick query for whole values first, then the slower one for all matches).
    void start(std::vector<Open> parts, MakeReader makeReader, std::function<void(Rows&&)> onRows,
        std::function<void(const Outcome&)> onFinished);
    bool isRunning() const { return m_running; }
    // Stops the fill at once, without waiting for a worker that waits on the database: the rows
    // handed over so far stay and onFinished runs, unless discard, when nothing more is handed over
    // or told. The statement the worker waits on is cancelled; the worker lets go of its result on
    // its own thread when the driver returns. Deleting the fill stops it so, discarding.
    void stop(bool discard = false);
    // Waits until the last worker has returned; what it posted is then on its way, or dropped.
    // For tests that must know nothing more will arrive; the window never calls it.
    void waitForWorker() const { m_job.wait(); }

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
