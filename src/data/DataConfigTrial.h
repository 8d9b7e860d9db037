#pragma once

#include "DbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// The trial run of edited data configuration values against the database ("Test Configuration
// Changes"), on a connection of its own: one SELECT of the configured columns from the configured
// table per element.
class DataConfigTrial {
public:
    struct Element {
        QString name;
        QList<std::pair<QString, QString>> attributes; // name, plain value, in file order
    };

    // The values that cannot be written into a statement, one line per value naming its element
    // and attribute; empty when every name is safe. The connection string is not a name.
    static QStringList unsafeNames(const QList<Element>& elements);

    // Connects with the connection string and runs the statements. On failure fills error, and
    // missingReport with the configured tables and columns the database lacks (when it can tell).
    // On success, indexAdvice (when given) receives the statements of the indexes the searches would
    // use that the database lacks (IndexAdvice); advice the catalog cannot give is left out.
    static bool run(const QString& connectionString, const QList<Element>& elements, DbError* error,
        QString* missingReport, QStringList* indexAdvice = nullptr);

    // The statement of one element, or an empty text when it has no column (the connection).
    static QString statementFor(const Element& element);
};
