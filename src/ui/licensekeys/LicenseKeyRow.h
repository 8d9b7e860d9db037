#pragma once

#include <QDateTime>
#include <QString>

// The columns of a License Keys list row that the key editor and viewer refresh after a save, and
// the forms in which their dates are shown.
namespace LicenseKeyRow {

enum Column : int {
    Id = 0,
    ItemId = 1,
    FrameId = 2,
    FrameName = 3,
    Status = 4,
    OrderNumber = 5,
    OrderDate = 6,
    DiskSerialNumber = 7,
    Key = 8,
    KeyLength = 9,
    StartDate = 10,
    EndDate = 11,
    DsnObtained = 12,
    KeyGenerated = 13,
    KeyUpdated = 14
};

// The list's text of a date (the locale's short form); empty for an empty date.
QString dateText(const QDateTime& value);
// A date as the editor and viewer show it: the list's form with a four-digit year, the time only
// when it is not midnight; empty for an empty date.
QString fullDateText(const QDateTime& value);
// The format the key editor's date fields show: the list's, with a four-digit year.
QString editFormat();

} // namespace LicenseKeyRow
