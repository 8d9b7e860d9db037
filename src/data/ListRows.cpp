/*
 * Turns the current row of a read query's result into the text cells of a list view, one builder
 * per list, plus the key value that identifies the row. Every cell goes through displayText, which
 * formats dates through a cache of day and time texts built once from the system locale. Flags
 * become yes/no words, money NULLs become "0", and a few cells are derived from others: shipping
 * plus handling, and the license key's length.
 */
#include "ListRows.h"

#include "ResultSet.h"
#include "ReadQueries.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace ListRows {

namespace {

// Dates in the system's short date and long time formats. Formatting through QLocale for every
// cell would dominate a long list, and the same days and times recur, so each text is made once.
class DateTexts {
public:
    QString text(const QDateTime& at)
    {
        const QString day = dayText(at.date());
        // A stored midnight shows as the date alone, so date-only values carry no "00:00:00".
        if (at.time() == QTime(0, 0))
            return day;
        return day + u' ' + timeText(at.time());
    }

private:
    QString dayText(const QDate& date)
    {
        auto found = m_days.constFind(date.toJulianDay());
        if (found != m_days.cend())
            return *found;
        // Clearing the whole cache keeps memory bounded without tracking which entries are old;
        // the texts are simply made again.
        if (m_days.size() >= CacheLimit)
            m_days.clear();
        return *m_days.insert(date.toJulianDay(), m_locale.toString(date, m_dateFormat));
    }
    QString timeText(const QTime& time)
    {
        // Milliseconds are dropped before caching, so 13:05:07.900 and 13:05:07.100 share the key
        // 47107 and one text.
        const int second = time.msecsSinceStartOfDay() / 1000;
        auto found = m_times.constFind(second);
        if (found != m_times.cend())
            return *found;
        if (m_times.size() >= CacheLimit)
            m_times.clear();
        return *m_times.insert(second, m_locale.toString(QTime(0, 0).addSecs(second), m_timeFormat));
    }

    // Enough for the days and times of any list; a list of more distinct ones starts the cache again.
    static constexpr qsizetype CacheLimit = 4096;
    QLocale m_locale = QLocale::system();
    QString m_dateFormat = m_locale.dateFormat(QLocale::ShortFormat);
    // The long format carries a time-zone name; the lists show the time alone.
    QString m_timeFormat = QString(m_locale.timeFormat(QLocale::LongFormat)).remove(u't').trimmed();
    QHash<qint64, QString> m_days;
    QHash<int, QString> m_times;
};

DateTexts& dateTexts()
{
    static DateTexts texts;
    return texts;
}

QString flagText(const QVariant& value, const QString& yes, const QString& no)
{
    const QString text = displayText(value);
    // Only "1" or "True" count as set; NULL, "0" and any other text give the no word.
    return text == u"1" || text == u"True" ? yes : no;
}

} // namespace

QString displayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    // Strings are returned as they are, without the conversion toString would make.
    if (type == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    if (type == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    if (type == QMetaType::QDateTime)
        return dateTexts().text(value.toDateTime());
    // Fifteen significant digits in 'g' form avoid binary noise: 0.1 + 0.2 shows as "0.3" rather
    // than "0.30000000000000004".
    if (type == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString money(const QVariant& value)
{
    const QString text = displayText(value);
    // An empty text, from NULL or an empty string, becomes "0", so totals never show a blank.
    return text.isEmpty() ? u"0"_s : text;
}

// ---- orders ----

QVariant OrderRows::key() const
{
    return m_result.value(OrderColumn::Id);
}

QStringList OrderRows::texts() const
{
    using namespace OrderColumn;
    const auto v = [this](int column) { return m_result.value(column); };
    QStringList texts;
    texts.reserve(14);
    for (int column : { Id, OrderDate, CustomerId, Email, FirstName, LastName, OrderStatus, PaymentStatus,
             PaymentComments })
        texts << displayText(v(column));
    texts << flagText(v(SoftwareFlag), u"Yes"_s, u"No"_s) << money(v(SubTotal)) << money(v(Tax));
    // Each part goes through money first, so a NULL part counts as 0: shipping 2.5 and handling
    // NULL give "2.5".
    const double shippingAndHandling = money(v(Shipping)).toDouble() + money(v(Handling)).toDouble();
    texts << QString::number(shippingAndHandling, 'g', 15) << money(v(GrandTotal));
    return texts;
}

// ---- license keys ----

QVariant LicenseKeyRows::key() const
{
    return m_result.value(LicenseKeyColumn::Id);
}

QStringList LicenseKeyRows::texts() const
{
    using namespace LicenseKeyColumn;
    // The line item's order and product equal the record's own, by the join.
    static constexpr int before[] = { Id, ProductId, FrameId, FrameName, LicenseStatus, OrderId, OrderDate,
        DiskSerialNumber, LicenseKey };
    static constexpr int after[] = { StartDate, EndDate, DateDsnObtained, DateKeyGenerated, DateKeyUpdated,
        CustomerId, Email, FirstName, LastName, KeysPurchased, KeysGenerated, OrderStatus, PaymentStatus };
    QStringList texts;
    texts.reserve(23);
    for (int column : before)
        texts << displayText(m_result.value(column));
    // LicenseKey is the last column of before, so this is the key's length: a 20-character key
    // gives "20", and no key gives an empty cell rather than "0".
    const qsizetype length = texts.constLast().size();
    texts << (length == 0 ? QString() : QString::number(length));
    for (int column : after)
        texts << displayText(m_result.value(column));
    return texts;
}

// ---- license frames ----

QVariant LicenseFrameRows::key() const
{
    return m_result.value(FrameDetailColumn::Id);
}

QStringList LicenseFrameRows::texts() const
{
    using namespace FrameDetailColumn;
    const auto text = [this](int column) { return displayText(m_result.value(column)); };
    QStringList texts;
    texts.reserve(25);
    for (int column : { Id, Name, ApplicationName, ApplicationShortName, ComponentName, ComponentShortName, Version,
             PasswordId })
        texts << text(column);
    // The password column shows either the password or its hint, never both, so the column count
    // stays 25 either way.
    texts << text(m_showPassword ? Password : PasswordHint) << text(Description) << text(ParameterSetId)
          << text(ParameterSetName);
    texts << flagText(m_result.value(UseStartDate), u"True"_s, u"False"_s)
          << flagText(m_result.value(UseEndDate), u"True"_s, u"False"_s);
    // The ten parameters are read from the consecutive positions Param1 to Param1 + 9.
    for (int i = 0; i < 10; ++i)
        texts << text(Param1 + i);
    texts << text(ParameterDescription);
    return texts;
}

} // namespace ListRows
