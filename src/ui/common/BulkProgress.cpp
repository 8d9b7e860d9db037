/*
 * Runs a bulk change's work on a background job behind a window-modal progress dialog, and turns
 * the outcome into a message of one or more lines. run() gives the work a Control whose stop flag
 * is the job's and whose progress callback posts dialog updates to the window thread. It then runs
 * a local event loop until the job's end callback quits it. Cancel only asks for a stop, and the
 * work decides when to end. run() always waits for the job before it returns the outcome, which
 * summary() then reads.
 */
#include "BulkProgress.h"

#include "core/AppInfo.h"
#include "core/Background.h"

#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace BulkProgress {

BulkChanges::Outcome run(QWidget* parent, const QString& text, int total, const Work& work)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(u"dlgBulkProgress"_s);
    dialog.setWindowTitle(AppInfo::AppTitle);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setRange(0, total);
    // Without these two settings the dialog would reset and hide as soon as the value reached the
    // total, before the work has returned.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // A change of a few records ends before the dialog would show.
    dialog.setMinimumDuration(300);
    const QLocale locale;
    // For example, the text "Deleting" with 1200 of 5000 done gives "Deleting", then a new line,
    // then "1,200 of 5,000 records" in an English locale.
    const auto label = [&](int done) {
        return u"%1\n%2 of %3 records"_s.arg(text, locale.toString(done), locale.toString(total));
    };
    dialog.setLabelText(label(0));
    dialog.setValue(0);

    BulkChanges::Outcome outcome;
    QEventLoop loop;
    bool finished = false;
    // The work and its callbacks capture locals of run() by reference. That holds only because
    // run() does not return before job.wait().
    const Background::Job job = Background::run(
        &dialog,
        [&work, &outcome, &dialog, &label](const Background::Job& self) {
            BulkChanges::Control control;
            control.stop = self.stopFlag();
            control.progress = [&self, &dialog, &label](int done) {
                // The update is posted rather than made here, because this callback runs on the
                // worker and the dialog belongs to the window thread.
                self.post([&dialog, &label, done] {
                    // After Cancel, the label keeps the "Stopping..." text, but the bar still
                    // moves with each batch.
                    if (!dialog.wasCanceled())
                        dialog.setLabelText(label(done));
                    dialog.setValue(done);
                });
            };
            outcome = work(control);
        },
        [&] {
            finished = true;
            loop.quit();
        });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        job.requestStop();
        dialog.setLabelText(u"Stopping after the records in hand..."_s);
    });
    // This shows the dialog after 300 ms even when no progress has been reported yet, and only
    // while the work still runs.
    QTimer::singleShot(300, &dialog, [&] {
        if (!finished)
            dialog.show();
    });
    // A quit that came before exec() would not end the loop, so exec() runs only when the end has
    // not been reported yet.
    if (!finished)
        loop.exec();
    // This makes sure the worker has returned and no longer touches `outcome` or the captured
    // locals.
    job.wait();
    return outcome;
}

QString summary(const BulkChanges::Outcome& outcome, int total, const QString& what)
{
    using End = BulkChanges::Outcome::End;
    const QLocale locale;
    QStringList lines;
    lines << u"%1 of %2 records were %3."_s.arg(
        locale.toString(outcome.done.size()), locale.toString(total), what);
    if (outcome.skipped > 0)
        lines << u"%1 were left alone: another user changed or deleted them since."_s.arg(
            locale.toString(outcome.skipped));
    // The cause as the database gave it, never a guess.
    const int gone = outcome.failed - outcome.refused;
    if (gone > 0)
        lines << u"%1 could not be %2: they were no longer there, or the database changed no row for them."_s
                     .arg(locale.toString(gone), what);
    // simplified() folds the database's message onto one line, so that it fits in the summary's
    // lines.
    const QString reason = outcome.error.description.simplified();
    if (outcome.refused > 0)
        lines << u"%1 were refused by the database: %2"_s.arg(locale.toString(outcome.refused), reason);
    const QString rest = locale.toString(outcome.notDone);
    switch (outcome.endedBy) {
    case End::Busy:
        lines
            << u"The database was busy (%1), so the change stopped: %2 records were not %3 and were left as "
               "they were."_s.arg(reason, rest, what);
        break;
    case End::Locked:
        lines
            << u"A record was locked by another desk (%1), so the change stopped: %2 records were not %3 and "
               "were left as they were."_s.arg(reason, rest, what);
        break;
    case End::Full:
        lines << u"The database's disk is full (%1), so the change stopped: %2 records were not %3 and were "
                 u"left "
                 "as they were."_s.arg(reason, rest, what);
        break;
    case End::TransactionEnded:
        lines << u"The database ended the change's transaction by itself (%1), so the change stopped: %2 "
                 "records were not %3 and were left as they were."_s.arg(reason, rest, what);
        break;
    // A lost connection is reported ahead of a user stop. When neither applies, no closing line is
    // added.
    case End::None:
        if (outcome.connectionLost)
            lines
                << u"The connection to the database was lost: %1 records were not %2 and were left as they were."_s
                       .arg(rest, what);
        else if (outcome.stopped)
            lines << u"Stopped: %1 records were not %2 and were left as they were."_s.arg(rest, what);
        break;
    }
    return lines.join(u'\n');
}

} // namespace BulkProgress
