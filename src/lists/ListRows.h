#pragma once

#include "ListColumns.h"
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

// A builder reads the current row of its query's result by the positions the query selects, one
// cell per column of its list's table (ListColumns), then the plain values of the table's amounts.
// Each builder reuses one row buffer, so a builder serves one list fill; the packed row it returns
// stays valid until it builds the next one.
struct RowOptions {
    bool showPasswords = true; // a password column shows the password, not its hint
    bool hideSecretHistory = false; // a change of a password field shows no values (restricted)
};

class TableRows {
public:
    using Options = RowOptions;
    // keySource: the query's column that keys each row; -1 for rows without a key.
    TableRows(const ListColumns::Table& table, const ResultSet& result, int keySource, Options options = {});
    ~TableRows();
    QByteArrayView packed() const;
    // The same row as separate texts.
    QStringList texts() const;
    QVariant key() const;

private:
    void appendUtcTime(int source) const;
    void appendHistoryValue(int source) const;

    const ListColumns::Table& m_table;
    const ResultSet& m_result;
    int m_keySource;
    Options m_options;
    mutable PackedRow::Writer m_writer;
    mutable DateTexts m_dates; // in the locale of the fill's start
};

// lvOrder
class OrderRows : public TableRows {
public:
    explicit OrderRows(const ResultSet& result);
};

// lvLicense
class LicenseKeyRows : public TableRows {
public:
    explicit LicenseKeyRows(const ResultSet& result);
};

// lvLicFrame: the password column shows the password itself when showPassword, else its hint.
class LicenseFrameRows : public TableRows {
public:
    LicenseFrameRows(const ResultSet& result, bool showPassword);
};

// The history of changes, one row per changed field, its time in the reader's own time.
class HistoryRows : public TableRows {
public:
    // hidePasswords: values of password fields are not shown (restricted sessions).
    HistoryRows(const ResultSet& result, bool hidePasswords);

    // Whether a field's values are about a License Password (its value, hint or change).
    static bool isPasswordField(const QString& table, const QString& field);
    static const QString Hidden;
};

} // namespace ListRows
