/*
 * Builds the printed form of a list as an HTML table inside a QTextDocument and shows it in a
 * print preview. run picks the rows, either the ticked ones or every row, and then hands preview a
 * Build callback. That callback fits the columns to the page with fitTo and builds the document
 * with document. fitTo measures only a small sample of rows, the ones widest per column, by
 * rendering it through rowsTable at trial font sizes and column sets. document then prints every
 * row, either as one table or as several parts, each starting with the first column.
 * recordDocument prints a single record's fields and, below them, the rows of its list.
 */
#include "ListPrint.h"

#include "FlatListView.h"
#include "ListExport.h"
#include "PageFit.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "lists/PackedRow.h"

#include <QAction>
#include <QKeySequence>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Above this many rows, run asks before building a preview, and the question defaults to No.
constexpr int LargePreview = 10000;

} // namespace

namespace ListPrint {

namespace {

    // The rows in the columns as an HTML table with a header row.
    QString rowsTable(const CheckableRowModel& model, const std::vector<int>& rows,
        const std::vector<CsvWriter::Column>& columns)
    {
        // Short values (numbers, dates, statuses) are never broken inside; long ones (addresses,
        // comments) wrap at their blanks, so that the page keeps its width.
        std::vector<qsizetype> longest(columns.size(), 0);
        // Only the first 2000 rows decide which columns count as short, so deciding the wrap rule
        // costs the same for any longer list.
        const size_t sampled = std::min<size_t>(rows.size(), 2000);
        for (size_t r = 0; r < sampled; ++r) {
            const QByteArrayView packed = model.packedText(rows[r]);
            for (size_t c = 0; c < columns.size(); ++c)
                longest[c] = std::max(
                    longest[c], QString::fromUtf8(PackedRow::cell(packed, columns[c].index)).size());
        }
        // A column whose longest sampled text has at most 40 characters gets unbroken cells: a
        // longest text of 12 characters never wraps, while one of 85 may wrap at its blanks.
        constexpr qsizetype Short = 40;
        QString html;
        // The header row repeats at the top of every page.
        html += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>"_s;
        // A header's words go one per line if need be, never broken inside.
        for (const CsvWriter::Column& column : columns) {
            // The header is escaped before its blanks become line breaks, so the inserted <br>
            // tags stay markup: "Order Date" prints as "Order" over "Date".
            html += u"<th style=\"white-space:nowrap\">"_s
                + column.header.simplified().toHtmlEscaped().replace(u' ', u"<br>"_s) + u"</th>"_s;
        }
        html += u"</tr></thead>\n"_s;
        for (int row : rows) {
            const QByteArrayView packed = model.packedText(row);
            html += u"<tr>"_s;
            for (size_t c = 0; c < columns.size(); ++c) {
                // Every cell of a column gets the same rule, taken from that column's longest
                // sampled text.
                html += (longest[c] <= Short ? u"<td style=\"white-space:nowrap\">"_s : u"<td>"_s)
                    + QString::fromUtf8(PackedRow::cell(packed, columns[c].index)).toHtmlEscaped()
                    + u"</td>"_s;
            }
            html += u"</tr>\n"_s;
        }
        html += u"</table>"_s;
        return html;
    }

