/*
 * Writes a list view's shown columns and rows to a CSV file or an Excel workbook. `run` drives the
 * whole command in a fixed order: it checks the model, loads the saved choices, asks for rows and
 * format, asks for a path and fixes its ending, stores the choices, writes, and reports the
 * outcome through the messenger. Every write goes through `writeSnapshot`, which picks the writer
 * by kind. Short lists are written inline by `write`. Long ones are written from a copied snapshot
 * on a worker thread under a progress dialog. Save pickers and the export choices are kept in
 * function-local statics shared by all windows.
 */
#include "ListExport.h"

#include "WindowProvided.h"

#include "FlatListView.h"
#include "config/Preferences.h"
#include "core/AppInfo.h"
#include "core/Background.h"
#include "core/Messenger.h"
#include "lists/CheckableRowModel.h"
#include "lists/XlsxWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace ListExport {

namespace {

    // Lists longer than this are written off the window thread, with a progress dialog.
    constexpr qint64 BackgroundThreshold = 20000;

    const CheckableRowModel* rowsOf(const FlatListView* list)
    {
        // Null both for a null list and for a model that is not a CheckableRowModel; callers treat
        // null as a list with no rows to export.
        return list ? qobject_cast<const CheckableRowModel*>(list->model()) : nullptr;
    }

} // namespace

std::vector<CsvWriter::Column> shownColumns(const FlatListView* list)
{
    std::vector<CsvWriter::Column> columns;
    const QHeaderView* header = list->header();
    // Walks visual positions so that columns come out in the order the user dragged them to; for
    // example, with column 2 moved to the front, visual 0 maps to logical 2.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Hidden sections are skipped. A model that is not a CheckableRowModel gives every column
        // the Text kind.
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns.push_back({ logical, list->model()->headerData(logical, Qt::Horizontal).toString(),
                rowsOf(list) ? rowsOf(list)->columnKind(logical) : CheckableRowModel::ColumnKind::Text });
    }
    return columns;
}

namespace {

    Result writeSnapshot(const CheckableRowModel::TextSnapshot& rows,
        const std::vector<CsvWriter::Column>& columns, const QString& path, bool checkedOnly,
        const Progress& progress, bool privateFile, const FileFormat& format, const QString& sheetName)
    {
        // Both writers get the same rows, columns and progress; the workbook takes only the sheet
        // name and the CSV locale, so separator, mark and date options matter for CSV alone.
        if (format.kind == FileFormat::Xlsx)
            return XlsxWriter::write(
                rows, columns, path, checkedOnly, progress, privateFile, { sheetName, format.csv.locale });
        return CsvWriter::write(rows, columns, path, checkedOnly, progress, privateFile, format.csv);
    }

    QString listName(const FlatListView* list)
    {
        // Used both as the offered file name and as the workbook's sheet name, with "List" when
        // the view has no accessible name.
        const QString name = list->accessibleName().trimmed();
        return name.isEmpty() ? u"List"_s : name;
    }

} // namespace

Result write(const FlatListView* list, const QString& path, bool checkedOnly, const Progress& progress,
    bool privateFile, const FileFormat& format)
{
    // The snapshot is taken on the calling thread, so this write blocks until the file is done.
    const CheckableRowModel* rows = rowsOf(list);
    if (!rows) {
        Result result;
        result.error = u"The list has no rows to export."_s;
        return result;
    }
    return writeSnapshot(rows->textSnapshot(), shownColumns(list), path, checkedOnly, progress, privateFile,
        format, listName(list));
}

namespace {

    // The export choices, kept between exports and across restarts.
    struct Choices {
        bool checkedOnly = false;
        FileFormat format;
        QString folder;
    };

    QString choicesKey()
    {
        return AppInfo::MainKey + u"/Export"_s;
    }

    // The index into this table is what both the preference "Separator" and the separator combo
    // box hold, so its order must match the combo's entries and the 0/1/2 mapping in saveChoices.
    const char* const Separators[] = { ",", ";", "\t" };

