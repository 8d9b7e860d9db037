#pragma once

#include <QDateTime>
#include <QString>

// The forms in which the License Keys list, the key editor and the viewer show dates.
namespace LicenseKeyRow {

// The list's text of a date (the locale's short form); empty for an empty date.
QString dateText(const QDateTime& value);
// A date as the editor and viewer show it: the list's form with a four-digit year, the time only
// when it is not midnight; empty for an empty date.
QString fullDateText(const QDateTime& value);
// The format the key editor's date fields show: the list's, with a four-digit year.
QString editFormat();

} // namespace LicenseKeyRow
