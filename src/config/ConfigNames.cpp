/*
 * Converts between config.xml and a tab-separated names list of (element, attribute, value)
 * entries. parse reads the names text into entries. toXml checks the entries against the
 * attributes the program reads and writes the XML, enciphering the database values with Cool.
 * fromDocument reads a document back into entries, deciphering those values. All three take their
 * known names and order from CompanyAttributes and databaseElements, so their output feeds one
 * another.
 */
#include "ConfigNames.h"

#include "Cool.h"
#include "SchemaMap.h"
#include "XmlText.h"

#include <QHash>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

// Known company attributes: written after any the names give, and read before unknown ones. toXml
// requires none of them.
const QStringList CompanyAttributes { u"home-url"_s, u"app-url"_s, u"app-support-url"_s };

// Every element the program reads, with its attributes, and whether its values are enciphered.
struct ElementSpec {
    QString element;
    QStringList attributes;
};

// database-connection comes first, then the table elements in SchemaMap's order. toXml and
// fromDocument add the history element themselves.
QList<ElementSpec> databaseElements()
{
    QList<ElementSpec> elements { { u"database-connection"_s, { u"connection-string"_s } } };
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements())
        elements.append({ table.element, table.attributes });
    return elements;
}

} // namespace

namespace ConfigNames {

QList<ConfigEntry> parse(const QString& text, QString* error)
{
    QList<ConfigEntry> entries;
    // Lines saved with Windows line ends keep a trailing '\r', which is dropped below. Error line
    // numbers count from 1 and include skipped lines.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only a '#' in the first column starts a comment; an indented '#' line is parsed as an
        // entry.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Such a character would make a file that no XML parser reads, the program's included.
        if (!XmlText::firstUnholdable(line).isEmpty()) {
            if (error)
                *error
                    = u"line %1: holds a character that an XML file cannot hold (a control character or U+FFFE/U+FFFF)"_s
                          .arg(i + 1);
            return {};
        }
        // There must be exactly three fields. A value may be empty but cannot hold a tab. Any bad
        // line empties the whole result, so only error tells a failure from a text with no
        // entries.
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3 || fields.at(0).isEmpty() || fields.at(1).isEmpty()) {
            if (error)
                *error = u"line %1: expected element, attribute and value separated by tabs"_s.arg(i + 1);
            return {};
        }
        entries.append({ fields.at(0), fields.at(1), fields.at(2) });
    }
    return entries;
}

