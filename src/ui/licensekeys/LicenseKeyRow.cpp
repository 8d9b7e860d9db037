#include "LicenseKeyRow.h"

#include "data/DataAccess.h"
#include "lists/ListDates.h"
#include "lists/ListRows.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace LicenseKeyRow {

namespace {

    QString dayFormat()
    {
        return ListDates::dayFormat(QLocale());
    }
    QString timeFormat()
    {
        return ListDates::timeFormat(QLocale());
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
