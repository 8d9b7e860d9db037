#pragma once

#include <QDateTime>
#include <QString>

class ResultSet;

// One License Key record as the database holds it: what the key editor starts from and the viewer
// shows. Dates keep the day and time of day the database stores, in no time zone (their QDateTime
// is UTC so that no daylight-saving rule moves them); NULL and the empty-date values are invalid.
struct LicenseKeyRecord {
    qint32 id = 0;
    QString orderId;
    QString productId;
    qint32 frameId = -1;
    QString frameName;
    qint32 statusId = -1;
    QString statusName;
    QString diskSerialNumber;
    QString licenseKey;
    QDateTime dsnObtained;
    QDateTime keyGenerated;
    QDateTime keyUpdated;
    QDateTime startDate;
    QDateTime endDate;

    // The record from the current row of GetLicenseKeys or GetLicenseKeyById.
    static LicenseKeyRecord fromRow(const ResultSet& row);
    // A date cell as the database holds it; invalid for NULL and the empty-date values.
    static QDateTime storedDate(const ResultSet& row, int column);
};
