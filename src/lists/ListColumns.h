#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

// What each list shows, described once: one entry per column, in the order shown. The view takes
// its headers and alignment from it, the row builder its cells, the model the cells that keep
// amounts' values, the totals their columns, exports whether a cell is a number or a date, and an
// editor the column of a field it refreshes. Adding a column is one entry in a table below.
namespace ListColumns {

// What a column holds. Numbers and amounts are right-aligned and export as numbers; dates export as
// dates; an amount is shown in the one money form and keeps its value in a cell of its own.
enum class Kind { Text, Number, Date, Amount };

// How the row builder makes the cell from the query's row.
enum class Form {
    Cell, // the source as the driver delivers it
    Length, // the length of the source's text, empty for an empty text
    YesNo, // a flag as "Yes" / "No"
    TrueFalse, // a flag as "True" / "False"
    Money, // an amount
    MoneySum, // two amounts added (source and second)
    PasswordOrHint, // the password (source) when shown, else its hint (second)
    UtcTime, // a time stamped in UTC, shown in local time
    HistoryValue, // a change's old or new value: hidden when secret, a date in the reader's form
};

// The column's part in the list's status line.
enum class Total {
    None,
    Sum, // its amounts added up
    CountBy, // the rows counted per value
};

struct Column {
    QString header;
    Kind kind = Kind::Text;
    int source = -1; // the position the list's query selects it at
    Form form = Form::Cell;
    int second = -1; // a second source the form needs
    Total total = Total::None;
};

class Table {
public:
    Table(std::initializer_list<Column> columns);
    explicit Table(std::vector<Column> columns);

    int size() const { return int(m_columns.size()); }
    const Column& at(int column) const { return m_columns.at(size_t(column)); }
    const std::vector<Column>& columns() const { return m_columns; }
    QStringList headers() const;

    // The column shown from that source in that form; -1 when the list shows none.
    int indexOf(int source, Form form = Form::Cell) const;
    // The amount columns, each with the cell after the shown ones that keeps its value in plain form.
    QList<std::pair<int, int>> valueCells() const;
    std::vector<int> totalled(Total total) const;
    bool isRightAligned(int column) const;

private:
    std::vector<Column> m_columns;
};

// lvOrder
const Table& orders();
// lvLicense
const Table& licenseKeys();
// lvLicFrame
const Table& licenseFrames();
// lvHistory
const Table& history();
// lvOrderDetails
const Table& lineItems();

} // namespace ListColumns
