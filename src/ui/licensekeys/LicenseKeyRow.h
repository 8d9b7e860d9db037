#pragma once

#include <QDateTime>
#include <QString>

// The columns of a License Keys list row that the key editor and viewer read and write, and the
// dates in the list's text form.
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

// A date as the list shows it, read back: the locale's short date with or without its time. An
// empty date (blank, "12:00:00 AM", "1900-01-01 00:00:00.000") and an unreadable text give an
// invalid value. A two-digit year is taken in the century that puts it nearest to today, not in
// the 1900s.
QDateTime parseDate(const QString& text, const QDate& today = QDate::currentDate());
// The list's text of a date; empty for an empty date.
QString dateText(const QDateTime& value);
// The format the key editor's date fields show: the list's, with a four-digit year.
QString editFormat();

} // namespace LicenseKeyRow
