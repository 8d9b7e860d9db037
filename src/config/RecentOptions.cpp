/*
 * Keeps the list, filter and window choices of the last session as text values under one
 * preferences key. read creates that key and then reads each value with a fallback; write stores
 * them all. Because SetValue writes nothing under a missing key, write relies on read having
 * created the key. Dates are kept in the system locale's short form.
 */
#include "RecentOptions.h"

#include "Preferences.h"
#include "core/AppInfo.h"

#include <QLocale>

using namespace Qt::StringLiterals;

QString RecentOptions::dateText(const QDate& date)
{
    // The short form may have a two-digit year, which parseDate corrects on reading.
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QDate RecentOptions::parseDate(const QString& text)
{
    const QLocale locale = QLocale::system();
    QDate date = locale.toDate(text, QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    // A two-digit year reads as 19xx; the dates kept here are recent ones.
    if (date.isValid() && date.year() < 1950 && !locale.dateFormat(QLocale::ShortFormat).contains(u"yyyy"_s))
        date = date.addYears(100);
    return date;
}

namespace {

struct Reader {
    const Preferences& preferences;

    QString text(const QString& name) const
    {
        return preferences.GetValue(AppInfo::RecentOptionsKey, name, QString());
    }
    // Blank, non-numeric or out-of-range text (beyond qint16) gives the fallback.
    qint16 number(const QString& name, qint16 fallback) const
    {
        bool ok = false;
        const qint16 value = text(name).trimmed().toShort(&ok);
        return ok ? value : fallback;
    }
    QDate date(const QString& name, const QDate& fallback) const
    {
        const QDate value = RecentOptions::parseDate(text(name).trimmed());
        return value.isValid() ? value : fallback;
    }
};

} // namespace

RecentOptions RecentOptions::read(
    const Preferences& preferences, const QDate& defaultStart, const QDate& defaultEnd)
{
    // Creating the key here is what lets a later write store anything. On a new file, every read
    // below gets its fallback.
    preferences.CreateKey(AppInfo::RecentOptionsKey);
    const Reader r { preferences };
    RecentOptions o;
    o.licenseListBy = r.text(u"License List By"_s);
    o.orderListBy = r.text(u"Order List By"_s);
    o.licenseFrameListBy = r.text(u"License Frame List By"_s);
    o.lastWindow = r.number(u"Last Window"_s, 0);
    o.licenseStartDate = r.date(u"License Start Date"_s, defaultStart);
    o.licenseEndDate = r.date(u"License End Date"_s, defaultEnd);
    o.licenseStatusPosition = r.number(u"License Status Id"_s, 0);
    o.licenseFramePosition = r.number(u"License Frame Id"_s, 0);
    o.orderStartDate = r.date(u"Order Start Date"_s, defaultStart);
    o.orderEndDate = r.date(u"Order End Date"_s, defaultEnd);
    o.orderStatusPosition = r.number(u"Order Status"_s, 0);
    o.licenseOrderBy = r.number(u"License Order By"_s, 0);
    o.orderOrderBy = r.number(u"Order Order By"_s, 0);
    o.licenseFrameOrderBy = r.number(u"License Frame Order By"_s, 0);
    // The two software filters default to 1, the other numbers to 0, and the dates to the caller's
    // range.
    o.softwareProductsOnly = r.number(u"Software Products Only"_s, 1);
    o.softwareOrdersOnly = r.number(u"Software Orders Only"_s, 1);
    o.orderPaymentStatusPosition = r.number(u"Order Payment Status"_s, 0);
    return o;
}

void RecentOptions::write(const Preferences& preferences) const
{
    // Each set opens the file once more through SetValue. The names must match those read uses,
    // letter for letter.
    const auto set = [&](const QString& name, const QString& text) {
        preferences.SetValue(AppInfo::RecentOptionsKey, name, text);
    };
    const auto number = [](qint16 value) { return QString::number(value); };
    set(u"License List By"_s, licenseListBy);
    set(u"Order List By"_s, orderListBy);
    set(u"License Frame List By"_s, licenseFrameListBy);
    set(u"Last Window"_s, number(lastWindow));
    set(u"License Start Date"_s, dateText(licenseStartDate));
    set(u"License End Date"_s, dateText(licenseEndDate));
    set(u"License Status Id"_s, number(licenseStatusPosition));
    set(u"License Frame Id"_s, number(licenseFramePosition));
    set(u"Order Start Date"_s, dateText(orderStartDate));
    set(u"Order End Date"_s, dateText(orderEndDate));
    set(u"Order Status"_s, number(orderStatusPosition));
    set(u"License Order By"_s, number(licenseOrderBy));
    set(u"Order Order By"_s, number(orderOrderBy));
    set(u"License Frame Order By"_s, number(licenseFrameOrderBy));
    set(u"Software Products Only"_s, number(softwareProductsOnly));
    set(u"Software Orders Only"_s, number(softwareOrdersOnly));
    set(u"Order Payment Status"_s, number(orderPaymentStatusPosition));
}
