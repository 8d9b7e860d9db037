/*
 * Tries edited configuration values on a connection of its own. Each element becomes one SELECT of
 * its column values from its table value, and the first statement that fails leads to a catalog
 * check naming what the database lacks. unsafeNames screens every value but the connection string
 * before anything is built. tableIndex picks the table attribute for both statementFor and the
 * missing-name check, so the two agree. Index advice is asked for only after every statement has
 * run, from a SchemaMap rebuilt out of the same elements.
 */
#include "DataConfigTrial.h"

#include "IndexAdvice.h"
#include "OdbcConnection.h"
#include "SchemaCheck.h"
#include "SqlNames.h"
#include "config/SchemaMap.h"

using namespace Qt::StringLiterals;

namespace {

// Attribute names are compared exactly: a connection-string value is never screened as a name, and
// table-name marks the table wherever it stands.
const QString ConnectionAttribute = u"connection-string"_s;
const QString TableAttribute = u"table-name"_s;

// The attribute that names the element's table: table-name wherever it stands, else the first.
qsizetype tableIndex(const DataConfigTrial::Element& element)
{
    // With [(id, OrderID), (table-name, Orders)] the result is 1. With [(a, X), (b, Y)] and no
    // table-name, it is 0, so X is taken as the table.
    for (qsizetype i = 0; i < element.attributes.size(); ++i) {
        if (element.attributes.at(i).first == TableAttribute)
            return i;
    }
    // -1 only for an element with no attributes, which then gets no statement and no check.
    return element.attributes.isEmpty() ? -1 : 0;
}

// True when the table is listed, and also when it cannot tell (no table attribute, unreadable
// catalog), so the caller keeps treating the failure as real.
bool historyTableExists(OdbcConnection& connection, const DataConfigTrial::Element& element)
{
    const qsizetype table = tableIndex(element);
    QList<OdbcConnection::CatalogTable> listed;
    // A catalog that cannot be read says nothing: the failure stands.
    if (table < 0 || !connection.tables(&listed))
        return true;
    return !SchemaCheck::find(listed, element.attributes.at(table).second).isEmpty();
}

} // namespace

QStringList DataConfigTrial::unsafeNames(const QList<Element>& elements)
{
    QStringList lines;
    for (const Element& element : elements) {
        for (const auto& [attribute, value] : element.attributes) {
            if (attribute == ConnectionAttribute)
                continue;
            const QString reason = SqlNames::unsafeReason(value);
            // An empty reason means the value may stand in a statement; each other value gives a
            // line such as: element / attribute: "value" reason.
            if (!reason.isEmpty())
                lines << element.name + u" / "_s + attribute + u": \""_s + value + u"\" "_s + reason;
        }
    }
    return lines;
}

QString DataConfigTrial::statementFor(const Element& element)
{
    // Example: [(table-name, Orders), (id, OrderID), (title, Title)] gives "SELECT OrderID, Title
    // FROM Orders". A lone connection-string attribute is taken as the table, leaves no column,
    // and gives an empty text.
    const qsizetype table = tableIndex(element);
    QStringList columns;
    for (qsizetype i = 0; i < element.attributes.size(); ++i) {
        if (i != table)
            columns << element.attributes.at(i).second;
    }
    if (table < 0 || columns.isEmpty())
        return {};
    return u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + element.attributes.at(table).second;
}

bool DataConfigTrial::run(const QString& connectionString, const QList<Element>& elements, DbError* error,
    QString* missingReport, QStringList* indexAdvice)
{
    // missingReport is written without a null check, so it must be given; indexAdvice may be null.
    missingReport->clear();
    if (indexAdvice)
        indexAdvice->clear();
    OdbcConnection connection;
    if (!connection.open(connectionString, error))
        return false;
    for (const Element& element : elements) {
        const QString statement = statementFor(element);
        if (statement.isEmpty())
            continue;
        // error is overwritten by each statement, so on failure it holds the error of the one that
        // failed.
        ResultSet result = connection.query(Command(statement), error);
        if (result.isOpen())
            continue;
        // The history's table exists only once the history was turned on; until then its names
        // are checked when the table is made.
        if (element.name == SchemaMap::historyElement().element && !historyTableExists(connection, element))
            continue;
        // The check covers every element that has a statement, not only the failing one.
        QList<SchemaCheck::Table> tables;
        for (const Element& e : elements) {
            const qsizetype table = tableIndex(e);
            if (table < 0 || statementFor(e).isEmpty())
                continue;
            // No history table is no missing name: the history was never turned on.
            if (e.name == SchemaMap::historyElement().element && !historyTableExists(connection, e))
                continue;
            SchemaCheck::Table t { e.name, e.attributes.at(table).first, e.attributes.at(table).second, {} };
            for (qsizetype i = 0; i < e.attributes.size(); ++i) {
                if (i != table)
                    t.columns.append(e.attributes.at(i));
            }
            tables.append(t);
        }
        QStringList lines;
        // When missingNames cannot tell, the report stays empty; the result is false either way,
        // and later elements are not tried.
        if (SchemaCheck::missingNames(connection, tables, &lines))
            *missingReport = SchemaCheck::report(lines);
        return false;
    }
    if (indexAdvice) {
        SchemaMap schema;
        for (const Element& element : elements) {
            for (const auto& [attribute, value] : element.attributes)
                schema.setValue(element.name, attribute, value);
        }
        QStringList forText;
        // The two kinds of advice are dropped separately: a failed general lookup clears the list,
        // while text-index advice is appended only when its own lookup succeeds.
        if (!IndexAdvice::missing(connection, IndexAdvice::wanted(schema), indexAdvice))
            indexAdvice->clear();
        if (IndexAdvice::missingForText(connection, IndexAdvice::wantedForText(schema), &forText))
            *indexAdvice += forText;
    }
    return true;
}
