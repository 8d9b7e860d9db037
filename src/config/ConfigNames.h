#pragma once

#include <QDomDocument>
#include <QList>
#include <QString>

// config.xml as a plain list of names: one (element, attribute, value) entry per attribute, values
// deciphered. Administrators write and read it with the tessaly-config tool.
struct ConfigEntry {
    QString element;
    QString attribute;
    QString value;
};

namespace ConfigNames {

// Reads "element<TAB>attribute<TAB>value" lines; blank lines and lines starting with '#' are skipped.
// A malformed line is reported with its number in error.
QList<ConfigEntry> parse(const QString& text, QString* error);

// A complete config.xml from the entries: every value below database-configuration enciphered,
// company and options values plain, each element's attributes in the order the entries give them,
// the same bytes on every run. Every attribute the program reads must be given, and every value to
// be enciphered must be Latin-1; otherwise error says which, and the result is empty.
QByteArray toXml(const QList<ConfigEntry>& entries, QString* error);

// Every attribute of company, database-configuration (deciphered) and options, in file order.
QList<ConfigEntry> fromDocument(const QDomDocument& document);

} // namespace ConfigNames
