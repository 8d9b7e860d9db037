/*
 * Holds the fixed catalogue of configuration table elements, each with a one-letter alias and its
 * attribute list, plus the loaded name values keyed by element and attribute. The static tables
 * are built once on first use. Attribute names are derived from column keys by attributeForKey, so
 * the catalogue and later lookups by key always agree. Lookups by alias go through elementForAlias
 * and then value, and value falls back to built-in names only for the history element.
 */
#include "SchemaMap.h"

using namespace Qt::StringLiterals;

// "table-name" followed by the attribute of every column key.
static QStringList columns(std::initializer_list<QString> keys)
{
    // table-name comes first, so each element's list starts with its table-name attribute,
    // followed by the column attributes in the order the keys are given.
    QStringList attributes { u"table-name"_s };
    for (const QString& key : keys)
        attributes << SchemaMap::attributeForKey(key);
    return attributes;
}

const QList<SchemaMap::TableElement>& SchemaMap::tableElements()
{
    // Built once on first call and returned by reference, so pointers handed out by
    // elementForAlias stay valid for the program's lifetime. The twelve alias letters are distinct
    // from each other and from the history alias, so an alias matches at most one element.
    static const QList<TableElement> elements {
        { u"tessaly-desktop-user-table"_s, u'l',
            columns({ u"primary-key"_s, u"username"_s, u"password"_s, u"first-name"_s, u"last-name"_s }) },
        { u"customer-table"_s, u'f',
            columns({ u"primary-key"_s, u"email"_s, u"first-name"_s, u"last-name"_s }) },
        { u"product-table"_s, u'k',
            columns({ u"primary-key"_s, u"product-name"_s, u"description"_s, u"license-frame-foreign-key"_s,
                u"software-flag"_s }) },
        { u"license-Frame-table"_s, u'c',
            columns({ u"primary-key"_s, u"license-frame-name"_s, u"application-name"_s, u"component-name"_s,
                u"component-shortname"_s, u"app-shortname"_s, u"version"_s, u"password-foreign-key"_s,
                u"license-parameters-foreign-key"_s, u"description"_s }) },
        { u"license-key-table"_s, u'a',
            columns({ u"primary-key"_s, u"order-foreign-key"_s, u"product-foreign-key"_s,
                u"disk-serial-number"_s, u"license-key"_s, u"date-dsn-obtained"_s, u"date-key-generated"_s,
                u"date-key-update"_s, u"start-date"_s, u"end-date"_s, u"license-Frame-foreign-key"_s,
                u"licenseStatus-foreign-key"_s }) },
        { u"license-parameters-table"_s, u'b',
            columns({ u"primary-key"_s, u"parameter-set-name"_s, u"use-start-date"_s, u"use-end-date"_s,
                u"param1"_s, u"param2"_s, u"param3"_s, u"param4"_s, u"param5"_s, u"param6"_s, u"param7"_s,
                u"param8"_s, u"param9"_s, u"param10"_s, u"description"_s }) },
        { u"password-table"_s, u'h', columns({ u"primary-key"_s, u"password"_s, u"password-hint"_s }) },
        { u"license-status-table"_s, u'g', columns({ u"primary-key"_s, u"license-status"_s }) },
        { u"orderlineitems-table"_s, u'd',
            columns({ u"order-foreign-key"_s, u"customer-foreign-key"_s, u"product-foreign-key"_s,
                u"unit-price"_s, u"quantity"_s, u"sub-total"_s, u"tax"_s, u"shipping"_s, u"handling"_s,
                u"grand-total"_s, u"software-flag"_s, u"license-key-quantity"_s, u"license-key-generated"_s,
                u"order-status-foreign-key"_s }) },
        { u"order-table"_s, u'e',
            columns({ u"primary-key"_s, u"customer-foreign-key"_s, u"order-date"_s, u"sub-total"_s, u"tax"_s,
                u"shipping"_s, u"handling"_s, u"grand-total"_s, u"software-flag"_s,
                u"order-status-foreign-key"_s, u"payment-status-foreign-key"_s, u"payment-comments"_s }) },
        { u"payment-status-table"_s, u'j', columns({ u"primary-key"_s, u"payment-status"_s }) },
        { u"order-status-table"_s, u'i', columns({ u"primary-key"_s, u"order-status"_s }) },
    };
    return elements;
}

