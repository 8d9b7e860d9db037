#include "LicenseKeyRow.h"

#include "data/DataAccess.h"
#include "data/ListRows.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LicenseKeyRow {

namespace {

    // The list's date and time formats (the time without its zone name).
    QString dateFormat()
    {
        return QLocale::system().dateFormat(QLocale::ShortFormat);
    }
    QString timeFormat()
    {
        return QString(QLocale::system().timeFormat(QLocale::LongFormat)).remove(u't').trimmed();
    }
    bool twoDigitYear(const QString& format)
    {
        return format.contains(u"yy"_s) && !format.contains(u"yyyy"_s);
    }

} // namespace

QDateTime parseDate(const QString& text, const QDate& today)
{
    QString trimmed = text;
    if (IsEmptyDate(trimmed))
        return {};
    const QLocale locale = QLocale::system();
    const QString date = dateFormat();
    QDateTime value = locale.toDateTime(trimmed, date + u' ' + timeFormat());
    if (!value.isValid()) {
        const QDate day = locale.toDate(trimmed, date);
        if (day.isValid())
            value = QDateTime(day, QTime(0, 0));
    }
    if (!value.isValid() || !twoDigitYear(date)) {
        if (!value.isValid()) {
            for (const QString& iso :
                { u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd"_s }) {
                value = QDateTime::fromString(trimmed, iso);
                if (value.isValid())
                    break;
            }
        }
        return IsEmptyDate(value) ? QDateTime() : value;
    }
    // A two-digit year: the one of its century's candidates nearest to today.
    const int shown = value.date().year() % 100;
    int best = 0;
    for (int century = today.year() / 100 - 1; century <= today.year() / 100 + 1; ++century) {
        const int year = century * 100 + shown;
        if (best == 0 || qAbs(year - today.year()) < qAbs(best - today.year()))
            best = year;
    }
    value.setDate(QDate(best, value.date().month(), value.date().day()));
    return value;
}

QString dateText(const QDateTime& value)
{
    return IsEmptyDate(value) ? QString() : ListRows::displayText(QVariant(value));
}

QString editFormat()
{
    QString date = dateFormat();
    if (twoDigitYear(date))
        date.replace(QRegularExpression(u"y+"_s), u"yyyy"_s);
    return date + u' ' + timeFormat();
}

} // namespace LicenseKeyRow
