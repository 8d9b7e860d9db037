/*
 * Builds the two clipboard forms of the given rows, in the order rows lists them. Each row's
 * chosen cells are read from its packed text by column index and decoded. They are then handed to
 * one line builder, which adds a table row to the HTML and a tab-joined line to the plain text.
 * Header cells go through the same builder with th tags.
 */
#include "RowCopy.h"

#include "PackedRow.h"

using namespace Qt::StringLiterals;

namespace {

QString plain(QString text)
{
    // Only the plain text is flattened this way; the HTML keeps the value, escaped.
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

} // namespace

namespace RowCopy {

Copied copy(const CheckableRowModel& model, const std::vector<int>& rows,
    const std::vector<CsvWriter::Column>& columns, bool headers)
{
    Copied copied;
    copied.html = u"<table>\n"_s;
    const auto addLine = [&copied](const QStringList& cells, const QString& tag) {
        QStringList plainCells;
        copied.html += u"<tr>"_s;
        for (const QString& cell : cells) {
            plainCells << plain(cell);
            copied.html += u'<' + tag + u'>' + cell.toHtmlEscaped() + u"</"_s + tag + u'>';
        }
        copied.html += u"</tr>\n"_s;
        copied.text += plainCells.join(u'\t') + u'\n';
    };
    if (headers) {
        QStringList cells;
        for (const CsvWriter::Column& column : columns)
            cells << column.header;
        addLine(cells, u"th"_s);
    }
    for (int row : rows) {
        const QByteArrayView packed = model.packedText(row);
        QStringList cells;
        for (const CsvWriter::Column& column : columns)
            cells << QString::fromUtf8(PackedRow::cell(packed, column.index));
        addLine(cells, u"td"_s);
    }
    copied.html += u"</table>\n"_s;
    return copied;
}

} // namespace RowCopy
