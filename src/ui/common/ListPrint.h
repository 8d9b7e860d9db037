#pragma once

#include "lists/CsvWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Messenger;
class QPagedPaintDevice;
class QTextDocument;
class FlatListView;
class QWidget;

namespace PageFit {
struct Fit;
}

// "Print List...": the rows a list shows (or only the ticked ones) in its shown columns, under a
// title, the filters in effect and the date, printed with page numbers through a preview, where
// the printer or a PDF file is chosen. Every shown column is printed: the list is fitted to the
// page's width, and says how.
namespace ListPrint {

// Fitted as fit says (nullptr: one table at the smallest size, however wide).
std::unique_ptr<QTextDocument> document(const CheckableRowModel& model, const std::vector<int>& rows,
    const std::vector<CsvWriter::Column>& columns, const QString& title, const QString& filters,
    const QDateTime& when, const PageFit::Fit* fit = nullptr);

// How those rows in those columns fit the device's page.
PageFit::Fit fitTo(const CheckableRowModel& model, const std::vector<int>& rows,
    const std::vector<CsvWriter::Column>& columns, QPagedPaintDevice* device);

// A record as a window shows it: a title, its fields by name, then (when given) every row of
// the window's list in its shown columns.
std::unique_ptr<QTextDocument> recordDocument(const QString& title,
    const QList<std::pair<QString, QString>>& fields, const FlatListView* list, const QDateTime& when);

// The preview (dlgPrintPreview), where the printer or a PDF file is chosen.
void preview(std::shared_ptr<QTextDocument> document, const QString& title, QWidget* parent, bool landscape);
// The document built for the device it is printed on (asked again when the page setup changes).
using Build = std::function<std::shared_ptr<QTextDocument>(QPagedPaintDevice* device)>;
void preview(const Build& build, const QString& title, QWidget* parent, bool landscape);

// The command: which rows, a question before a preview of more than 10,000 rows, the preview,
// headed with printedAt.
void run(FlatListView* list, const QString& title, const QString& filters, Messenger& messenger,
    QWidget* parent, const QDateTime& printedAt);

} // namespace ListPrint
