#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The deciphered table and column names of every configured table, and the connection string.
// Every SQL statement is assembled from these names.
class SchemaMap {
public:
    // One table element of config.xml: its fixed alias letter and its attributes in load order.
    struct TableElement {
        QString element;
        QChar alias;
        QStringList attributes;
    };

    // The twelve table elements, in the order the loader reads them.
    static const QList<TableElement>& tableElements();
    // The history of changes (alias 'z'): an element a file may leave out, in which case, as for
    // any attribute of it left out, the default names hold.
    static const TableElement& historyElement();
    static QString historyDefault(const QString& attribute);
    static const TableElement* elementForAlias(QChar alias);

    // The attribute that holds a column key: "order-foreign-key" -> "order-foreign-key-column-name",
    // with the three spellings the file format has always used.
    static QString attributeForKey(const QString& key);

    QString connectionString() const { return m_connectionString; }
    void setConnectionString(const QString& text) { m_connectionString = text; }

    QString value(const QString& element, const QString& attribute) const;
    void setValue(const QString& element, const QString& attribute, const QString& value);

    // Names by alias letter, as statements use them.
    QString table(QChar alias) const;
    QString column(QChar alias, const QString& key) const;

private:
    QString m_connectionString;
    QHash<QString, QString> m_values; // "element/attribute" -> deciphered value
};

// The vendor's addresses from the company element, used by the Help menu.
struct CompanyInfo {
    QString homeUrl;
    QString appUrl;
    QString appSupportUrl;
};

// The display options of config.xml and the start-up choices mirrored after the options dialog saves.
struct AppOptions {
    qint16 licensePasswordDisplay = 0; // 1: show hint and password; anything else: the hint only
    qint16 startLastWindow = 0;
    qint16 startWindowId = 0;
};

// Where the configuration lives and how the main window starts, from config-local.xml.
struct LocalConfig {
    QString appRoot;
    QString localConfigPath;
    QString configPath;
    qint16 startLastWindow = 0;
    qint16 startWindowId = 0;
};