    // The rows that make each column widest (by characters, three each), enough to measure the
    // table's width without laying out every row.
    std::vector<int> widestRows(const CheckableRowModel& model, const std::vector<int>& rows,
        const std::vector<CsvWriter::Column>& columns)
    {
        // Each column keeps its three longest rows, sorted longest first.
        constexpr size_t Kept = 3;
        std::vector<std::vector<std::pair<qsizetype, int>>> widest(columns.size());
        for (int row : rows) {
            const QByteArrayView packed = model.packedText(row);
            for (size_t c = 0; c < columns.size(); ++c) {
                const qsizetype length = QString::fromUtf8(PackedRow::cell(packed, columns[c].index)).size();
                auto& kept = widest[c];
                // A row no longer than the shortest of three kept rows is skipped, so ties with it
                // are not kept.
                if (kept.size() == Kept && length <= kept.back().first)
                    continue;
                // Example: kept lengths 30, 20, 10 and a new length 25 give 30, 25, 20, 10 after
                // the sort, and the 10 is dropped.
                kept.emplace_back(length, row);
                std::sort(
                    kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                if (kept.size() > Kept)
                    kept.pop_back();
            }
        }
        std::vector<int> sample;
        for (const auto& kept : widest)
            for (const auto& [length, row] : kept)
                sample.push_back(row);
        // The row numbers are sorted and deduplicated, so a row that is widest in several columns
        // appears once and the sample keeps the list's order.
        std::sort(sample.begin(), sample.end());
        sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
        return sample;
    }

    // Picks the columns at the given positions, in the order the positions list them; each
    // position must be an index into columns.
    std::vector<CsvWriter::Column> columnsAt(
        const std::vector<CsvWriter::Column>& columns, const std::vector<size_t>& positions)
    {
        std::vector<CsvWriter::Column> chosen;
        for (size_t position : positions)
            chosen.push_back(columns[position]);
        return chosen;
    }

    // The default font size is set before the HTML is loaded, so that text without its own size
    // takes it; the caller owns the returned document.
    std::unique_ptr<QTextDocument> printed(const QString& html, qreal pointSize)
    {
        auto document = std::make_unique<QTextDocument>();
        QFont font = document->defaultFont();
        font.setPointSizeF(pointSize);
        document->setDefaultFont(font);
        document->setHtml(html);
        return document;
    }

} // namespace

std::unique_ptr<QTextDocument> document(const CheckableRowModel& model, const std::vector<int>& rows,
    const std::vector<CsvWriter::Column>& columns, const QString& title, const QString& filters,
    const QDateTime& when, const PageFit::Fit* fit)
{
    QString html = u"<h2>%1</h2>"_s.arg(title.trimmed().toHtmlEscaped());
    if (!filters.isEmpty())
        html += u"<p>%1</p>"_s.arg(filters.toHtmlEscaped());
    // The heading line gives the long-form date and the row count, with "1 row" in the singular
    // and a locale-formatted number otherwise.
    html += u"<p>%1 &ndash; %2</p>"_s.arg(QLocale().toString(when, QLocale::LongFormat).toHtmlEscaped(),
        rows.size() == 1 ? u"1 row"_s : u"%1 rows"_s.arg(QLocale().toString(qlonglong(rows.size()))));
    // One table is printed when there is no fit, when the fit has at most one part, or when there
    // are no columns. Without a fit the table is set at MinPointSize however wide it is. This
    // branch also guarantees that columns.front() below is never reached on an empty list.
    if (!fit || fit->parts.size() <= 1 || columns.empty()) {
        if (fit)
            html += u"<p>%1</p>"_s.arg(fit->description(columns.size(), QString()).toHtmlEscaped());
        html += rowsTable(model, rows, columns);
        return printed(html, fit ? fit->pointSize : PageFit::MinPointSize);
    }
    html += u"<p>%1</p>"_s.arg(fit->description(columns.size(), columns.front().header).toHtmlEscaped());
    for (size_t part = 0; part < fit->parts.size(); ++part) {
        // Each part from a new page.
        if (part > 0)
            html += u"<p style=\"page-break-before:always\">%1</p>"_s.arg(
                u"Part %1 of %2"_s.arg(part + 1).arg(fit->parts.size()));
        // Each part's table repeats the first column, because each part in the fit begins with
        // position 0.
        html += rowsTable(model, rows, columnsAt(columns, fit->parts[part]));
    }
    return printed(html, fit->pointSize);
}

// The widest rows are gathered once. PageFit::fit then calls the lambda with many trial sets of
// column positions, each rendered from that same sample. The lambda captures by reference, which
// holds because fit returns before fitTo does.
PageFit::Fit fitTo(const CheckableRowModel& model, const std::vector<int>& rows,
    const std::vector<CsvWriter::Column>& columns, QPagedPaintDevice* device)
{
    const std::vector<int> sample = widestRows(model, rows, columns);
    return PageFit::fit(
        columns.size(),
        [&](const std::vector<size_t>& positions) {
            return rowsTable(model, sample, columnsAt(columns, positions));
        },
        device);
}

std::unique_ptr<QTextDocument> recordDocument(const QString& title,
    const QList<std::pair<QString, QString>>& fields, const FlatListView* list, const QDateTime& when)
{
    QString html = u"<h2>%1</h2><p>%2</p><table cellspacing=\"0\" cellpadding=\"3\">"_s.arg(
        title.trimmed().toHtmlEscaped(), QLocale().toString(when, QLocale::LongFormat).toHtmlEscaped());
    for (const auto& [name, value] : fields)
        html += u"<tr><td><b>%1</b></td><td>%2</td></tr>"_s.arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    html += u"</table>"_s;
    // A list whose model is not a CheckableRowModel, or no list at all, leaves only the title, the
    // date and the fields.
    const auto* model = list ? qobject_cast<const CheckableRowModel*>(list->model()) : nullptr;
    if (model) {
        std::vector<int> rows(size_t(model->rowCount()));
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row] = int(row);
        html += u"<h3>%1</h3>"_s.arg(list->accessibleName().trimmed().toHtmlEscaped());
        html += rowsTable(*model, rows, ListExport::shownColumns(list));
    }
    // Set at a fixed 9 pt with no fitting, whatever the width of the list.
    return printed(html, 9);
}

void preview(std::shared_ptr<QTextDocument> document, const QString& title, QWidget* parent, bool landscape)
{
    // The shared pointer is copied into the callback, so the document lives as long as the preview
    // needs it, whatever page it is asked for.
    preview([document](QPagedPaintDevice*) { return document; }, title, parent, landscape);
}

void preview(const Build& build, const QString& title, QWidget* parent, bool landscape)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(title.trimmed());
    // The dialog is run modally by exec below, so the build captured by reference in the
    // connection outlives every paintRequested call.
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(u"dlgPrintPreview"_s);
    preview.setWindowTitle(AppInfo::AppTitle + u": Print"_s);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&build](QPrinter* target) { build(target)->print(target); });
    // The preview's tool buttons take no focus: Ctrl+P prints (to a printer or a PDF file) from
    // the keyboard, as its tooltip says.
    const auto* toolBar = preview.findChild<QToolBar*>();
    QAction* print = nullptr;
    // The Print action is found by its text with the mnemonic ampersand removed. If none matches,
    // the last action of the tool bar is taken instead.
    for (QAction* action : preview.findChildren<QAction*>())
        if (QString(action->text()).remove(u'&') == u"Print"_s)
            print = action;
    if (!print && toolBar && !toolBar->actions().isEmpty())
        print = toolBar->actions().constLast();
    if (print) {
        print->setShortcut(QKeySequence::Print);
        print->setToolTip(
            u"Print (%1)"_s.arg(QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText)));
        // Adding the action to the dialog itself makes its shortcut work anywhere in the dialog,
        // not only on the tool bar.
        preview.addAction(print);
    }
    preview.exec();
}

