#pragma once

#include "CsvWriter.h"

#include <QString>
#include <vector>

// Rows of a list as the clipboard takes them: tab-separated text for editors and spreadsheets, and
// an HTML table for word processors, the shown columns in their order, the headers first when
// asked. A tab or line break inside a value becomes a blank, so that the columns stay in place.
namespace RowCopy {

struct Copied {
    QString text;
    QString html;
};

Copied copy(const CheckableRowModel& model, const std::vector<int>& rows,
    const std::vector<CsvWriter::Column>& columns, bool headers);

} // namespace RowCopy
