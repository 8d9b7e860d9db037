#include "ListRows.h"

#include "ResultSet.h"
#include "config/SchemaMap.h"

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
        if (at.time() == QTime(0, 0))
            return day;
        return day + u' ' + timeText(at.time());
    }

private:
    QString dayText(const QDate& date)
    {
        auto found = m_days.constFind(date.toJulianDay());
        if (found == m_days.cend())
            found = m_days.insert(date.toJulianDay(), m_locale.toString(date, m_dateFormat));
        return *found;
    }
    QString timeText(const QTime& time)
    {
        const int second = time.msecsSinceStartOfDay() / 1000;
        auto found = m_times.constFind(second);
        if (found == m_times.cend())
            found = m_times.insert(second, m_locale.toString(QTime(0, 0).addSecs(second), m_timeFormat));
        return *found;
    }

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
    return text == u"1" || text == u"True" ? yes : no;
}

} // namespace

QString displayText(const QVariant& value)
{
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
    const QString text = displayText(value);
    return text.isEmpty() ? u"0"_s : text;
}

Builder::Builder(const ResultSet& result, const SchemaMap& schema) : m_result(result), m_schema(schema) { }

int Builder::column(QChar alias, const QString& key) const
{
    return named(m_schema.column(alias, key));
}

int Builder::named(const QString& name) const
{
    return m_result.columnIndex(name);
}

// ---- orders ----

OrderRows::OrderRows(const ResultSet& result, const SchemaMap& schema) : Builder(result, schema)
{
    m_columns = { column(u'e', u"primary-key"_s), column(u'e', u"order-date"_s), column(u'e', u"customer-foreign-key"_s),
        column(u'f', u"email"_s), column(u'f', u"first-name"_s), column(u'f', u"last-name"_s),
        column(u'i', u"order-status"_s), column(u'j', u"payment-status"_s), column(u'e', u"payment-comments"_s),
        column(u'e', u"software-flag"_s), column(u'e', u"sub-total"_s), column(u'e', u"tax"_s),
        column(u'e', u"shipping"_s), column(u'e', u"handling"_s), column(u'e', u"grand-total"_s) };
}

QVariant OrderRows::key() const
{
    return m_result.value(m_columns[0]);
}

QStringList OrderRows::texts() const
{
    const auto v = [this](int i) { return m_result.value(m_columns[i]); };
    QStringList texts;
    texts.reserve(14);
    for (int i = 0; i <= 8; ++i)
        texts << displayText(v(i));
    texts << flagText(v(9), u"Yes"_s, u"No"_s);
    texts << money(v(10)) << money(v(11));
    const double shippingAndHandling = money(v(12)).toDouble() + money(v(13)).toDouble();
    texts << QString::number(shippingAndHandling, 'g', 15) << money(v(14));
    return texts;
}

// ---- license keys ----

LicenseKeyRows::LicenseKeyRows(const ResultSet& result, const SchemaMap& schema) : Builder(result, schema)
{
    m_columns = { column(u'a', u"primary-key"_s), column(u'a', u"product-foreign-key"_s),
        column(u'a', u"license-Frame-foreign-key"_s), column(u'c', u"license-frame-name"_s),
        column(u'g', u"license-status"_s), column(u'd', u"order-foreign-key"_s), column(u'e', u"order-date"_s),
        column(u'a', u"disk-serial-number"_s), column(u'a', u"license-key"_s), -1, column(u'a', u"start-date"_s),
        column(u'a', u"end-date"_s), column(u'a', u"date-dsn-obtained"_s), column(u'a', u"date-key-generated"_s),
        column(u'a', u"date-key-update"_s), column(u'f', u"primary-key"_s), column(u'f', u"email"_s),
        column(u'f', u"first-name"_s), column(u'f', u"last-name"_s), column(u'd', u"license-key-quantity"_s),
        column(u'd', u"license-key-generated"_s), column(u'i', u"order-status"_s), column(u'j', u"payment-status"_s) };
}

QVariant LicenseKeyRows::key() const
{
    return m_result.value(m_columns[0]);
}

QStringList LicenseKeyRows::texts() const
{
    QStringList texts;
    texts.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i == 9) {
            const qsizetype length = texts.at(8).size();
            texts << (length == 0 ? QString() : QString::number(length));
            continue;
        }
        texts << displayText(m_result.value(m_columns[i]));
    }
    return texts;
}

// ---- license frames ----

LicenseFrameRows::LicenseFrameRows(const ResultSet& result, const SchemaMap& schema, bool showPassword)
    : Builder(result, schema)
{
    m_columns = { column(u'c', u"primary-key"_s), column(u'c', u"license-frame-name"_s),
        column(u'c', u"application-name"_s), column(u'c', u"app-shortname"_s), column(u'c', u"component-name"_s),
        column(u'c', u"component-shortname"_s), column(u'c', u"version"_s), column(u'h', u"primary-key"_s),
        column(u'h', showPassword ? u"password"_s : u"password-hint"_s), named(u"c_Description"_s),
        column(u'b', u"primary-key"_s), column(u'b', u"parameter-set-name"_s), column(u'b', u"use-start-date"_s),
        column(u'b', u"use-end-date"_s) };
    for (int i = 1; i <= 10; ++i)
        m_columns << column(u'b', u"param"_s + QString::number(i));
    m_columns << named(u"b_Description"_s);
}

QVariant LicenseFrameRows::key() const
{
    return m_result.value(m_columns[0]);
}

QStringList LicenseFrameRows::texts() const
{
    QStringList texts;
    texts.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        const QVariant value = m_result.value(m_columns[i]);
        texts << (i == 12 || i == 13 ? flagText(value, u"True"_s, u"False"_s) : displayText(value));
    }
    return texts;
}

} // namespace ListRows