void run(FlatListView* list, const QString& title, const QString& filters, Messenger& messenger,
    QWidget* parent, const QDateTime& printedAt)
{
    auto* model = qobject_cast<CheckableRowModel*>(list->model());
    // A list whose model is not a CheckableRowModel prints nothing, and no message is shown.
    if (!model)
        return;
    std::vector<int> rows;
    const QList<int> ticked = model->checkedRows();
    // The question is asked only when some rows are ticked. Answering No, or having no ticked
    // rows, prints every row in model order.
    if (!ticked.isEmpty()
        && messenger.askYesNo(AppInfo::AppTitle,
            u"Print only the %1 ticked rows? No prints every row listed."_s.arg(
                QLocale().toString(ticked.size())))) {
        rows.assign(ticked.begin(), ticked.end());
    } else {
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(row);
    }
    if (rows.empty()) {
        messenger.inform(AppInfo::AppTitle, u"The list holds no rows to print."_s);
        return;
    }
    if (rows.size() > size_t(LargePreview)
        && !messenger.askYesNoDefaultNo(AppInfo::AppTitle,
            u"The list holds %1 rows: its preview may take a while to build. Go on?"_s.arg(
                QLocale().toString(qlonglong(rows.size()))))) {
        return;
    }
    // Built for the page it goes to: the preview asks again when the page setup changes.
    const std::vector<CsvWriter::Column> columns = ListExport::shownColumns(list);
    // The time is copied once, so every rebuild shows the same printed-at moment.
    const QDateTime when = printedAt;
    std::shared_ptr<QTextDocument> built;
    QPageLayout builtFor;
    // The built document is cached and keyed by the page layout and the horizontal resolution it
    // was fitted to.
    int builtAt = 0;
    preview(
        [&](QPagedPaintDevice* device) {
            // Margins are settled before the comparison, so the layout compared and fitted is the
            // one that printing will use.
            PageFit::settleMargins(device);
            // A rebuild happens on the first call, or when either key changes. Otherwise the same
            // document is returned without fitting it again.
            if (!built || !(builtFor == device->pageLayout()) || builtAt != device->logicalDpiX()) {
                const PageFit::Fit fit = fitTo(*model, rows, columns, device);
                built = document(*model, rows, columns, title, filters, when, &fit);
                builtFor = device->pageLayout();
                builtAt = device->logicalDpiX();
            }
            return built;
        },
        title, parent, true);
}

} // namespace ListPrint