    Choices loadChoices(const Preferences* preferences)
    {
        // Without preferences the defaults stand: CSV, comma, no mark, local dates, the home
        // folder.
        Choices choices;
        choices.folder = QDir::homePath();
        if (!preferences)
            return choices;
        const QString key = choicesKey();
        choices.format.kind = preferences->GetValue(key, u"Format"_s, u"csv"_s) == u"xlsx"_s
            ? FileFormat::Xlsx
            : FileFormat::Csv;
        // A stored value outside 0..2, or one that is not a number (toInt gives 0), falls back to
        // the comma; for example, "7" gives index 0.
        const int separator = preferences->GetValue(key, u"Separator"_s, u"0"_s).toInt();
        choices.format.csv.separator = Separators[separator >= 0 && separator < 3 ? separator : 0][0];
        choices.format.csv.byteOrderMark = preferences->GetValue(key, u"Byte Order Mark"_s, u"0"_s) == u"1"_s;
        choices.format.csv.isoDates = preferences->GetValue(key, u"ISO Dates"_s, u"0"_s) == u"1"_s;
        const QString folder = preferences->GetValue(key, u"Folder"_s, QString());
        // A remembered folder is used only while it still exists as a directory.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            choices.folder = folder;
        return choices;
    }

    void saveChoices(const Preferences* preferences, const Choices& choices)
    {
        if (!preferences)
            return;
        const QString key = choicesKey();
        // The key is created before its values are set.
        preferences->CreateKey(key);
        preferences->SetValue(
            key, u"Format"_s, choices.format.kind == FileFormat::Xlsx ? u"xlsx"_s : u"csv"_s);
        const char separator = choices.format.csv.separator;
        // Any separator other than ';' or tab is stored as 0, the comma.
        preferences->SetValue(key, u"Separator"_s,
            QString::number(separator == ';' ? 1
                    : separator == '\t'      ? 2
                                             : 0));
        preferences->SetValue(key, u"Byte Order Mark"_s, choices.format.csv.byteOrderMark ? u"1"_s : u"0"_s);
        preferences->SetValue(key, u"ISO Dates"_s, choices.format.csv.isoDates ? u"1"_s : u"0"_s);
        preferences->SetValue(key, u"Folder"_s, choices.folder);
    }

    // Which rows to write and in what form; false when the user cancels.
    bool choose(QWidget* parent, qint64 listed, qint64 checked, Choices* choices)
    {
        // The dialog lives on the stack, and every widget below is its child, so all of them go
        // when choose returns.
        QDialog dialog(parent);
        dialog.setObjectName(u"dlgExportList"_s);
        dialog.setWindowTitle(u"Export List"_s);
        const QLocale locale;
        auto* all = new QRadioButton(u"&All listed rows (%1)"_s.arg(locale.toString(listed)), &dialog);
        all->setObjectName(u"optExportAll"_s);
        auto* onlyChecked
            = new QRadioButton(u"Only the &checked rows (%1)"_s.arg(locale.toString(checked)), &dialog);
        onlyChecked->setObjectName(u"optExportChecked"_s);
        onlyChecked->setEnabled(checked > 0);
        // The row choice is not restored from choices: "All" is always picked first, and "only
        // checked" cannot be picked when nothing is checked.
        all->setChecked(true);

        auto* kind = new QComboBox(&dialog);
        kind->setObjectName(u"cmbExportFormat"_s);
        kind->addItems({ u"CSV text file (.csv)"_s, u"Excel workbook (.xlsx)"_s });
        kind->setCurrentIndex(choices->format.kind == FileFormat::Xlsx ? 1 : 0);
        auto* separator = new QComboBox(&dialog);
        separator->setObjectName(u"cmbExportSeparator"_s);
        separator->addItems({ u"Comma (,)"_s, u"Semicolon (;)"_s, u"Tab"_s });
        const char current = choices->format.csv.separator;
        separator->setCurrentIndex(current == ';' ? 1 : current == '\t' ? 2 : 0);
        auto* bom = new QCheckBox(u"UTF-8 with &byte order mark"_s, &dialog);
        bom->setObjectName(u"chkExportBom"_s);
        bom->setToolTip(u"Some spreadsheets read a CSV file as UTF-8 only when it starts with this mark."_s);
        bom->setChecked(choices->format.csv.byteOrderMark);
        auto* iso = new QCheckBox(u"&Dates as YYYY-MM-DD, numbers without grouping"_s, &dialog);
        iso->setObjectName(u"chkExportIsoDates"_s);
        iso->setChecked(choices->format.csv.isoDates);

        auto* format = new QLabel(&dialog);
        format->setObjectName(u"lblExportFormat"_s);
        format->setWordWrap(true);
        // Captures the widget pointers by value. It runs once for the initial state and then on
        // each change, turning the CSV-only options off for a workbook.
        const auto kindChanged = [=] {
            const bool csv = kind->currentIndex() == 0;
            separator->setEnabled(csv);
            bom->setEnabled(csv);
            iso->setEnabled(csv);
            format->setText(csv
                    ? u"The rows are written as UTF-8 text with the column headers on the first line."_s
                    : u"The rows are written to one sheet with the column headers on the first row; "
                      u"numbers and dates go into their cells as numbers and dates."_s);
        };
        kindChanged();
        QObject::connect(kind, &QComboBox::currentIndexChanged, &dialog, kindChanged);
        auto* formulas = new QLabel(u"Values beginning with =, +, - or @ are written with a leading ' so "
                                    u"that a spreadsheet does not run them as formulas."_s,
            &dialog);
        formulas->setObjectName(u"lblExportFormulas"_s);
        formulas->setWordWrap(true);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->setObjectName(u"btnsExportList"_s);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

        auto* form = new QFormLayout;
        auto* kindLabel = new QLabel(u"File &type:"_s, &dialog);
        kindLabel->setBuddy(kind);
        auto* separatorLabel = new QLabel(u"&Separator:"_s, &dialog);
        separatorLabel->setBuddy(separator);
        form->addRow(kindLabel, kind);
        form->addRow(separatorLabel, separator);
        form->addRow(bom);
        form->addRow(iso);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(all);
        layout->addWidget(onlyChecked);
        layout->addLayout(form);
        layout->addWidget(format);
        layout->addWidget(formulas);
        layout->addWidget(buttons);
        // A fixed width of 460, and the height the layout asks for.
        dialog.resize(460, dialog.sizeHint().height());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choices->checkedOnly = onlyChecked->isChecked();
        choices->format.kind = kind->currentIndex() == 1 ? FileFormat::Xlsx : FileFormat::Csv;
        // The clamp keeps the index inside the three-entry table.
        choices->format.csv.separator = Separators[std::clamp(separator->currentIndex(), 0, 2)][0];
        choices->format.csv.byteOrderMark = bom->isChecked();
        choices->format.csv.isoDates = iso->isChecked();
        return true;
    }

} // namespace

