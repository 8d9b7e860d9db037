/*
 * Turns the current row of a query result into the packed UTF-8 text of a list row, and sets the
 * text rules for single values used elsewhere. DateTexts hides an Impl that caches each day's text
 * by Julian day and, when the locale's time format is simple enough, builds times digit by digit
 * instead of through QLocale. displayText, money and moneySum set how a value, an amount and a sum
 * of two amounts read. TableRows::packed walks its table's columns and writes one cell per column
 * by the column's form into a reused PackedRow::Writer, then repeats each amount. Its subclasses
 * only bind a table, a key column and options.
 */
#include "ListRows.h"

#include "ListDates.h"
#include "ListTotals.h"

#include "data/ChangeHistory.h"
#include "data/ReadQueries.h"
#include "data/ResultSet.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ListRows {

// Formatting through QLocale for every cell would dominate a long list: days recur and are made
// once; times, which rarely recur, are put together from the format's fields.
class DateTexts::Impl {
public:
    // m_timeFields is built from m_timeFormat, which is declared before it and so is already
    // constructed here; swapping the two members' declarations would hand it a string not yet
    // constructed.
    explicit Impl(const QLocale& locale)
        : m_locale(locale)
        , m_dateFormat(ListDates::dayFormat(locale))
        , m_timeFormat(ListDates::timeFormat(locale))
        , m_timeFields(m_timeFormat, locale)
    {
    }

    // Uses a writer of its own so the text matches what write() puts into a row.
    QString text(const QDateTime& at)
    {
        PackedRow::Writer writer;
        write(writer, at.date(), at.time());
        // fromUtf8 copies the bytes out before the local writer and its buffer go away.
        return QString::fromUtf8(writer.finish());
    }
    // The same text, written into a row's current column.
    void write(PackedRow::Writer& writer, const QDate& date, const QTime& time)
    {
        // The day comes from the cache as a view into its stored bytes, and it is written at once,
        // before another lookup could clear the cache.
        writer.write(dayText(date));
        // A time of exactly 00:00 counts as no time of day, so a date-only value and a stamp at
        // midnight both show the day alone.
        if (time == QTime(0, 0))
            return;
        writer.write(QByteArrayView(" "));
        // Fields when the format could be parsed; otherwise QLocale formats the time, which is
        // slower but covers any format.
        if (!m_timeFields.isEmpty()) {
            m_timeFields.format(time, m_time);
            writer.write(m_time);
        } else {
            writer.write(m_locale.toString(time, m_timeFormat));
        }
    }

    const QLocale& locale() const { return m_locale; }

private:
    // Looks the day up by its Julian day number; on a miss it formats through QLocale and stores
    // the UTF-8. At CacheLimit entries the whole cache is dropped instead of one entry, so a list
    // of more distinct days rebuilds it as it goes.
    QByteArrayView dayText(const QDate& date)
    {
        auto found = m_days.constFind(date.toJulianDay());
        if (found != m_days.cend())
            return *found;
        if (m_days.size() >= CacheLimit)
            m_days.clear();
        return *m_days.insert(date.toJulianDay(), m_locale.toString(date, m_dateFormat).toUtf8());
    }

