/*
 * Builds the column tables of the five lists and answers the lookups the lists make on them. Each
 * table is a function-local static, built on its first call and returned by reference, so every
 * caller shares one instance for the program's life. A Table keeps its columns in shown order, and
 * each lookup (the column for a source and form, the amount columns with their value cells, the
 * totalled columns) is a linear scan over that order.
 */
#include "ListColumns.h"

#include "data/ChangeHistory.h"
#include "data/ReadQueries.h"

using namespace Qt::StringLiterals;

namespace ListColumns {

// Copies the braced entries, so a table can be written as a list of Column initialisers.
Table::Table(std::initializer_list<Column> columns)
    : m_columns(columns)
{
}

// Takes over a vector built at run time, as licenseFrames does with its generated parameter
// columns.
Table::Table(std::vector<Column> columns)
    : m_columns(std::move(columns))
{
}

QStringList Table::headers() const
{
    QStringList headers;
    for (const Column& column : m_columns)
        headers << column.header;
    return headers;
}

// Returns the first match, so of two columns with the same source and form only the earlier is
// found; the form is what tells licenseKeys' License Key column from its Length column, since both
// read LicenseKey.
int Table::indexOf(int source, Form form) const
{
    for (int i = 0; i < size(); ++i) {
        if (at(i).source == source && at(i).form == form)
            return i;
    }
    return -1;
}

// Value cells are numbered after the shown columns, one per amount column in shown order. In
// orders, with 14 columns, Sub Total (10) gets cell 14, Tax (11) 15, Shipping & Handling (12) 16
// and Grand Total (13) 17.
QList<std::pair<int, int>> Table::valueCells() const
{
    QList<std::pair<int, int>> cells;
    for (int i = 0; i < size(); ++i) {
        if (at(i).kind == Kind::Amount)
            cells.append({ i, size() + int(cells.size()) });
    }
    return cells;
}

// Indices come back in shown order; for Total::Sum, orders gives 10, 11 and 13, leaving out
// Shipping & Handling, which sets no total.
std::vector<int> Table::totalled(Total total) const
{
    std::vector<int> columns;
    for (int i = 0; i < size(); ++i) {
        if (at(i).total == total)
            columns.push_back(i);
    }
    return columns;
}

// An index out of range answers false instead of reaching at(), which would throw.
bool Table::isRightAligned(int column) const
{
    if (column < 0 || column >= size())
        return false;
    return at(column).kind == Kind::Number || at(column).kind == Kind::Amount;
}

const Table& orders()
{
    using namespace OrderColumn;
    // Entries give header, kind and source, then optionally form, second and total; a second of -1
    // means the form needs none.
    static const Table table {
        { u"Order Number"_s, Kind::Number, Id },
        { u"Order Date"_s, Kind::Date, OrderDate },
        { u"Customer Id"_s, Kind::Number, CustomerId },
        { u"Customer Email"_s, Kind::Text, Email },
        { u"First Name"_s, Kind::Text, FirstName },
        { u"Last Name"_s, Kind::Text, LastName },
        { u"Order Status"_s, Kind::Text, OrderStatus },
        { u"Payment Status"_s, Kind::Text, PaymentStatus },
        { u"Payment Comments"_s, Kind::Text, PaymentComments },
        { u"Software"_s, Kind::Text, SoftwareFlag, Form::YesNo },
        { u"Sub Total"_s, Kind::Amount, SubTotal, Form::Money, -1, Total::Sum },
        { u"Tax"_s, Kind::Amount, Tax, Form::Money, -1, Total::Sum },
        { u"Shipping & Handling"_s, Kind::Amount, Shipping, Form::MoneySum, Handling },
        { u"Grand Total"_s, Kind::Amount, GrandTotal, Form::Money, -1, Total::Sum },
    };
    return table;
}

// License Status is this list's only column counted per value in the status line.
const Table& licenseKeys()
{
    using namespace LicenseKeyColumn;
    // The line item's order and product equal the record's own, by the join.
    static const Table table {
        { u"License Key Id"_s, Kind::Number, Id },
        { u"Item Id"_s, Kind::Number, ProductId },
        { u"License Frame Id"_s, Kind::Number, FrameId },
        { u"License Frame Name"_s, Kind::Text, FrameName },
        { u"License Status"_s, Kind::Text, LicenseStatus, Form::Cell, -1, Total::CountBy },
        { u"Order Number"_s, Kind::Number, OrderId },
        { u"Order Date"_s, Kind::Date, OrderDate },
        { u"Disk Serial Number"_s, Kind::Text, DiskSerialNumber },
        { u"License Key"_s, Kind::Text, LicenseKey },
        { u"Length of License Key "_s, Kind::Number, LicenseKey, Form::Length },
        { u"Start Date"_s, Kind::Date, StartDate },
        { u"End Date"_s, Kind::Date, EndDate },
        { u"Date DSN Obtained"_s, Kind::Date, DateDsnObtained },
        { u"Date Key Generated"_s, Kind::Date, DateKeyGenerated },
        { u"Date Key Updated"_s, Kind::Date, DateKeyUpdated },
        { u"Customer Id"_s, Kind::Number, CustomerId },
        { u"Email"_s, Kind::Text, Email },
        { u"First Name"_s, Kind::Text, FirstName },
        { u"Last Name"_s, Kind::Text, LastName },
        { u"Quantity Purchased"_s, Kind::Number, KeysPurchased },
        { u"Quantity Generated"_s, Kind::Number, KeysGenerated },
        { u"Order Status"_s, Kind::Text, OrderStatus },
        { u"Payment Status"_s, Kind::Text, PaymentStatus },
    };
    return table;
}

const Table& licenseFrames()
{
    using namespace FrameDetailColumn;
    // Built by a lambda that runs once, because ten of its columns are generated in a loop instead
    // of being listed.
    static const Table table = [] {
        std::vector<Column> columns {
            { u"License Frame Id"_s, Kind::Number, Id },
            { u"License Frame Name"_s, Kind::Text, Name },
            { u"Application Name"_s, Kind::Text, ApplicationName },
            { u"Application Short Name"_s, Kind::Text, ApplicationShortName },
            { u"Component Name"_s, Kind::Text, ComponentName },
            { u"Component Short Name"_s, Kind::Text, ComponentShortName },
            { u"Version"_s, Kind::Text, Version },
            { u"Password Id"_s, Kind::Number, PasswordId },
            { u"Password Hint"_s, Kind::Text, Password, Form::PasswordOrHint, PasswordHint },
            { u"Description"_s, Kind::Text, Description },
            { u"Parameter Set Id"_s, Kind::Number, ParameterSetId },
            { u"Parameter Set Name"_s, Kind::Text, ParameterSetName },
            { u"Use Start Date"_s, Kind::Text, UseStartDate, Form::TrueFalse },
            { u"Use End Date"_s, Kind::Text, UseEndDate, Form::TrueFalse },
        };
        // Adds Parameter 1 to Parameter 10, reading sources Param1 to Param1 + 9 as consecutive
        // positions.
        for (int i = 0; i < 10; ++i)
            columns.push_back({ u"Parameter "_s + QString::number(i + 1), Kind::Text, Param1 + i });
        // Parameter Description follows the ten parameters, so it is the last column.
        columns.push_back({ u"Parameter Description"_s, Kind::Text, ParameterDescription });
        return Table(std::move(columns));
    }();
    return table;
}

const Table& history()
{
    namespace H = HistoryColumn; // its names Kind and Table are this file's own too
    // Only Time is a date column; Old Value and New Value stay text even where the HistoryValue
    // form shows a date.
    static const Table table {
        { u"Time"_s, Kind::Date, H::Time, Form::UtcTime },
        { u"User"_s, Kind::Text, H::DesktopUser },
        { u"System User"_s, Kind::Text, H::OsUser },
        { u"Computer"_s, Kind::Text, H::Host },
        { u"Change"_s, Kind::Text, H::Kind },
        { u"Table"_s, Kind::Text, H::Table },
        { u"Record"_s, Kind::Text, H::Record },
        { u"Field"_s, Kind::Text, H::Field },
        { u"Old Value"_s, Kind::Text, H::OldValue, Form::HistoryValue },
        { u"New Value"_s, Kind::Text, H::NewValue, Form::HistoryValue },
    };
    return table;
}

const Table& lineItems()
{
    using namespace LineItemColumn;
    // Unlike orders, no column here sets a total, so totalled returns nothing for Sum or CountBy
    // in this list.
    static const Table table {
        { u"Product Id"_s, Kind::Number, ProductId },
        { u"Product Name"_s, Kind::Text, ProductName },
        { u"Unit Price"_s, Kind::Amount, UnitPrice, Form::Money },
        { u"Quantity"_s, Kind::Number, Quantity },
        { u"Sub Total"_s, Kind::Amount, SubTotal, Form::Money },
        { u"Tax"_s, Kind::Amount, Tax, Form::Money },
        { u"Shipping & Handling"_s, Kind::Amount, Shipping, Form::MoneySum, Handling },
        { u"Grand Total"_s, Kind::Amount, GrandTotal, Form::Money },
        { u"Software Flag"_s, Kind::Text, SoftwareFlag },
        { u"License Key Quantity"_s, Kind::Number, KeyQuantity },
        { u"License Key Generated"_s, Kind::Number, KeysGenerated },
    };
    return table;
}

} // namespace ListColumns
