#include "ListExport.h"

#include "core/AppInfo.h"
#include "core/Background.h"
#include "core/Messenger.h"
#include "lists/CheckableRowModel.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace ListExport {

namespace {

    // Lists longer than this are written off the window thread, with a progress dialog.
    constexpr qint64 BackgroundThreshold = 20000;

    const CheckableRowModel* rowsOf(const QTreeView* list)
    {
        return list ? qobject_cast<const CheckableRowModel*>(list->model()) : nullptr;
    }

} // namespace

std::vector<CsvWriter::Column> shownColumns(const QTreeView* list)
{
    std::vector<CsvWriter::Column> columns;
    const QHeaderView* header = list->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns.push_back({ logical, list->model()->headerData(logical, Qt::Horizontal).toString() });
    }
    return columns;
}

Result write(
    const QTreeView* list, const QString& path, bool checkedOnly, const Progress& progress, bool privateFile)
{
    const CheckableRowModel* rows = rowsOf(list);
    if (!rows) {
        Result result;
        result.error = u"The list has no rows to export."_s;
        return result;
    }
    return CsvWriter::write(
        rows->textSnapshot(), shownColumns(list), path, checkedOnly, progress, privateFile);
}

namespace {

    // Which rows to write; false when the user cancels.
    bool chooseRows(QWidget* parent, qint64 listed, qint64 checked, bool* checkedOnly)
    {
        QDialog dialog(parent);
        dialog.setObjectName(u"dlgExportList"_s);
        dialog.setWindowTitle(u"Export List"_s);
        const QLocale locale;
        auto* all = new QRadioButton(u"All listed rows (%1)"_s.arg(locale.toString(listed)), &dialog);
        all->setObjectName(u"optExportAll"_s);
        auto* onlyChecked
            = new QRadioButton(u"Only the checked rows (%1)"_s.arg(locale.toString(checked)), &dialog);
        onlyChecked->setObjectName(u"optExportChecked"_s);
        onlyChecked->setEnabled(checked > 0);
        all->setChecked(true);
        auto* format = new QLabel(u"The rows are written as a CSV file (UTF-8, comma-separated) with the "
                                  u"column headers on the first line."_s,
            &dialog);
        format->setWordWrap(true);
        auto* formulas = new QLabel(u"Values beginning with =, +, - or @ are written with a leading ' so "
                                    u"that a spreadsheet does not run them as formulas."_s,
            &dialog);
        formulas->setObjectName(u"lblExportFormulas"_s);
        formulas->setWordWrap(true);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->setObjectName(u"btnsExportList"_s);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(all);
        layout->addWidget(onlyChecked);
        layout->addWidget(format);
        layout->addWidget(formulas);
        layout->addWidget(buttons);
        dialog.resize(420, dialog.sizeHint().height());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *checkedOnly = onlyChecked->isChecked();
        return true;
    }

} // namespace

void run(QTreeView* list, Messenger& messenger, bool privateFile)
{
    if (!list || !list->model())
        return;
    const QAbstractItemModel* model = list->model();
    const qint64 listed = model->rowCount();
    if (listed == 0) {
        messenger.inform(AppInfo::AppTitle, u"The list is empty; there is nothing to export."_s);
        return;
    }
    QWidget* parent = list->window();
    bool checkedOnly = false;
    const CheckableRowModel* rows = rowsOf(list);
    if (!chooseRows(parent, listed, rows ? rows->checkedRows().size() : 0, &checkedOnly))
        return;

    static QString folder = QDir::homePath();
    const QString name
        = list->accessibleName().trimmed().isEmpty() ? u"List"_s : list->accessibleName().trimmed();
    QString path = QFileDialog::getSaveFileName(parent, u"Export List"_s,
        QDir(folder).filePath(name + u".csv"_s), u"CSV files (*.csv);;All files (*)"_s);
    if (path.isEmpty())
        return;
    folder = QFileInfo(path).absolutePath();

    Result result;
    if (!rows) {
        result.error = u"The list has no rows to export."_s;
    } else if (listed <= BackgroundThreshold) {
        result = write(list, path, checkedOnly, {}, privateFile);
    } else {
        // Long lists are written from a snapshot on a worker thread, so that the window keeps
        // painting; the dialog's Cancel stops the writer, which then leaves no file behind.
        QProgressDialog dialog(
            u"Exporting %1 rows..."_s.arg(QLocale().toString(listed)), u"Cancel"_s, 0, 1000, parent);
        dialog.setObjectName(u"dlgExportProgress"_s);
        dialog.setWindowTitle(u"Export List"_s);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        auto snapshot = std::make_shared<CheckableRowModel::TextSnapshot>(rows->textSnapshot());
        auto written = std::make_shared<Result>();
        const std::vector<CsvWriter::Column> columns = shownColumns(list);
        const Background::Job job = Background::run(
            &dialog,
            [snapshot, written, columns, path, checkedOnly, privateFile, dialogPointer = &dialog](
                const Background::Job& self) {
                const auto progress = [&self, dialogPointer](qint64 done, qint64 total) {
                    const int permille = int(total > 0 ? done * 1000 / total : 0);
                    self.post([dialogPointer, permille] { dialogPointer->setValue(permille); });
                    return !self.stopRequested();
                };
                *written = CsvWriter::write(*snapshot, columns, path, checkedOnly, progress, privateFile);
            },
            [&dialog] { dialog.done(QDialog::Accepted); });
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [job] { job.requestStop(); });
        dialog.exec();
        job.wait();
        result = *written;
    }
    switch (result.outcome) {
    case Outcome::Cancelled:
        messenger.inform(AppInfo::AppTitle, u"The export was cancelled; no file was written."_s);
        break;
    case Outcome::Failed:
        messenger.critical(
            AppInfo::AppTitle, u"The list could not be exported to "_s + path + u".\n"_s + result.error);
        break;
    case Outcome::Written: {
        QString text = u"%1 rows were exported to %2."_s.arg(QLocale().toString(result.rows), path);
        if (result.guarded > 0)
            text += u"\n%1 values beginning with =, +, - or @ were written with a leading ' so that a "
                    u"spreadsheet does not run them as formulas."_s.arg(QLocale().toString(result.guarded));
        messenger.inform(AppInfo::AppTitle, text);
        break;
    }
    }
}

QAction* addToContextMenu(
    QTreeView* list, Messenger& messenger, std::function<bool()> ready, std::function<bool()> privateFile)
{
    auto* action = new QAction(u"Export List..."_s, list);
    action->setObjectName(list->objectName() + u"ExportList"_s);
    list->addAction(action);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(action, &QAction::triggered, list,
        [list, &messenger, ready = std::move(ready), privateFile = std::move(privateFile)] {
            if (!ready || ready())
                run(list, messenger, privateFile && privateFile());
        });
    return action;
}

} // namespace ListExport