    // The time format as fields, so that the many distinct times of a list format without QLocale.
    // Empty when the format uses anything beyond hours, minutes, seconds and AM/PM.
    class TimeFields {
    public:
        // Splits the format into runs of one character and turns each run into a field: "h:mm:ss
        // AP" gives hour (one or two digits), ":", minute (two digits), ":", second (two digits),
        // " ", and upper-case AM/PM. Any part it cannot reproduce clears the fields and returns
        // before m_valid is set, which leaves every time to QLocale.
        TimeFields(const QString& format, const QLocale& locale)
            : m_amUpper(locale.amText().toUpper().toUtf8())
            , m_amLower(locale.amText().toLower().toUtf8())
            , m_pmUpper(locale.pmText().toUpper().toUtf8())
            , m_pmLower(locale.pmText().toLower().toUtf8())
        {
            // When the zero digit is not '0', the ASCII digits that format() writes would not
            // match the locale's, so no fields are made.
            if (locale.zeroDigit() != u"0")
                return; // digits of another script: QLocale writes them

            for (qsizetype i = 0; i < format.size();) {
                const QChar c = format.at(i);
                qsizetype run = 1;
                while (i + run < format.size() && format.at(i + run) == c)
                    ++run;
                // Quoted text is a literal up to the next quote; a quote that is never closed
                // makes the parser give up on fields.
                if (c == u'\'') {
                    const qsizetype close = format.indexOf(u'\'', i + 1);
                    if (close < 0) {
                        m_fields.clear();
                        return;
                    }
                    m_fields.append({ Literal, format.mid(i + 1, close - i - 1).toUtf8() });
                    i = close + 1;
                    continue;
                }
                // Three or more of h, H, m or s is a form format() cannot write. The enum's values
                // are these very letters, so the character casts straight to its Kind.
                if (c == u'h' || c == u'H' || c == u'm' || c == u's') {
                    if (run > 2) {
                        m_fields.clear();
                        return;
                    }
                    m_fields.append({ Kind(c.unicode()), QByteArray(), run == 2 });
                } else if (c == u'A' || c == u'a') {
                    const bool upper = c == u'A';
                    if (i + 1 < format.size() && (format.at(i + 1) == u'P' || format.at(i + 1) == u'p'))
                        ++i;
                    m_fields.append({ upper ? AmPmUpper : AmPmLower, QByteArray() });
                    run = 1;
                } else if (c.isLetter()) {
                    m_fields.clear();
                    return;
                } else {
                    // Punctuation and spaces are copied as they are, one run at a time.
                    m_fields.append({ Literal, QString(run, c).toUtf8() });
                }
                i += run;
            }
            m_valid = true;
            // 12-hour counting is on exactly when the format has an AM/PM field.
            m_twelveHours = std::any_of(m_fields.cbegin(), m_fields.cend(),
                [](const Field& f) { return f.kind == AmPmUpper || f.kind == AmPmLower; });
        }

        bool isEmpty() const { return !m_valid; }

        // The time's text, in UTF-8, into out.
        void format(const QTime& time, QByteArray& out) const
        {
            const bool twelveHours = m_twelveHours;
            // out is reused between calls, so it is cleared before the fields are appended in
            // order.
            out.clear();
            // Writes one or two ASCII digits. A two-digit field pads 7 to "07"; a one-digit field
            // writes 7 as "7" and 15 as "15".
            const auto number = [&out](int value, bool twoDigits) {
                if (twoDigits || value >= 10)
                    out += char('0' + value / 10);
                out += char('0' + value % 10);
            };
            for (const Field& field : m_fields) {
                switch (field.kind) {
                case Literal:
                    out += field.text;
                    break;
                case Hour12: {
                    // With AM/PM, 'h' counts 1 to 12, so hour 0 reads 12 and hour 13 reads 1;
                    // without it, 'h' is the 0 to 23 hour.
                    const int hour
                        = twelveHours ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
                    number(hour, field.twoDigits);
                    break;
                }
                case Hour24:
                    number(time.hour(), field.twoDigits);
                    break;
                case Minute:
                    number(time.minute(), field.twoDigits);
                    break;
                case Second:
                    number(time.second(), field.twoDigits);
                    break;
                case AmPmUpper:
                    // Hours 0 to 11 are AM and 12 to 23 PM, in the locale's own text, upper- or
                    // lower-cased as the format asked.
                    out += time.hour() < 12 ? m_amUpper : m_pmUpper;
                    break;
                case AmPmLower:
                    out += time.hour() < 12 ? m_amLower : m_pmLower;
                    break;
                }
            }
        }

    private:
        // The time letters' character codes are their values, so the parser casts a letter
        // straight to a Kind; Literal and the AM/PM kinds take small values that no letter has.
        enum Kind {
            Literal = 0,
            Hour12 = 'h',
            Hour24 = 'H',
            Minute = 'm',
            Second = 's',
            AmPmUpper = 1,
            AmPmLower = 2
        };
        struct Field {
            Kind kind;
            QByteArray text;
            bool twoDigits = false;
        };
        QByteArray m_amUpper, m_amLower, m_pmUpper, m_pmLower;
        QList<Field> m_fields;
        bool m_valid = false;
        bool m_twelveHours = false;
    };

