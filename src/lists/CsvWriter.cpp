#include "CsvWriter.h"

#include "ListDates.h"
#include "PackedRow.h"
#include "core/SafeFileWriter.h"

#include <QDate>
#include <QTime>

namespace CsvWriter {

namespace {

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

    void appendField(QByteArray& out, QByteArrayView utf8, qint64& guardedCount, char separator)
    {
        const bool guard = needsFormulaGuard(utf8);
        bool quote = false;
        for (char c : utf8) {
            if (c == separator || c == '"' || c == '\n' || c == '\r') {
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

} // namespace

bool needsFormulaGuard(QByteArrayView utf8)
{
    // A spreadsheet runs a value as a formula when it starts with =, +, - or @, also after a tab
    // or a line break, and some take a value starting with a tab or a carriage return as one.
    qsizetype start = 0;
    while (start < utf8.size() && (utf8[start] == '\t' || utf8[start] == '\r' || utf8[start] == '\n'))
        ++start;
    if (start >= utf8.size())
        return false;
    const char first = utf8[start];
    return ((first == '=' || first == '+' || first == '-' || first == '@') && !isPlainNumber(utf8))
        || (start > 0 && utf8.front() != '\n');
}

struct IsoDates::Impl {
    explicit Impl(const QLocale& locale)
        : reader(locale)
    {
    }
    ListDates::Reader reader;
};

IsoDates::IsoDates(const QLocale& locale)
    : m_impl(std::make_unique<Impl>(locale))
{
}
IsoDates::~IsoDates() = default;

QByteArray IsoDates::text(QByteArrayView shown)
{
    ListDates::Reader::Reading reading;
    if (!m_impl->reader.read(shown, &reading))
        return {};
    QByteArray text = QDate::fromJulianDay(reading.julianDay).toString(Qt::ISODate).toLatin1();
    if (reading.hasTime)
        text += ' ' + QTime(0, 0).addSecs(reading.seconds).toString(Qt::ISODate).toLatin1();
    return text;
}

QByteArray field(QByteArrayView utf8, bool* guarded, char separator)
{
    QByteArray out;
    qint64 count = 0;
    appendField(out, utf8, count, separator);
    if (guarded)
        *guarded = count > 0;
    return out;
}

Result write(const CheckableRowModel::TextSnapshot& rows, const std::vector<Column>& columns,
    const QString& path, bool checkedOnly, const Progress& progress, bool privateFile, const Format& format)
{
    Result result;
    const auto total = qint64(rows.rows.size());
    // Every write checked, the file synced, and only then renamed over an earlier export: a full
    // disk leaves the earlier file as it was and is reported, never told as a success.
    SafeFileWriter file(path);
    file.setPrivate(privateFile);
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

    const char separator = format.separator;
    if (format.byteOrderMark)
        out.append("\xEF\xBB\xBF");
    qint64 ignored = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.append(separator);
        appendField(out, columns[i].header.toUtf8(), ignored, separator);
    }
    out.append("\r\n");

    std::unique_ptr<IsoDates> isoDates;
    if (format.isoDates)
        isoDates = std::make_unique<IsoDates>(format.locale);
    std::vector<QByteArrayView> fields;
    bool failed = false;
    for (qint64 row = 0; row < total; ++row) {
        if (progress && row % 4096 == 0 && !progress(row, total)) {
            result.outcome = Outcome::Cancelled; // the temporary goes with the writer
            return result;
        }
        if (checkedOnly && !rows.checked[size_t(row)])
            continue;
        // The row's texts as shown, taken apart without decoding them.
        PackedRow::cells(rows.rows[size_t(row)], fields);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.append(separator);
            // With the plain forms asked for, a number column writes its kept value.
            auto column = size_t(columns[i].index);
            if (isoDates && columns[i].kind == CheckableRowModel::ColumnKind::Number) {
                const auto kept = size_t(rows.valueCell(columns[i].index));
                if (kept < fields.size() && !fields[kept].isEmpty())
                    column = kept;
            }
            if (column >= fields.size())
                continue;
            if (isoDates && columns[i].kind == CheckableRowModel::ColumnKind::Date
                && !fields[column].isEmpty()) {
                const QByteArray iso = isoDates->text(fields[column]);
                if (!iso.isEmpty()) {
                    out.append(iso);
                    continue;
                }
            }
            appendField(out, fields[column], result.guarded, separator);
        }
        out.append("\r\n");
        ++result.rows;
        if (out.size() >= FlushBytes && !flush()) {
            failed = true;
            break;
        }
    }
    if (failed || !flush() || !file.finish() || !file.commit()) {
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

} // namespace CsvWriter
