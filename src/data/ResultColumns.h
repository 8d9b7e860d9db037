#pragma once

// Internal to the ODBC layer: how the columns of a result are described and their cells decoded.

#include "OdbcHandle.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <QVariant>
#include <cstring>
#include <vector>

// Memory for one block of rows, and the most rows fetched at once.
constexpr SQLLEN BlockBytes = 1024 * 1024;
constexpr SQLULEN MaxBlockRows = 512;
// A text column described longer than this (or without a size) is read cell by cell, because a
// block of buffers that large would be wasted on the usual short values.
constexpr SQLULEN LargeColumnSize = 4000;

enum class CellKind { Integer, Double, Timestamp, Date, Time, Text };

struct Column {
    QString name;
    CellKind kind = CellKind::Text;
    SQLSMALLINT cType = SQL_C_WCHAR; // text comes as SQL_C_WCHAR, or as UTF-8 in SQL_C_CHAR
    SQLLEN elementBytes = 0; // bytes of one row's buffer in block mode
    std::vector<char> data;
    std::vector<SQLLEN> indicators;

    // The last date converted and its raw value: a local QDateTime asks the C library for the time
    // zone every time it is built, and dates often repeat down a column.
    mutable SQL_TIMESTAMP_STRUCT lastRaw {};
    mutable QVariant lastDate;

    QVariant dateValue(const char* raw) const;
    SQLLEN terminatorBytes() const { return cType == SQL_C_CHAR ? 1 : SQLLEN(sizeof(SQLWCHAR)); }
    QString textValue(const char* cell, SQLLEN indicator) const
    {
        if (cType == SQL_C_CHAR)
            return QString::fromUtf8(cell, indicator);
        return QString(reinterpret_cast<const QChar*>(cell), indicator / SQLLEN(sizeof(SQLWCHAR)));
    }
};

bool isCharacterType(SQLSMALLINT type);
// UTF-16 code units (terminator included) that hold any value of a column read as text; 0 when the
// column has no usable bound.
SQLULEN textUnits(SQLSMALLINT type, SQLULEN size);

template <typename T> T load(const char* cell)
{
    T value;
    std::memcpy(&value, cell, sizeof(T));
    return value;
}

// The day and time of day of a date, time or timestamp cell, as the database holds them. A time
// of day alone sits on the zero date, as in the Windows date type.
void dateParts(CellKind kind, const char* raw, QDate* date, QTime* time);

// Describes the result's columns and the buffers each takes; blockMode becomes false when a column
// is too large to be fetched in blocks. False when the driver cannot describe them.
bool describeColumns(SQLHSTMT statementHandle, const QList<int>& textColumns, bool utf8Text,
    std::vector<Column>& columns, bool& blockMode);