    // Enough for the days and times of any list; a list of more distinct ones starts the cache again.
    static constexpr qsizetype CacheLimit = 4096;
    QLocale m_locale;
    QString m_dateFormat;
    // The long format carries a time-zone name; the lists show the time alone.
    QString m_timeFormat;
    TimeFields m_timeFields;
    QHash<qint64, QByteArray> m_days; // UTF-8
    // Reused for every time, so format() builds into the same buffer instead of a new array per
    // cell.
    QByteArray m_time; // the time being written
};

DateTexts::DateTexts(const QLocale& locale)
    : m_impl(std::make_unique<Impl>(locale))
{
}
const QLocale& DateTexts::locale() const
{
    return m_impl->locale();
}
// Defined here, where Impl is complete, because std::unique_ptr needs the complete type to delete
// it.
DateTexts::~DateTexts() = default;
QString DateTexts::text(const QDateTime& at)
{
    return m_impl->text(at);
}
void DateTexts::write(PackedRow::Writer& writer, const QDateTime& at)
{
    m_impl->write(writer, at.date(), at.time());
}
void DateTexts::write(PackedRow::Writer& writer, const QDate& date, const QTime& time)
{
    m_impl->write(writer, date, time);
}

namespace {

    // The texts of single values, in the current default locale (lists fill on worker threads too).
    DateTexts& dateTexts()
    {
        // Each thread has one cache, so worker threads filling lists never share it. The cache is
        // rebuilt when the default locale has changed since it was made, which also drops its
        // cached days.
        thread_local std::unique_ptr<DateTexts> texts;
        if (!texts || texts->locale() != QLocale())
            texts = std::make_unique<DateTexts>(QLocale());
        return *texts;
    }

    QString flagText(const QVariant& value, const QString& yes, const QString& no)
    {
        const QString text = displayText(value);
        // Only the texts "1" and "True" read as yes; anything else, NULL and "0" included, reads
        // as no.
        return text == u"1" || text == u"True" ? yes : no;
    }

} // namespace

