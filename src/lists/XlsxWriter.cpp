/*
 * Exports a snapshot of a list's rows to an .xlsx workbook through libxlsxwriter. write() builds
 * the workbook in a temporary file, filling one sheet in row order, and then copies it to the
 * target path through SafeFileWriter. The Workbook wrapper closes the library's workbook on early
 * returns, while close() reports the result on the normal path. readNumber and the date reader
 * decide for each cell whether it becomes a number, a date or a string, and failed() turns each
 * error into a Failed result.
 */
#include "XlsxWriter.h"

#include "ListDates.h"
#include "PackedRow.h"
#include "core/SafeFileWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryFile>
#include <charconv>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace XlsxWriter {

namespace {

    // Closes (and frees) the workbook on every way out; close() tells whether writing it worked.
    class Workbook {
    public:
        explicit Workbook(const QByteArray& path)
        {
            lxw_workbook_options options {};
            options.constant_memory = LXW_TRUE; // rows go to disk as they are written
            m_book = workbook_new_opt(path.constData(), &options);
        }
        ~Workbook()
        {
            // m_book is null when creation failed or after close(), so only a workbook that is
            // still open gets closed here.
            if (m_book)
                workbook_close(m_book);
        }
        Workbook(const Workbook&) = delete;
        Workbook& operator=(const Workbook&) = delete;

        lxw_workbook* get() const { return m_book; }
        lxw_error close()
        {
            const lxw_error error = workbook_close(m_book);
            // Cleared so that the destructor does not close the workbook a second time.
            m_book = nullptr;
            return error;
        }

    private:
        lxw_workbook* m_book = nullptr;
    };

    // A sheet name holds at most 31 characters and none of []:*?/\.
    QByteArray sheetName(QString name)
    {
        static const QString forbidden = u"[]:*?/\\"_s;
        for (QChar& c : name)
            if (forbidden.contains(c))
                c = u' ';
        // Trimming both before and after the cut to 31 keeps blanks off both ends, including
        // blanks left where forbidden characters were.
        name = name.trimmed().left(31).trimmed();
        // A quote at either end removes every quote in the name, not only those at the ends.
        if (name.startsWith(u'\'') || name.endsWith(u'\''))
            name.remove(u'\'');
        return name.isEmpty() ? QByteArray("Sheet1") : name.toUtf8();
    }

    // A number as the lists write it, without leading zeros and with no more digits than a cell
    // keeps (15): ids like "007" or a 20-digit key stay text, as they were shown.
    bool readNumber(QByteArrayView text, double* value, int* decimals)
    {
        // Example: "-12.50" gives 4 digits and 2 decimals, and reads as -12.5. "12." ends with 0
        // decimals and is refused, ".5" fails because the point must follow a digit, and "007"
        // fails the leading-zero check.
        qsizetype i = text.startsWith('-') ? 1 : 0;
        const qsizetype firstDigit = i;
        int digits = 0;
        *decimals = -1;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                ++digits;
                if (*decimals >= 0)
                    ++*decimals;
            } else if (c == '.' && *decimals < 0 && i > firstDigit) {
                *decimals = 0;
            } else {
                return false;
            }
        }
        if (digits == 0 || digits > 15 || *decimals == 0)
            return false;
        if (text.size() > firstDigit + 1 && text[firstDigit] == '0' && text[firstDigit + 1] != '.')
            return false;
        // from_chars does not depend on the locale and reads the sign too; the text counts as a
        // number only if all of it is consumed.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
        return error == std::errc() && end == text.data() + text.size();
    }

    CsvWriter::Result failed(const QString& error)
    {
        CsvWriter::Result result;
        result.outcome = CsvWriter::Outcome::Failed;
        result.error = error;
        return result;
    }

    QString lxwError(lxw_error error)
    {
        return QString::fromUtf8(lxw_strerror(error));
    }

    // Puts the finished workbook in place through the checked, synced write of every saved file.
    bool copyInPlace(const QString& from, const QString& to, bool privateFile, QString* error)
    {
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly)) {
            *error = source.errorString();
            return false;
        }
        SafeFileWriter file(to);
        file.setPrivate(privateFile);
        if (!file.open()) {
            *error = file.result().reason;
            return false;
        }
        // Copies in pieces of 1 MiB, so a large workbook is never held whole in memory.
        while (!source.atEnd()) {
            const QByteArray piece = source.read(1 << 20);
            // An empty piece counts as a failure only when the source reports an error.
            if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
                *error = source.errorString();
                return false;
            }
            if (!file.append(piece)) {
                *error = file.result().reason;
                return false;
            }
        }
        // Either step failing leaves its reason in the writer's result.
        if (!file.finish() || !file.commit()) {
            *error = file.result().reason;
            return false;
        }
        return true;
    }

} // namespace

