#include "LicenseKeyRow.h"

#include "data/DataAccess.h"
#include "lists/ListDates.h"
#include "lists/ListRows.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace LicenseKeyRow {

QString dateText(const QDateTime& value)
{
    return IsEmptyDate(QDateTime(value.date(), value.time())) ? QString()
                                                              : ListRows::displayText(QVariant(value));
}

QString fullDateText(const QDateTime& value)
{
    // The lists show the four-digit year as well, so the editors' text is theirs.
    return value.isValid() ? dateText(value) : QString();
}

QString editFormat()
{
    const QLocale locale;
    return ListDates::dayFormat(locale) + u' ' + ListDates::timeFormat(locale);
}

} // namespace LicenseKeyRow