QString displayText(const QVariant& value)
{
    // Invalid and NULL values are the empty string; common types take direct paths, the rest go
    // through QVariant::toString.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    if (type == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    if (type == QMetaType::QDateTime)
        return dateTexts().text(value.toDateTime());
    if (type == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString money(const QVariant& value)
{
    QString text;
    if (value.typeId() == QMetaType::Double) {
        // Fifteen significant digits hold what a double stores; a fixed form avoids exponents.
        const double number = value.toDouble();
        text = QString::number(number, 'g', 15);
        if (text.contains(u'e'))
            text = QString::number(number, 'f', qMax(0, 14 - int(std::floor(std::log10(std::abs(number))))));
    } else {
        text = displayText(value).trimmed();
    }
    // An empty or NULL amount reads as zero.
    if (text.isEmpty())
        return u"0.00"_s;
    // The digits are kept as delivered (exact decimals come as text): only the fraction is padded.
    static const QRegularExpression number(u"^[-+]?[0-9]*(\\.[0-9]*)?$"_s);
    // A text that is no plain decimal, or is a lone point or sign, is shown as delivered, e.g.
    // "n/a" or "1e5".
    if (!number.match(text).hasMatch() || text == u"." || text == u"-" || text == u"+")
        return text;
    qsizetype point = text.indexOf(u'.');
    // A whole number gets two zero decimals: "622" becomes "622.00".
    if (point < 0) {
        text += u".00"_s;
        return text;
    }
    // Trailing zeros go only while more than two decimals remain, then short fractions are padded:
    // "9.5" becomes "9.50", "0.1250" becomes "0.125" and "3.000" becomes "3.00".
    while (text.size() - point - 1 > 2 && text.endsWith(u'0'))
        text.chop(1);
    while (text.size() - point - 1 < 2)
        text += u'0';
    // A point with no digit before it gains a leading zero after the padding: ".5" becomes "0.50"
    // and "-.5" becomes "-0.50".
    if (point == 0 || (point == 1 && (text.at(0) == u'-' || text.at(0) == u'+')))
        text.insert(point, u'0');
    return text;
}

QString moneySum(const QVariant& first, const QVariant& second)
{
    // Both values are first put in money form so that each is a plain decimal DecimalSum can read.
    // "7.50" and "0.10" add as 7600000000 units of 10^-9 and read "7.60". If either text is
    // refused, for example "n/a" or more than nine decimals, the two texts' doubles are added
    // instead.
    const QString a = money(first);
    const QString b = money(second);
    ListTotals::DecimalSum sum;
    if (sum.add(QByteArrayView(a.toUtf8())) && sum.add(QByteArrayView(b.toUtf8())))
        return money(sum.text());
    // A stored text that is no plain number: as near as floating point comes.
    return money(a.toDouble() + b.toDouble());
}

namespace {

    // Writes one cell by the list's value rules: text as the driver delivered it when it can.
    void appendCell(PackedRow::Writer& writer, DateTexts& dates, const ResultSet& result, int column)
    {
        // Tries the result's cheapest forms first: UTF-8 bytes as delivered, then UTF-16, then
        // date and time parts, and only then a QVariant.
        QByteArrayView bytes;
        if (result.utf8(column, &bytes)) {
            writer.appendUtf8(bytes);
            return;
        }
        QStringView text;
        if (result.utf16(column, &text)) {
            writer.append(text);
            return;
        }
        QDate date;
        QTime time;
        if (result.dateTime(column, &date, &time)) {
            // DateTexts writes into the current column without opening one, so the column is
            // started here first.
            writer.startColumn();
            dates.write(writer, date, time);
            return;
        }
        const QVariant value = result.value(column);
        switch (value.typeId()) {
        case QMetaType::LongLong:
            writer.appendNumber(value.toLongLong());
            break;
        case QMetaType::QDateTime:
            writer.startColumn();
            dates.write(writer, value.toDateTime());
            break;
        default:
            writer.append(displayText(value));
            break;
        }
    }

    // UTF-16 length of a cell's text, as a QString of it would have.
    qsizetype textLength(const ResultSet& result, int column)
    {
        // A UTF-16 text is its own length; a cell in neither text form is measured through
        // displayText.
        QStringView text;
        if (result.utf16(column, &text))
            return text.size();
        QByteArrayView bytes;
        if (!result.utf8(column, &bytes))
            return displayText(result.value(column)).size();
        // Counts UTF-16 units from UTF-8 lead bytes. ASCII and 2- or 3-byte leads count 1, 4-byte
        // leads count 2, and continuation bytes count nothing, so "é" (C3 A9) is 1 and a character
        // outside the BMP (F0 plus three bytes) is 2.
        qsizetype units = 0;
        for (char byte : bytes) {
            const auto b = uchar(byte);
            if (b < 0x80 || (b >= 0xC0 && b < 0xF0))
                units += 1;
            else if (b >= 0xF0)
                units += 2;
        }
        return units;
    }

} // namespace

// ---- rows by their list's columns ----

TableRows::TableRows(const ListColumns::Table& table, const ResultSet& result, int keySource, Options options)
    : m_table(table)
    , m_result(result)
    , m_keySource(keySource)
    , m_options(options)
{
}

TableRows::~TableRows() = default;

QVariant TableRows::key() const
{
    // With no key column (keySource -1), the key is an invalid QVariant.
    return m_keySource < 0 ? QVariant() : m_result.value(m_keySource);
}

QStringList TableRows::texts() const
{
    return PackedRow::columns(packed());
}

// Writes one cell per table column by its form, then one more cell per Money or MoneySum column in
// column order; a table of Name, Money and MoneySum gives five cells. The method is const because
// the writer and the date cache are mutable buffers.
QByteArrayView TableRows::packed() const
{
    using ListColumns::Form;
    // Amounts as shown, to be kept again in plain form after the shown cells.
    QStringList amounts;
    for (const ListColumns::Column& column : m_table.columns()) {
        const int source = column.source;
        switch (column.form) {
        case Form::Cell:
            appendCell(m_writer, m_dates, m_result, source);
            break;
        case Form::Length: {
            const qsizetype length = textLength(m_result, source);
            // A length of zero, as for an empty or NULL cell, leaves the cell empty rather than
            // "0".
            m_writer.append(length == 0 ? QString() : QString::number(length));
            break;
        }
        case Form::YesNo:
            m_writer.append(flagText(m_result.value(source), u"Yes"_s, u"No"_s));
            break;
        case Form::TrueFalse:
            m_writer.append(flagText(m_result.value(source), u"True"_s, u"False"_s));
            break;
        case Form::Money:
            // The money text is shown now and also kept for the copies written after the loop.
            amounts << money(m_result.value(source));
            m_writer.append(amounts.constLast());
            break;
        case Form::MoneySum:
            amounts << moneySum(m_result.value(source), m_result.value(column.second));
            m_writer.append(amounts.constLast());
            break;
        case Form::PasswordOrHint:
            // Shows the password's own column, or the hint's column (column.second) when passwords
            // are not shown.
            appendCell(m_writer, m_dates, m_result, m_options.showPasswords ? source : column.second);
            break;
        case Form::UtcTime:
            appendUtcTime(source);
            break;
        case Form::HistoryValue:
            appendHistoryValue(source);
            break;
        }
    }
    // Kept in plain form for totals, sorts and exports (ListColumns::Table::valueCells).
    for (const QString& amount : std::as_const(amounts))
        m_writer.append(amount);
    return m_writer.finish();
}

void TableRows::appendUtcTime(int source) const
{
    // Stamped in UTC, shown in the user's own time.
    QDate date;
    QTime time;
    // The column is opened before the value is read, so an invalid or NULL time still leaves an
    // empty cell and the later cells keep their positions.
    m_writer.startColumn();
    if (!m_result.dateTime(source, &date, &time)) {
        const QDateTime value = m_result.value(source).toDateTime();
        date = value.date();
        time = value.time();
    }
    if (date.isValid())
        m_dates.write(m_writer, QDateTime(date, time, Qt::UTC).toLocalTime());
}

void TableRows::appendHistoryValue(int source) const
{
    // History rows carry the changed table and field at fixed HistoryColumn positions.
    const QString field = m_result.text(HistoryColumn::Field);
    if (m_options.hideSecretHistory
        && HistoryRows::isPasswordField(m_result.text(HistoryColumn::Table), field)) {
        // A NULL value stays empty and any other value becomes Hidden, so the row shows that a
        // value existed but not what it was.
        m_writer.append(m_result.isNull(source) ? QString() : HistoryRows::Hidden);
        return;
    }
    // A date kept in its stored form shows in the reader's own form; any other value (and a date
    // an older entry kept as its writer's screen text) as it is.
    const QDateTime at = ChangeHistory::isDateField(field)
        ? ChangeHistory::readDateValue(m_result.text(source))
        : QDateTime();
    // Only a date field whose text reads as a stored date is formatted here; anything that fails
    // to read is written as the raw cell.
    if (at.isValid()) {
        m_writer.startColumn();
        m_dates.write(m_writer, at);
    } else {
        appendCell(m_writer, m_dates, m_result, source);
    }
}

OrderRows::OrderRows(const ResultSet& result)
    : TableRows(ListColumns::orders(), result, OrderColumn::Id)
{
}

LicenseKeyRows::LicenseKeyRows(const ResultSet& result)
    : TableRows(ListColumns::licenseKeys(), result, LicenseKeyColumn::Id)
{
}

// The password option follows the caller; history values are never hidden for this list.
LicenseFrameRows::LicenseFrameRows(const ResultSet& result, bool showPassword)
    : TableRows(ListColumns::licenseFrames(), result, FrameDetailColumn::Id, { showPassword, false })
{
}

const QString HistoryRows::Hidden = u"(hidden)"_s;

// History rows have no key and always show password columns themselves; hidePasswords controls
// only the hiding of password-field values.
HistoryRows::HistoryRows(const ResultSet& result, bool hidePasswords)
    : TableRows(ListColumns::history(), result, -1, { true, hidePasswords })
{
}

bool HistoryRows::isPasswordField(const QString& table, const QString& field)
{
    // A case-insensitive substring test on both names, so a field such as "PasswordHint" in any
    // table counts too.
    return table.contains(u"Password"_s, Qt::CaseInsensitive)
        || field.contains(u"Password"_s, Qt::CaseInsensitive);
}

} // namespace ListRows
