#pragma once

#include "data/BulkChanges.h"

#include <QString>
#include <functional>

class QWidget;

// Runs a bulk change (BulkChanges) on a worker thread behind a modal progress dialog that counts
// the records done of the total and offers Cancel, which stops after the current batch. Returns
// once the work has ended; the window keeps painting meanwhile. While it runs the worker is the
// only user of the database access: the dialog is modal, and nothing else on the window thread
// sends a statement.
namespace BulkProgress {

using Work = std::function<BulkChanges::Outcome(const BulkChanges::Control& control)>;

BulkChanges::Outcome run(QWidget* parent, const QString& text, int total, const Work& work);

// "N of M records were changed." style summaries of an outcome, for the message after it. what is
// the past participle ("changed", "deleted", "restored").
QString summary(const BulkChanges::Outcome& outcome, int total, const QString& what);

} // namespace BulkProgress
