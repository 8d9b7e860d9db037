#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ResultSet;

// The texts of the list views' rows, built from the read queries' results by the lists' value rules.
namespace ListRows {

// The default text form of a value: NULL is empty, a date without a time of day is the date alone.
QString displayText(const QVariant& value);
// A money value: NULL (or empty) is "0".
QString money(const QVariant& value);

// Each builder reads the current row of its query's result by the positions the query selects.
class OrderRows {
public:
    explicit OrderRows(const ResultSet& result) : m_result(result) { }
    // lvOrder's 14 columns.
    QStringList texts() const;
    QVariant key() const;

private:
    const ResultSet& m_result;
};

class LicenseKeyRows {
public:
    explicit LicenseKeyRows(const ResultSet& result) : m_result(result) { }
    // lvLicense's 23 columns.
    QStringList texts() const;
    QVariant key() const;

private:
    const ResultSet& m_result;
};

class LicenseFrameRows {
public:
    // Column 8 shows the password itself when showPassword, else its hint.
    LicenseFrameRows(const ResultSet& result, bool showPassword) : m_result(result), m_showPassword(showPassword) { }
    // lvLicFrame's 25 columns.
    QStringList texts() const;
    QVariant key() const;

private:
    const ResultSet& m_result;
    bool m_showPassword;
};

} // namespace ListRows
