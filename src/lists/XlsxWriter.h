#pragma once

#include "CsvWriter.h"

#include <QLocale>
#include <QString>

// A list's rows as an Excel workbook (.xlsx, through libxlsxwriter): one sheet, the column headers
// in bold on a frozen first row, numbers of number columns as numbers, dates of date columns as
// dates, everything else as text with the same formula guard as the CSV. The workbook is built in
// a temporary file and put in place whole (SafeFileWriter), or not at all. Reads nothing but the
// snapshot it is given, so it runs on any thread.
namespace XlsxWriter {

// Rows a sheet holds below its header row.
constexpr qint64 MaxRows = 1048575;

struct Options {
    QString sheetName; // cut to what a sheet name may hold; empty: "Sheet1"
    QLocale locale; // the one the list's dates were written in
};

CsvWriter::Result write(const CheckableRowModel::TextSnapshot& rows,
    const std::vector<CsvWriter::Column>& columns, const QString& path, bool checkedOnly,
    const CsvWriter::Progress& progress = {}, bool privateFile = false, const Options& options = {});

} // namespace XlsxWriter
