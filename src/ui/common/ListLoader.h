#pragma once

#include "CheckableRowModel.h"
#include "data/DbTypes.h"

#include <QObject>
#include <functional>
#include <memory>

class QThread;
class ResultSet;

// Reads the rest of a query's result on a worker thread and hands the rows over in batches, so
// that a long list fills while the window keeps painting. The result's statement is used by the
// worker alone from the start on; the connection's other calls wait on its lock.
class ListLoader : public QObject {
    Q_OBJECT

public:
    using Rows = CheckableRowModel::Rows;
    // Adds the row the result stands on to the batch.
    using ReadRow = std::function<void(Rows&)>;

    struct Outcome {
        bool stopped = false; // stopped before the end of the result
        DbError error; // a failed fetch; description empty when none
    };

    explicit ListLoader(QObject* parent = nullptr);
    ~ListLoader() override;

    // Starts reading. read reads the current row of *result. onRows receives each batch on this
    // object's thread, onFinished the outcome once the last batch was handed over.
    void start(std::unique_ptr<ResultSet> result, ReadRow read, std::function<void(Rows&&)> onRows,
        std::function<void(const Outcome&)> onFinished);
    bool isRunning() const { return m_thread != nullptr; }
    // Stops the worker and waits for it. The rows read so far are handed over and onFinished runs,
    // unless discard, when nothing more is handed over or told.
    void stop(bool discard = false);

private:
    struct State;
    void deliver();
    void complete();

    std::shared_ptr<State> m_state;
    QThread* m_thread = nullptr;
    quint64 m_generation = 0;
    bool m_discard = false;
    std::function<void(Rows&&)> m_onRows;
    std::function<void(const Outcome&)> m_onFinished;
};
