#include "LicenseKeyRow.h"

#include "data/DataAccess.h"
#include "lists/ListRows.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LicenseKeyRow {

namespace {

    QString dayFormat()
    {
        QString date = QLocale().dateFormat(QLocale::ShortFormat);
        if (date.contains(u"yy"_s) && !date.contains(u"yyyy"_s))
            date.replace(QRegularExpression(u"y+"_s), u"yyyy"_s);
        return date;
    }
    // The list's time format, without its zone name.
    QString timeFormat()
    {
        return QString(QLocale().timeFormat(QLocale::LongFormat)).remove(u't').trimmed();
    }

} // namespace

QString dateText(const QDateTime& value)
{
    return IsEmptyDate(QDateTime(value.date(), value.time())) ? QString()
                                                              : ListRows::displayText(QVariant(value));
}

QString fullDateText(const QDateTime& value)
{
    if (!value.isValid() || IsEmptyDate(QDateTime(value.date(), value.time())))
        return {};
    const QLocale locale;
    QString text = locale.toString(value.date(), dayFormat());
    if (value.time() != QTime(0, 0))
        text += u' ' + locale.toString(value.time(), timeFormat());
    return text;
}

QString editFormat()
{
    return dayFormat() + u' ' + timeFormat();
}

} // namespace LicenseKeyRow
