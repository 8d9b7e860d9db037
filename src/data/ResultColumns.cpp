/*
 * Works out, for each column of an executed ODBC statement, which kind of cell it holds, which C
 * type it is fetched as and how many bytes one row's buffer takes, and turns raw date, time and
 * timestamp cells into Qt values. describeColumns goes through the columns in order, using
 * textUnits to size text buffers, and clears blockMode when a column has no usable bound.
 * dateParts splits a raw cell into day and time of day, and Column::dateValue builds a QDateTime
 * from it, reusing the last one when the raw bytes repeat.
 */
#include "ResultColumns.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isBinaryType(SQLSMALLINT type)
{
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

} // namespace

bool isCharacterType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

SQLULEN textUnits(SQLSMALLINT type, SQLULEN size)
{
    // A size of 0 is unknown and a size above LargeColumnSize is left to cell-by-cell reads; the 0
    // returned here is what makes describeColumns leave block mode.
    if (size == 0 || size > LargeColumnSize)
        return 0;
    // A character outside the BMP takes two units; a byte becomes two hex digits.
    if (isCharacterType(type) || isBinaryType(type))
        return 2 * size + 1;
    // Decimals add sign, point and a leading zero to their digits; room for GUIDs, intervals and the like.
    return qMax<SQLULEN>(2 * size + 8, 64);
}

void dateParts(CellKind kind, const char* raw, QDate* date, QTime* time)
{
    if (kind == CellKind::Timestamp) {
        const auto s = load<SQL_TIMESTAMP_STRUCT>(raw);
        *date = QDate(s.year, s.month, s.day);
        *time = QTime(s.hour, s.minute, s.second, int(s.fraction / 1000000u));
    } else if (kind == CellKind::Date) {
        const auto s = load<SQL_DATE_STRUCT>(raw);
        *date = QDate(s.year, s.month, s.day);
        *time = QTime(0, 0);
    } else {
        const auto s = load<SQL_TIME_STRUCT>(raw);
        *date = QDate(1899, 12, 30);
        *time = QTime(s.hour, s.minute, s.second);
    }
}

QVariant Column::dateValue(const char* raw) const
{
    // lastRaw is a timestamp struct, so copying elementBytes of a date or time cell into it always
    // fits.
    static_assert(sizeof(SQL_DATE_STRUCT) <= sizeof(SQL_TIMESTAMP_STRUCT)
        && sizeof(SQL_TIME_STRUCT) <= sizeof(SQL_TIMESTAMP_STRUCT));
    // lastDate starts invalid, so the first cell is always converted. Only elementBytes bytes are
    // compared, which is the struct size of the column's kind.
    if (lastDate.isValid() && std::memcmp(raw, &lastRaw, size_t(elementBytes)) == 0)
        return lastDate;
    std::memcpy(&lastRaw, raw, size_t(elementBytes));
    QDate date;
    QTime time;
    dateParts(kind, raw, &date, &time);
    lastDate = QDateTime(date, time);
    return lastDate;
}

static QString columnTypeName(SQLHSTMT statement, SQLUSMALLINT number)
{
    SQLWCHAR name[64] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(
            SQLColAttributeW(statement, number, SQL_DESC_TYPE_NAME, name, sizeof(name), &bytes, nullptr)))
        return {};
    // bytes counts bytes without the terminator. Halving it gives code units, and the clamp keeps
    // a cut name inside the 64-unit buffer.
    const qsizetype units = std::clamp<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 0, 63);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), units);
}

bool describeColumns(SQLHSTMT statementHandle, const QList<int>& textColumns, bool utf8Text,
    std::vector<Column>& columns, bool& blockMode)
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statementHandle, &count)))
        return false;
    columns.clear();
    // A negative count leaves no columns.
    columns.resize(size_t(qMax<SQLSMALLINT>(count, 0)));
    blockMode = true;

    std::vector<SQLWCHAR> name(256);
    for (SQLSMALLINT i = 0; i < count; ++i) {
        const auto number = SQLUSMALLINT(i + 1);
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeColW(statementHandle, number, name.data(), SQLSMALLINT(name.size()),
            &nameLength, &type, &size, &digits, &nullable);
        // nameLength is in characters. When it reaches the buffer size the name was cut, so the
        // buffer grows to nameLength + 1 and the column is described again; a 300-character name
        // gets 301 units.
        if (SQL_SUCCEEDED(rc) && nameLength >= SQLSMALLINT(name.size())) {
            name.resize(size_t(nameLength) + 1);
            rc = SQLDescribeColW(statementHandle, number, name.data(), SQLSMALLINT(name.size()), &nameLength,
                &type, &size, &digits, &nullable);
        }
        if (!SQL_SUCCEEDED(rc))
            return false;

        Column& column = columns[size_t(i)];
        column.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.data()),
            std::clamp<qsizetype>(nameLength, 0, qsizetype(name.size()) - 1));

        // textColumns holds zero-based indices. Only the chosen branch changes: the default branch
        // still sizes from the described type, so an INTEGER of size 10 listed there gets max(28,
        // 64) = 64 units.
        switch (textColumns.contains(int(i)) ? SQL_VARCHAR : type) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_BIT:
            column.kind = CellKind::Integer;
            // Every integer type, BIT included, is fetched as a signed 64-bit value, so one buffer
            // width serves them all.
            column.cType = SQL_C_SBIGINT;
            column.elementBytes = sizeof(qint64);
            break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            // SQLite's driver describes NUMERIC and DECIMAL columns as DOUBLE; they stay exact text, as
            // they do on every other database.
            const QString typeName = columnTypeName(statementHandle, number);
            if (typeName.startsWith(u"NUMERIC"_s, Qt::CaseInsensitive)
                || typeName.startsWith(u"DECIMAL"_s, Qt::CaseInsensitive)) {
                column.kind = CellKind::Text;
                column.cType = SQL_C_WCHAR;
                // qMax keeps a size of 0 from giving 0 units. DOUBLE of size 15 gets max(38, 64) =
                // 64 units, 128 bytes.
                column.elementBytes
                    = SQLLEN(textUnits(SQL_DECIMAL, qMax<SQLULEN>(size, 1)) * sizeof(SQLWCHAR));
            } else {
                column.kind = CellKind::Double;
                column.cType = SQL_C_DOUBLE;
                column.elementBytes = sizeof(double);
            }
            break;
        }
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            column.kind = CellKind::Timestamp;
            column.cType = SQL_C_TYPE_TIMESTAMP;
            column.elementBytes = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            column.kind = CellKind::Date;
            column.cType = SQL_C_TYPE_DATE;
            column.elementBytes = sizeof(SQL_DATE_STRUCT);
            break;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            column.kind = CellKind::Time;
            column.cType = SQL_C_TYPE_TIME;
            column.elementBytes = sizeof(SQL_TIME_STRUCT);
            break;
        default: {
            column.kind = CellKind::Text;
            const SQLULEN units = textUnits(type, size);
            // One column without a bound switches the whole result to cell-by-cell reads.
            if (units == 0)
                blockMode = false;
            if (utf8Text && isCharacterType(type)) {
                // SQLite keeps text as UTF-8; taking it as it is spares the driver a conversion per
                // cell. A character takes at most four bytes.
                column.cType = SQL_C_CHAR;
                // VARCHAR(50) gets 4 * 50 + 1 = 201 bytes.
                column.elementBytes = SQLLEN(4 * size + 1);
            } else {
                column.cType = SQL_C_WCHAR;
                column.elementBytes = SQLLEN(units * sizeof(SQLWCHAR));
            }
            break;
        }
        }
    }
    return true;
}
