#pragma once

#include <QDate>
#include <QString>

class Preferences;

// The main window's remembered choices under "Recent Options": read once when the window opens,
// written when it closes. Positions are list positions in the combo boxes, not database ids.
struct RecentOptions {
    QString licenseListBy;
    QString orderListBy;
    QString licenseFrameListBy;
    qint16 lastWindow = 0;
    QDate licenseStartDate;
    QDate licenseEndDate;
    qint16 licenseStatusPosition = 0;
    qint16 licenseFramePosition = 0;
    QDate orderStartDate;
    QDate orderEndDate;
    qint16 orderStatusPosition = 0;
    qint16 licenseOrderBy = 0;
    qint16 orderOrderBy = 0;
    qint16 licenseFrameOrderBy = 0;
    qint16 softwareProductsOnly = 1;
    qint16 softwareOrdersOnly = 1;
    qint16 orderPaymentStatusPosition = 0; // kept after the others, which older files hold alone

    // Creates the key, then reads every value; a missing, empty or unreadable value takes its default.
    static RecentOptions read(
        const Preferences& preferences, const QDate& defaultStart, const QDate& defaultEnd);
    // Writes every value, in the order the store has always listed them.
    void write(const Preferences& preferences) const;

    // Dates are kept as text in the system's short date format.
    static QString dateText(const QDate& date);
    static QDate parseDate(const QString& text);
};
