#pragma once

#include "PackedRow.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class ResultSet;

// The texts of the list views' rows, built from the read queries' results by the lists' value rules.
namespace ListRows {

// Dates and times in a locale's short date and long time formats (without a time-zone name); a
// date without a time of day is the date alone. Long lists recur to the same days, so each day's
// text is made once; times are put together from the format's fields.
class DateTexts {
public:
    explicit DateTexts(const QLocale& locale = QLocale());
    const QLocale& locale() const;
    ~DateTexts();
    QString text(const QDateTime& at);
    void write(PackedRow::Writer& writer, const QDateTime& at);
    void write(PackedRow::Writer& writer, const QDate& date, const QTime& time);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// The default text form of a value: NULL is empty, a date without a time of day is the date alone.
QString displayText(const QVariant& value);
// A money value, in one form on every database: at least two decimals, more only when the stored
// value has more ("622.00", "9.50", "0.125"); NULL (or empty) is "0.00". A text that is no number
// is shown as it is.
QString money(const QVariant& value);
// Two money values added as decimals, never as floating point ("7.50" + "0.10" is "7.60"), in
// money()'s form.
QString moneySum(const QVariant& first, const QVariant& second);

// Each builder reads the current row of its query's result by the positions the query selects.
// Each builder reuses one row buffer, so a builder serves one list fill; the packed row it returns
// stays valid until it builds the next one.
class OrderRows {
public:
    explicit OrderRows(const ResultSet& result)
        : m_result(result)
    {
    }
    // lvOrder's 14 columns, packed (PackedRow), then the values of its four amounts in plain
    // form (ValueCells).
    QByteArrayView packed() const;
    // The amount columns and the cells that keep their values beside their texts.
    static const QList<std::pair<int, int>> ValueCells;
    QVariant key() const;

private:
    const ResultSet& m_result;
    mutable PackedRow::Writer m_writer;
    mutable DateTexts m_dates; // in the locale of the fill's start
};

class LicenseKeyRows {
public:
    explicit LicenseKeyRows(const ResultSet& result)
        : m_result(result)
    {
    }
    // lvLicense's 23 columns, packed.
    QByteArrayView packed() const;
    QVariant key() const;

private:
    const ResultSet& m_result;
    mutable PackedRow::Writer m_writer;
    mutable DateTexts m_dates; // in the locale of the fill's start
};

class LicenseFrameRows {
public:
    // Column 8 shows the password itself when showPassword, else its hint.
    LicenseFrameRows(const ResultSet& result, bool showPassword)
        : m_result(result)
        , m_showPassword(showPassword)
    {
    }
    // lvLicFrame's 25 columns, packed.
    QByteArrayView packed() const;
    QVariant key() const;

private:
    const ResultSet& m_result;
    bool m_showPassword;
    mutable PackedRow::Writer m_writer;
    mutable DateTexts m_dates;
};

// The history of changes, one row per changed field: time (local), desktop user, operating-system
// user, host, kind, table, record, field, old and new value.
class HistoryRows {
public:
    // hidePasswords: values of password fields are not shown (restricted sessions).
    HistoryRows(const ResultSet& result, bool hidePasswords)
        : m_result(result)
        , m_hidePasswords(hidePasswords)
    {
    }
    QByteArrayView packed() const;
    QVariant key() const { return {}; }

    // Whether a field's values are about a License Password (its value, hint or change).
    static bool isPasswordField(const QString& table, const QString& field);
    static const QString Hidden;

private:
    const ResultSet& m_result;
    bool m_hidePasswords;
    mutable PackedRow::Writer m_writer;
    mutable DateTexts m_dates;
};

} // namespace ListRows
