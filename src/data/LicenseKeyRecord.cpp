/*
 * Turns one row of the License Key query into a LicenseKeyRecord, reading the columns by their
 * LicenseKeyColumn positions. Stored dates become UTC values, and a missing or placeholder date
 * becomes an empty QDateTime.
 */
#include "LicenseKeyRecord.h"

#include "DataAccess.h"
#include "ReadQueries.h"
#include "ResultSet.h"

QDateTime LicenseKeyRecord::storedDate(const ResultSet& row, int column)
{
    QDate date;
    QTime time;
    // A cell that cannot be read as both a valid date and a valid time gives an empty QDateTime.
    if (!row.dateTime(column, &date, &time) || !date.isValid() || !time.isValid())
        return {};
    const QDateTime value(date, time, Qt::UTC);
    // IsEmptyDate is asked of the local-time value; a date it calls empty also gives an empty
    // QDateTime.
    return IsEmptyDate(QDateTime(date, time)) ? QDateTime() : value;
}

LicenseKeyRecord LicenseKeyRecord::fromRow(const ResultSet& row)
{
    using namespace LicenseKeyColumn;
    LicenseKeyRecord record;
    record.id = qint32(row.value(Id).toLongLong());
    record.orderId = row.text(OrderId);
    record.productId = row.text(ProductId);
    // A null frame or status id becomes -1.
    record.frameId = row.isNull(FrameId) ? -1 : qint32(row.value(FrameId).toLongLong());
    record.frameName = row.text(FrameName);
    record.statusId = row.isNull(StatusId) ? -1 : qint32(row.value(StatusId).toLongLong());
    record.statusName = row.text(LicenseStatus);
    record.diskSerialNumber = row.text(DiskSerialNumber);
    record.licenseKey = row.text(LicenseKey);
    record.dsnObtained = storedDate(row, DateDsnObtained);
    record.keyGenerated = storedDate(row, DateKeyGenerated);
    record.keyUpdated = storedDate(row, DateKeyUpdated);
    record.startDate = storedDate(row, StartDate);
    record.endDate = storedDate(row, EndDate);
    return record;
}