QByteArray toXml(const QList<ConfigEntry>& entries, QString* error)
{
    // The attributes of each element in the order the names file gives them, so that the same
    // names make the same file on every run.
    QHash<QString, QStringList> order;
    // For a duplicate element/attribute, the first fixes the position and the last value wins. For
    // example, company/home-url given as A and then B keeps its first place with value B.
    QHash<QString, QString> values;
    for (const ConfigEntry& entry : entries) {
        const QString key = entry.element + u'/' + entry.attribute;
        if (!values.contains(key))
            order[entry.element] << entry.attribute;
        values.insert(key, entry.value);
    }

    QStringList missing;
    QStringList unstorableValues;
    // Every attribute of a database element must be named, except the connection string, whose
    // absence means the empty default. The Latin-1 limit is checked only for values that will be
    // enciphered.
    for (const ElementSpec& spec : databaseElements()) {
        for (const QString& attribute : spec.attributes) {
            const QString key = spec.element + u'/' + attribute;
            if (!values.contains(key) && spec.element != u"database-connection")
                missing << key;
            const QStringList characters = Cool::unstorable(values.value(key));
            if (!characters.isEmpty())
                unstorableValues << key + u" ("_s + characters.join(u", "_s) + u')';
        }
    }
    // History attributes are optional, so only those the names give are checked.
    for (const QString& attribute : order.value(SchemaMap::historyElement().element)) {
        const QString key = SchemaMap::historyElement().element + u'/' + attribute;
        const QStringList characters = Cool::unstorable(values.value(key));
        if (!characters.isEmpty())
            unstorableValues << key + u" ("_s + characters.join(u", "_s) + u')';
    }
    // When both kinds of problem exist, only the missing names are reported.
    if (!missing.isEmpty() || !unstorableValues.isEmpty()) {
        if (error)
            *error = !missing.isEmpty() ? u"missing names: "_s + missing.join(u", "_s)
                                        : u"values the configuration cipher cannot keep (Latin-1 only): "_s
                    + unstorableValues.join(u"; "_s);
        return {};
    }

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(u"configuration"_s);
    // The known attributes in the names file's order, then those it lacks in the program's order.
    const auto attributesOf = [&](const QString& element, const QStringList& known) {
        QStringList result = order.value(element);
        for (const QString& attribute : known) {
            if (!result.contains(attribute))
                result << attribute;
        }
        return result;
    };

    xml.writeStartElement(u"company"_s);
    for (const QString& attribute : attributesOf(u"company"_s, CompanyAttributes))
        xml.writeAttribute(attribute, values.value(u"company/"_s + attribute));
    xml.writeEndElement();

    xml.writeStartElement(u"database-configuration"_s);
    // The history's element only where the names give one, so that older names files make the
    // same file they always made.
    QList<ElementSpec> written = databaseElements();
    const SchemaMap::TableElement& history = SchemaMap::historyElement();
    // The history element's known list is passed empty, so it holds only the attributes the names
    // give.
    if (order.contains(history.element))
        written.append({ history.element, {} });
    for (const ElementSpec& spec : std::as_const(written)) {
        xml.writeStartElement(spec.element);
        for (const QString& attribute : attributesOf(spec.element, spec.attributes)) {
            // An empty value stays empty, as the program itself writes it; the empty connection
            // string means the embedded default database.
            const QString plain = values.value(spec.element + u'/' + attribute);
            xml.writeAttribute(
                attribute, plain.isEmpty() ? QString() : Cool::Encipher(plain, Cool::ConfigPassPhrase));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(u"options"_s);
    xml.writeStartElement(u"license-password"_s);
    const QString display = values.value(u"license-password/display"_s);
    // Only license-password/display is written under options, as 0 when not given.
    xml.writeAttribute(u"display"_s, display.isEmpty() ? u"0"_s : display);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QList<ConfigEntry> fromDocument(const QDomDocument& document)
{
    // The DOM keeps attributes unordered: known attributes come in the order the program reads
    // them, any others after them by name.
    QList<ConfigEntry> entries;
    // others gathers the unknown attributes sorted by name, so the result does not depend on the
    // DOM's order.
    const auto addAll = [&](const QDomElement& element, QStringList order, bool enciphered) {
        if (element.isNull())
            return;
        QStringList others;
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QString name = attributes.item(i).nodeName();
            if (!order.contains(name))
                others << name;
        }
        others.sort();
        for (const QString& name : order + others) {
            if (!element.hasAttribute(name))
                continue;
            const QString value = element.attribute(name);
            entries.append({ element.tagName(), name,
                enciphered ? Cool::Decipher(value, Cool::ConfigPassPhrase) : value });
        }
    };
    const QDomElement root = document.documentElement();
    // elementsByTagName searches all descendants, so this finds the first match anywhere below
    // parent. With no match, the null element makes addAll do nothing.
    const auto first = [](const QDomElement& parent, const QString& tag) {
        return parent.elementsByTagName(tag).item(0).toElement();
    };
    addAll(first(root, u"company"_s), CompanyAttributes, false);
    const QDomElement database = first(root, u"database-configuration"_s);
    for (const ElementSpec& spec : databaseElements())
        addAll(first(database, spec.element), spec.attributes, true);
    const SchemaMap::TableElement& history = SchemaMap::historyElement();
    addAll(first(database, history.element), history.attributes, true);
    addAll(first(first(root, u"options"_s), u"license-password"_s), { u"display"_s }, false);
    return entries;
}

} // namespace ConfigNames
