#include "ConfigNames.h"

#include "Cool.h"
#include "SchemaMap.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

const QStringList CompanyAttributes { u"home-url"_s, u"app-url"_s, u"app-support-url"_s };

// Every element the program reads, with its attributes, and whether its values are enciphered.
struct ElementSpec {
    QString element;
    QStringList attributes;
};

QList<ElementSpec> databaseElements()
{
    QList<ElementSpec> elements { { u"database-connection"_s, { u"connection-string"_s } } };
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements())
        elements.append({ table.element, table.attributes });
    return elements;
}

// Whether XML 1.0 can hold the text: tab, line feed, carriage return, U+0020 to U+D7FF,
// U+E000 to U+FFFD and the characters beyond U+FFFF (as surrogate pairs).
bool xmlCanHold(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

namespace ConfigNames {

QList<ConfigEntry> parse(const QString& text, QString* error)
{
    QList<ConfigEntry> entries;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Such a character would make a file that no XML parser reads, the program's included.
        if (!xmlCanHold(line)) {
            if (error)
                *error
                    = u"line %1: holds a character that an XML file cannot hold (a control character or U+FFFE/U+FFFF)"_s
                          .arg(i + 1);
            return {};
        }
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

QDomDocument toDocument(const QList<ConfigEntry>& entries, QString* error)
{
    QHash<QString, QString> values;
    for (const ConfigEntry& entry : entries)
        values.insert(entry.element + u'/' + entry.attribute, entry.value);

    QStringList missing;
    const auto take = [&](const QString& element, const QString& attribute, bool required) {
        const QString key = element + u'/' + attribute;
        if (!values.contains(key) && required)
            missing << key;
        return values.value(key);
    };

    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(u"xml"_s, u"version=\"1.0\" encoding=\"UTF-8\""_s));
    QDomElement root = document.createElement(u"configuration"_s);
    document.appendChild(root);

    QDomElement company = document.createElement(u"company"_s);
    for (const QString& attribute : CompanyAttributes)
        company.setAttribute(attribute, take(u"company"_s, attribute, false));
    root.appendChild(company);

    QDomElement database = document.createElement(u"database-configuration"_s);
    root.appendChild(database);
    for (const ElementSpec& spec : databaseElements()) {
        QDomElement element = document.createElement(spec.element);
        for (const QString& attribute : spec.attributes) {
            // An empty value stays empty, as the program itself writes it; the empty connection
            // string means the embedded default database.
            const QString plain = take(spec.element, attribute, spec.element != u"database-connection");
            element.setAttribute(
                attribute, plain.isEmpty() ? QString() : Cool::Encipher(plain, Cool::ConfigPassPhrase));
        }
        database.appendChild(element);
    }

    QDomElement options = document.createElement(u"options"_s);
    QDomElement password = document.createElement(u"license-password"_s);
    const QString display = take(u"license-password"_s, u"display"_s, false);
    password.setAttribute(u"display"_s, display.isEmpty() ? u"0"_s : display);
    options.appendChild(password);
    root.appendChild(options);

    if (!missing.isEmpty()) {
        if (error)
            *error = u"missing names: "_s + missing.join(u", "_s);
        return {};
    }
    return document;
}

QList<ConfigEntry> fromDocument(const QDomDocument& document)
{
    // The DOM keeps attributes unordered: known attributes come in the order the program reads
    // them, any others after them by name.
    QList<ConfigEntry> entries;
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
    const auto first = [](const QDomElement& parent, const QString& tag) {
        return parent.elementsByTagName(tag).item(0).toElement();
    };
    addAll(first(root, u"company"_s), CompanyAttributes, false);
    const QDomElement database = first(root, u"database-configuration"_s);
    for (const ElementSpec& spec : databaseElements())
        addAll(first(database, spec.element), spec.attributes, true);
    addAll(first(first(root, u"options"_s), u"license-password"_s), { u"display"_s }, false);
    return entries;
}

} // namespace ConfigNames
