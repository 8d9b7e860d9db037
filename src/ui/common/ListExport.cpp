#include "ListExport.h"

#include "CheckableRowModel.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "core/SafeFileWriter.h"
#include "data/PackedRow.h"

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

    // Lists longer than this show a progress dialog while they are written.
    constexpr qint64 ProgressThreshold = 20000;
    // Output is handed to the file in pieces of about this size.
    constexpr qsizetype FlushBytes = 1 << 20;

    // A plain number ("-12", "-0.5") is read as a number, not run as a formula; it stays as it is.
    bool isPlainNumber(QByteArrayView text)
    {
        qsizetype i = (text.startsWith('-') || text.startsWith('+')) ? 1 : 0;
        bool digits = false, point = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else
                return false;
        }
        return digits;
    }

    void appendField(QByteArray& out, QByteArrayView utf8, qint64& guardedCount)
    {
        bool guard = false;
        if (!utf8.isEmpty()) {
            const char first = utf8.front();
            guard = (first == '=' || first == '+' || first == '-' || first == '@') && !isPlainNumber(utf8);
        }
        bool quote = false;
        for (char c : utf8) {
            if (c == ',' || c == '"' || c == '\n' || c == '\r') {
                quote = true;
                break;
            }
        }
        if (guard)
            ++guardedCount;
        if (!quote && !guard) {
            out.append(utf8);
            return;
        }
        if (quote)
            out.append('"');
        if (guard)
            out.append('\'');
        for (char c : utf8) {
            if (c == '"')
                out.append('"');
            out.append(c);
        }
        if (quote)
            out.append('"');
    }

    // The model columns the list shows, in the order they appear.
    std::vector<int> shownColumns(const QTreeView* list)
    {
        std::vector<int> columns;
        const QHeaderView* header = list->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical >= 0 && !header->isSectionHidden(logical))
                columns.push_back(logical);
        }
        return columns;
    }

    bool isChecked(const QAbstractItemModel* model, int row)
    {
        return model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    qint64 checkedCount(const QAbstractItemModel* model)
    {
        if (const auto* rows = qobject_cast<const CheckableRowModel*>(model))
            return rows->checkedRows().size();
        qint64 count = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            count += isChecked(model, row) ? 1 : 0;
        return count;
    }

} // namespace

QByteArray field(QByteArrayView utf8, bool* guarded)
{
    QByteArray out;
    qint64 count = 0;
    appendField(out, utf8, count);
    if (guarded)
        *guarded = count > 0;
    return out;
}

Result write(const QTreeView* list, const QString& path, bool checkedOnly, const Progress& progress)
{
    Result result;
    const QAbstractItemModel* model = list->model();
    if (!model) {
        result.error = u"The list has no rows to export."_s;
        return result;
    }
    const auto* packedRows = qobject_cast<const CheckableRowModel*>(model);
    const std::vector<int> columns = shownColumns(list);
    const qint64 total = model->rowCount();

    // Every write checked, the file synced, and only then renamed over an earlier export: a full
    // disk leaves the earlier file as it was and is reported, never told as a success.
    SafeFileWriter file(path);
    if (!file.open()) {
        result.error = file.result().reason;
        return result;
    }
    QByteArray out;
    out.reserve(FlushBytes + 64 * 1024);
    const auto flush = [&] {
        if (!file.append(out))
            return false;
        out.clear();
        return true;
    };

    qint64 ignored = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendField(out, model->headerData(columns[i], Qt::Horizontal).toString().toUtf8(), ignored);
    }
    out.append("\r\n");

    std::vector<QByteArrayView> fields;
    QByteArray decoded;
    for (int row = 0; row < total; ++row) {
        if (progress && row % 4096 == 0 && !progress(row, total)) {
            result.outcome = Outcome::Cancelled; // the temporary goes with the writer
            return result;
        }
        if (checkedOnly && !(packedRows ? packedRows->isChecked(row) : isChecked(model, row)))
            continue;
        if (packedRows) {
            // The row's texts as shown, taken apart without decoding them.
            const QByteArrayView packed = packedRows->packedText(row);
            fields.clear();
            qsizetype start = 0;
            for (;;) {
                const qsizetype end = packed.indexOf(PackedRow::Separator, start);
                if (end < 0) {
                    fields.push_back(packed.sliced(start));
                    break;
                }
                fields.push_back(packed.sliced(start, end - start));
                start = end + 1;
            }
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.append(',');
            const int column = columns[i];
            if (packedRows) {
                if (size_t(column) < fields.size())
                    appendField(out, fields[size_t(column)], result.guarded);
            } else {
                decoded = model->index(row, column).data(Qt::DisplayRole).toString().toUtf8();
                appendField(out, decoded, result.guarded);
            }
        }
        out.append("\r\n");
        ++result.rows;
        if (out.size() >= FlushBytes && !flush())
            break;
    }
    if (!flush() || !file.finish() || !file.commit()) {
        result.error = file.result().reason;
        result.outcome = Outcome::Failed;
        result.rows = 0;
        return result;
    }
    if (progress)
        progress(total, total);
    result.outcome = Outcome::Written;
    return result;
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

void run(QTreeView* list, Messenger& messenger)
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
    if (!chooseRows(parent, listed, checkedCount(model), &checkedOnly))
        return;

    static QString folder = QDir::homePath();
    const QString name
        = list->accessibleName().trimmed().isEmpty() ? u"List"_s : list->accessibleName().trimmed();
    QString path = QFileDialog::getSaveFileName(parent, u"Export List"_s,
        QDir(folder).filePath(name + u".csv"_s), u"CSV files (*.csv);;All files (*)"_s);
    if (path.isEmpty())
        return;
    folder = QFileInfo(path).absolutePath();

    std::unique_ptr<QProgressDialog> progressDialog;
    Progress progress;
    if (listed > ProgressThreshold) {
        progressDialog = std::make_unique<QProgressDialog>(
            u"Exporting %1 rows..."_s.arg(QLocale().toString(listed)), u"Cancel"_s, 0, 1000, parent);
        progressDialog->setObjectName(u"dlgExportProgress"_s);
        progressDialog->setWindowTitle(u"Export List"_s);
        progressDialog->setWindowModality(Qt::WindowModal);
        progressDialog->setMinimumDuration(300);
        progressDialog->setAutoClose(false);
        progressDialog->setAutoReset(false);
        QProgressDialog* dialog = progressDialog.get();
        progress = [dialog](qint64 done, qint64 total) {
            dialog->setValue(int(total > 0 ? done * 1000 / total : 0)); // keeps the window painting
            return !dialog->wasCanceled();
        };
    }
    const Result result = write(list, path, checkedOnly, progress);
    progressDialog.reset();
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

QAction* addToContextMenu(QTreeView* list, Messenger& messenger, std::function<bool()> ready)
{
    auto* action = new QAction(u"Export List..."_s, list);
    action->setObjectName(list->objectName() + u"ExportList"_s);
    list->addAction(action);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(action, &QAction::triggered, list, [list, &messenger, ready = std::move(ready)] {
        if (!ready || ready())
            run(list, messenger);
    });
    return action;
}

} // namespace ListExport