namespace {

    // The pickers windows provide for the lists below them.
    WindowProvided<SavePicker>& savePickers()
    {
        // One registry for every window, made on first use.
        static WindowProvided<SavePicker> byWindow;
        return byWindow;
    }

    // The provided picker, else the system's file dialog.
    SavePicker savePickerFor(const QWidget* widget)
    {
        // A picker provided as the header describes wins; otherwise the system's save dialog is
        // used.
        if (SavePicker provided = savePickers().find(widget))
            return provided;
        return [](QWidget* parent, const QString& offered, const QString& filter) {
            return QFileDialog::getSaveFileName(parent, u"Export List"_s, offered, filter);
        };
    }

} // namespace

void provideSavePicker(QWidget* window, SavePicker picker)
{
    savePickers().provide(window, std::move(picker));
}

void run(FlatListView* list, Messenger& messenger, const Preferences* preferences, bool privateFile)
{
    // A missing list or model ends the command silently.
    if (!list || !list->model())
        return;
    const QAbstractItemModel* model = list->model();
    const qint64 listed = model->rowCount();
    // An empty model is reported before any dialog opens.
    if (listed == 0) {
        messenger.inform(AppInfo::AppTitle, u"The list is empty; there is nothing to export."_s);
        return;
    }
    QWidget* parent = list->window();
    const CheckableRowModel* rows = rowsOf(list);
    // Kept for this run of the program too, when there are no preferences to keep them in.
    static std::optional<Choices> unsaved;
    // With preferences, the choices always come from them. Without them, the first run takes the
    // defaults and later runs reuse the last choices kept in unsaved.
    Choices choices = preferences || !unsaved ? loadChoices(preferences) : *unsaved;
    // A model that is not a CheckableRowModel counts 0 checked rows, which disables "only
    // checked".
    if (!choose(parent, listed, rows ? rows->checkedRows().size() : 0, &choices))
        return;
    const bool checkedOnly = choices.checkedOnly;

    const bool xlsx = choices.format.kind == FileFormat::Xlsx;
    const QString suffix = xlsx ? u".xlsx"_s : u".csv"_s;
    // The offered path is the last folder joined with the list's name and the kind's ending, for
    // example "<folder>/Customers.csv".
    QString path = savePickerFor(parent)(parent, QDir(choices.folder).filePath(listName(list) + suffix),
        xlsx ? u"Excel workbooks (*.xlsx);;All files (*)"_s : u"CSV files (*.csv);;All files (*)"_s);
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    // A name typed with the other kind's ending gets that kind; a name without one gets this one.
    if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        choices.format.kind = FileFormat::Xlsx;
    else if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        choices.format.kind = FileFormat::Csv;
    else if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    // The folder of the chosen file becomes the next export's folder.
    choices.folder = QFileInfo(path).absolutePath();
    saveChoices(preferences, choices);
    unsaved = choices;
    const FileFormat format = choices.format;

    Result result;
    if (!rows) {
        result.error = u"The list has no rows to export."_s;
    } else if (listed <= BackgroundThreshold) {
        result = write(list, path, checkedOnly, {}, privateFile, format);
    } else {
        // Long lists are written from a snapshot on a worker thread, so that the window keeps
        // painting; the dialog's Cancel stops the writer, which then leaves no file behind.
        QProgressDialog dialog(
            u"Exporting %1 rows..."_s.arg(QLocale().toString(listed)), u"Cancel"_s, 0, 1000, parent);
        dialog.setObjectName(u"dlgExportProgress"_s);
        dialog.setWindowTitle(u"Export List"_s);
        dialog.setWindowModality(Qt::WindowModal);
        // Without auto close and auto reset, reaching the maximum neither hides nor resets the
        // dialog; it is closed by the finish callback calling done.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        // The worker reads this copy, not the model, so later changes to the list do not reach the
        // file. The result is shared so that the window thread can read it after the job.
        auto snapshot = std::make_shared<CheckableRowModel::TextSnapshot>(rows->textSnapshot());
        auto written = std::make_shared<Result>();
        const std::vector<CsvWriter::Column> columns = shownColumns(list);
        const QString sheet = listName(list);
        const Background::Job job = Background::run(
            &dialog,
            [snapshot, written, columns, path, checkedOnly, privateFile, format, sheet,
                dialogPointer = &dialog](const Background::Job& self) {
                const auto progress = [&self, dialogPointer](qint64 done, qint64 total) {
                    // Permille of rows done, posted to the window thread; for example, 5000 of
                    // 40000 gives 125. A total of 0 shows 0.
                    const int permille = int(total > 0 ? done * 1000 / total : 0);
                    self.post([dialogPointer, permille] { dialogPointer->setValue(permille); });
                    // Returning false once a stop is requested tells the writer to give up.
                    return !self.stopRequested();
                };
                *written = writeSnapshot(
                    *snapshot, columns, path, checkedOnly, progress, privateFile, format, sheet);
            },
            [&dialog] { dialog.done(QDialog::Accepted); });
        // Cancel only asks the worker to stop; the writer decides when to end.
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [job] { job.requestStop(); });
        dialog.exec();
        // Waiting here keeps the dialog, which the worker's posts point to, alive until the job is
        // over, and makes written complete before it is read.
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
        // Reports how many values were prefixed so that spreadsheets would not run them as
        // formulas.
        if (result.guarded > 0)
            text += u"\n%1 values beginning with =, +, - or @ were written with a leading ' so that a "
                    u"spreadsheet does not run them as formulas."_s.arg(QLocale().toString(result.guarded));
        messenger.inform(AppInfo::AppTitle, text);
        break;
    }
    }
}

QAction* addToContextMenu(FlatListView* list, Messenger& messenger, const Preferences* preferences,
    std::function<bool()> ready, std::function<bool()> privateFile)
{
    // Parented to the list, so the action goes with it.
    auto* action = new QAction(u"Export List..."_s, list);
    action->setObjectName(list->objectName() + u"ExportList"_s);
    list->addAction(action);
    // The list's context menu now shows its actions, this one among them, replacing any other
    // context menu policy.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(action, &QAction::triggered, list,
        [list, &messenger, preferences, ready = std::move(ready), privateFile = std::move(privateFile)] {
            // With no ready, the export always proceeds. privateFile is asked again at each
            // trigger and counts as false when absent. The messenger is held by reference, so it
            // must outlive the list.
            if (!ready || ready())
                run(list, messenger, preferences, privateFile && privateFile());
        });
    return action;
}

} // namespace ListExport
