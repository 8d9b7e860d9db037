#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ResultSet;
class SchemaMap;

// The texts of the list views' rows, built from the read queries' results by the lists' value
// rules. Each builder finds its columns once per result, so filling a long list stays fast.
namespace ListRows {

// The default text form of a value: NULL is empty, a date without a time of day is the date alone.
QString displayText(const QVariant& value);
// A money value: NULL (or empty) is "0".
QString money(const QVariant& value);

class Builder {
protected:
    Builder(const ResultSet& result, const SchemaMap& schema);
    int column(QChar alias, const QString& key) const;
    int named(const QString& name) const;

    const ResultSet& m_result;
    const SchemaMap& m_schema;
};

// lvOrder's 14 columns from GetOrders.
class OrderRows : public Builder {
public:
    OrderRows(const ResultSet& result, const SchemaMap& schema);
    QStringList texts() const;
    QVariant key() const;

private:
    QList<int> m_columns;
};

// lvLicense's 23 columns from GetLicenseKeys.
class LicenseKeyRows : public Builder {
public:
    LicenseKeyRows(const ResultSet& result, const SchemaMap& schema);
    QStringList texts() const;
    QVariant key() const;

private:
    QList<int> m_columns;
};

// lvLicFrame's 25 columns from GetLicenseFrameDetails; column 8 shows the password itself when
// showPassword, else its hint.
class LicenseFrameRows : public Builder {
public:
    LicenseFrameRows(const ResultSet& result, const SchemaMap& schema, bool showPassword);
    QStringList texts() const;
    QVariant key() const;

private:
    QList<int> m_columns;
};

} // namespace ListRows
