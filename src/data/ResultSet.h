#pragma once

#include "DbTypes.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>

// A forward-only, read-only result of a query, read with block fetch (many rows per call to the
// driver). Before the first next() it stands before the first row. A result that failed to open
// is not open and has no rows. NULL stays distinct from the empty text: value() gives an invalid
// QVariant for NULL.
class ResultSet {
public:
    ResultSet();
    ~ResultSet();
    ResultSet(ResultSet&&) noexcept;
    ResultSet& operator=(ResultSet&&) noexcept;

    bool isOpen() const;
    // Moves to the next row; false at the end or on an error (see error()).
    bool next();
    // Whether the result did not open or its reading ended in an error: the rows read so far are
    // then not the whole result.
    bool failed() const;
    // Called once, with the error, when a fetch fails part-way; the read queries report it there,
    // so that every loop over rows shows and logs the failure.
    void onFetchFailure(std::function<void(const DbError&)> handler);

    int columnCount() const;
    QString columnName(int column) const;
    // Position of a column by name, compared without regard to case; -1 when there is none.
    int columnIndex(const QString& name) const;

    bool isNull(int column) const;
    // Integers come as qint64, floating numbers as double, dates and times as QDateTime,
    // everything else (exact decimals included) as QString; NULL as an invalid QVariant.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    // The cell's text as the UTF-8 bytes the driver delivered, valid until the next row. False when the
    // cell is not held that way (NULL, another type, another driver); value() then serves.
    bool utf8(int column, QByteArrayView* bytes) const;
    // The same for text the driver delivered as UTF-16, read in place without a QString of it.
    bool utf16(int column, QStringView* text) const;
    // A date or time cell's day and time of day as the database holds them, without going through a
    // time zone (a time alone sits on the zero date, as value() gives it). False when the cell is
    // NULL or holds no date; value() then serves.
    bool dateTime(int column, QDate* date, QTime* time) const;
    // The value as text; NULL gives the null QString.
    QString text(int column) const;
    QString text(const QString& name) const;

    const DbError& error() const;

    // Keeps owner alive until the result is freed (the connection a list reads on).
    void holdWhileOpen(std::shared_ptr<void> owner);

    struct Impl;
    explicit ResultSet(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};
