#pragma once

#include "CheckableRowModel.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A list's rows as a CSV file: UTF-8 (with a byte order mark when asked), comma-, semicolon- or
// tab-separated, quoted where a value needs it, a header line first, lines ended by CR LF. Dates
// are written as shown, or as YYYY-MM-DD (with hh:mm:ss when they have a time) when asked. A value that a
// spreadsheet would run as a formula gets a leading apostrophe (also after a leading tab or line break). The
// file is written whole or not at all (SafeFileWriter). Reads nothing but the snapshot it is given, so it
// runs on any thread.
namespace CsvWriter {

enum class Outcome { Written, Cancelled, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    qint64 rows = 0;
    qint64 guarded = 0; // values written with the leading apostrophe
    QString error;
};

// One column of the file: the row text's column and its header.
struct Column {
    int index = 0;
    QString header;
    CheckableRowModel::ColumnKind kind = CheckableRowModel::ColumnKind::Text;
};

// How the file is laid out.
struct Format {
    char separator = ',';
    bool byteOrderMark = false;
    bool isoDates = false; // dates of Date columns as YYYY-MM-DD [hh:mm:ss]
    QLocale locale; // the one the list's dates were written in
};

// Told the rows written so far and the total; returns false to cancel.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// One CSV field, quoted when it holds the separator, a quote or a line break, and guarded against
// formulas. guarded (when given) is set when the apostrophe was added.
QByteArray field(QByteArrayView utf8, bool* guarded = nullptr, char separator = ',');

// Whether a spreadsheet would run the value as a formula (or take it apart at a leading tab or
// carriage return), so that it needs the leading apostrophe.
bool needsFormulaGuard(QByteArrayView utf8);

// A date as written with isoDates; empty when the text is not a date as the lists write them.
class IsoDates {
public:
    explicit IsoDates(const QLocale& locale);
    ~IsoDates();
    QByteArray text(QByteArrayView shown);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes the rows (only the checked ones when asked) to path. A cancelled or failed write leaves
// any file at path as it was. A privateFile (one holding passwords) is readable by its owner only.
Result write(const CheckableRowModel::TextSnapshot& rows, const std::vector<Column>& columns,
    const QString& path, bool checkedOnly, const Progress& progress = {}, bool privateFile = false,
    const Format& format = {});

} // namespace CsvWriter