const SchemaMap::TableElement& SchemaMap::historyElement()
{
    // Kept apart from tableElements so that it can have defaults; its list also starts with
    // table-name.
    static const TableElement element { u"history-table"_s, u'z',
        columns(
            { u"change-time"_s, u"batch-id"_s, u"desktop-user"_s, u"os-user"_s, u"host"_s, u"change-kind"_s,
                u"record-table"_s, u"record-key"_s, u"field-name"_s, u"old-value"_s, u"new-value"_s }) };
    return element;
}

QString SchemaMap::historyDefault(const QString& attribute)
{
    // The keys are built with attributeForKey, so they match the attributes of historyElement
    // exactly. An attribute not listed here yields an empty string.
    static const QHash<QString, QString> names {
        { u"table-name"_s, u"change_history"_s },
        { attributeForKey(u"change-time"_s), u"changed_at"_s },
        { attributeForKey(u"batch-id"_s), u"batch_id"_s },
        { attributeForKey(u"desktop-user"_s), u"desktop_user"_s },
        { attributeForKey(u"os-user"_s), u"os_user"_s },
        { attributeForKey(u"host"_s), u"host_name"_s },
        { attributeForKey(u"change-kind"_s), u"change_kind"_s },
        { attributeForKey(u"record-table"_s), u"record_table"_s },
        { attributeForKey(u"record-key"_s), u"record_key"_s },
        { attributeForKey(u"field-name"_s), u"field_name"_s },
        { attributeForKey(u"old-value"_s), u"old_value"_s },
        { attributeForKey(u"new-value"_s), u"new_value"_s },
    };
    return names.value(attribute);
}

const SchemaMap::TableElement* SchemaMap::elementForAlias(QChar alias)
{
    // The history alias is checked first, then the twelve entries are scanned in order. An unknown
    // letter gives nullptr.
    if (alias == historyElement().alias)
        return &historyElement();
    for (const TableElement& element : tableElements()) {
        if (element.alias == alias)
            return &element;
    }
    return nullptr;
}

QString SchemaMap::attributeForKey(const QString& key)
{
    // Three suffixes are used: "use-start-date" -> "use-start-date-col-name", "payment-comments"
    // -> "payment-comments-colunm-name", "email" -> "email-column-name". Changing a suffix changes
    // which attribute is read from existing files.
    if (key == u"use-start-date" || key == u"use-end-date")
        return key + u"-col-name"_s;
    if (key == u"payment-comments")
        return key + u"-colunm-name"_s;
    return key + u"-column-name"_s;
}

QString SchemaMap::value(const QString& element, const QString& attribute) const
{
    // Values are keyed like "order-table/table-name". A stored empty string is still found, so it
    // overrides a history default.
    const auto found = m_values.constFind(element + u'/' + attribute);
    if (found != m_values.constEnd())
        return *found;
    // Only the history element falls back to defaults; any other unset value is an empty string.
    return element == historyElement().element ? historyDefault(attribute) : QString();
}

void SchemaMap::setValue(const QString& element, const QString& attribute, const QString& value)
{
    m_values.insert(element + u'/' + attribute, value);
}

QString SchemaMap::table(QChar alias) const
{
    const TableElement* element = elementForAlias(alias);
    // In debug builds an unknown alias stops at the assertion; otherwise the result is an empty
    // name, not a null dereference.
    Q_ASSERT(element);
    return element ? value(element->element, u"table-name"_s) : QString();
}

QString SchemaMap::column(QChar alias, const QString& key) const
{
    const TableElement* element = elementForAlias(alias);
    Q_ASSERT(element);
    // Callers pass column keys such as "primary-key"; the key is turned into its attribute name
    // here.
    return element ? value(element->element, attributeForKey(key)) : QString();
}