CsvWriter::Result write(const CheckableRowModel::TextSnapshot& rows,
    const std::vector<CsvWriter::Column>& columns, const QString& path, bool checkedOnly,
    const CsvWriter::Progress& progress, bool privateFile, const Options& options)
{
    using Kind = CheckableRowModel::ColumnKind;
    const auto total = qint64(rows.rows.size());
    qint64 toWrite = total;
    if (checkedOnly)
        toWrite = qint64(std::count(rows.checked.begin(), rows.checked.end(), char(1)));
    if (toWrite > MaxRows)
        return failed(
            u"A sheet of an .xlsx workbook holds at most %1 rows below its headers; the list has %2. "
            u"Export it as CSV, or only the checked rows."_s.arg(
                QLocale().toString(MaxRows), QLocale().toString(toWrite)));

    // Created readable by its owner only; the library writes into it, keeping that.
    QTemporaryFile temporary(QDir::tempPath() + u"/tessaly-export-XXXXXX.xlsx"_s);
    // Opened only so that the file is created, then closed so that the library can open it by
    // name.
    if (!temporary.open())
        return failed(temporary.errorString());
    temporary.close();

    CsvWriter::Result result;
    {
        // Scoped so that the workbook is closed, by close() or by the destructor, before the
        // temporary file is copied out.
        Workbook book(QFile::encodeName(temporary.fileName()));
        if (!book.get())
            return failed(u"The workbook could not be created in "_s + QDir::tempPath() + u'.');
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName(options.sheetName).constData());
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        lxw_format* day = workbook_add_format(book.get());
        format_set_num_format(day, "yyyy-mm-dd");
        lxw_format* dayAndTime = workbook_add_format(book.get());
        format_set_num_format(dayAndTime, "yyyy-mm-dd hh:mm:ss");
        lxw_format* amount = workbook_add_format(book.get());
        format_set_num_format(amount, "0.00");
        if (!sheet)
            return failed(u"The workbook's sheet could not be added."_s);

        for (size_t i = 0; i < columns.size(); ++i) {
            const QByteArray header = columns[i].header.trimmed().toUtf8();
            // Date columns are 19 wide, the length of "yyyy-mm-dd hh:mm:ss". Other columns take
            // the header's byte length plus 2, kept between 10 and 40. Example: a 13-byte header
            // gives a width of 15.
            const double width
                = columns[i].kind == Kind::Date ? 19 : std::clamp(header.size() + 2.0, 10.0, 40.0);
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), width, nullptr);
            worksheet_write_string(sheet, 0, lxw_col_t(i), header.constData(), bold);
        }
        worksheet_freeze_panes(sheet, 1, 0);

        ListDates::Reader dates(options.locale);
        std::vector<QByteArrayView> fields;
        QByteArray cell;
        // Counts only the rows that are written, so row 0 stays the header row and skipped
        // unchecked rows leave no gaps.
        lxw_row_t sheetRow = 0;
        // The constant-memory mode needs rows written in increasing order, which this single
        // forward pass keeps.
        for (qint64 row = 0; row < total; ++row) {
            // Checked every 4096 rows; a false from the callback cancels the export.
            if (progress && row % 4096 == 0 && !progress(row, total)) {
                result.outcome = CsvWriter::Outcome::Cancelled; // the temporary goes with its object
                return result;
            }
            if (checkedOnly && !rows.checked[size_t(row)])
                continue;
            ++sheetRow;
            // fields is reused for every row, and cells() clears it first.
            PackedRow::cells(rows.rows[size_t(row)], fields);
            for (size_t i = 0; i < columns.size(); ++i) {
                // A number column writes its kept value: the text shown may be in the user's form.
                auto column = size_t(columns[i].index);
                if (columns[i].kind == Kind::Number) {
                    // The kept-value column is used only when it names a non-empty field;
                    // otherwise the shown column is written.
                    const auto kept = size_t(rows.valueCell(columns[i].index));
                    if (kept < fields.size() && !fields[kept].isEmpty())
                        column = kept;
                }
                // A missing or empty cell is left blank in the sheet.
                if (column >= fields.size() || fields[column].isEmpty())
                    continue;
                const QByteArrayView text = fields[column];
                const auto sheetColumn = lxw_col_t(i);
                lxw_error error = LXW_NO_ERROR;
                double number = 0;
                int decimals = 0;
                ListDates::Reader::Reading reading;
                if (columns[i].kind == Kind::Number && readNumber(text, &number, &decimals)) {
                    error = worksheet_write_number(
                        sheet, sheetRow, sheetColumn, number, decimals == 2 ? amount : nullptr);
                } else if (columns[i].kind == Kind::Date && dates.read(text, &reading)
                    && QDate::fromJulianDay(reading.julianDay).year() >= 1900) {
                    const QDate date = QDate::fromJulianDay(reading.julianDay);
                    // Example: 45296 seconds gives 12:34:56, from 45296 / 3600 = 12, 45296 / 60 %
                    // 60 = 34 and 45296 % 60 = 56.
                    lxw_datetime at { date.year(), date.month(), date.day(), reading.seconds / 3600,
                        reading.seconds / 60 % 60, double(reading.seconds % 60) };
                    error = worksheet_write_datetime(
                        sheet, sheetRow, sheetColumn, &at, reading.hasTime ? dayAndTime : day);
                } else {
                    cell.clear();
                    // A text that the CSV export would guard gets a leading apostrophe, and each
                    // guarded cell is counted in the result.
                    if (CsvWriter::needsFormulaGuard(text)) {
                        cell.append('\'');
                        ++result.guarded;
                    }
                    cell.append(text);
                    error = worksheet_write_string(sheet, sheetRow, sheetColumn, cell.constData(), nullptr);
                }
                // The first write error stops the export and names the sheet row and the column's
                // header.
                if (error != LXW_NO_ERROR)
                    return failed(u"Row %1, column \"%2\": %3"_s.arg(
                        QLocale().toString(qint64(sheetRow)), columns[i].header.trimmed(), lxwError(error)));
            }
            // Counts every written row, whether or not it had any non-empty cells.
            ++result.rows;
        }
        // Closing is what writes the workbook out, so its error must be checked before the copy.
        const lxw_error closed = book.close();
        if (closed != LXW_NO_ERROR)
            return failed(lxwError(closed));
    }
    QString error;
    // Only a workbook that closed without error reaches the target path.
    if (!copyInPlace(temporary.fileName(), path, privateFile, &error))
        return failed(error);
    if (progress)
        progress(total, total);
    result.outcome = CsvWriter::Outcome::Written;
    return result;
}

} // namespace XlsxWriter
