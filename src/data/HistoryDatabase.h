#pragma once

#include "DbTypes.h"
#include "ResultSet.h"

#include <QString>
#include <functional>
#include <optional>

// What the history of changes needs of the database: its statements sent, inside the change's
// transaction where one is open, and the configured names. DataAccess is the one implementation;
// the history sees only this, so that it never chooses a connection and DataAccess never needs
// the history.
class HistoryDatabase {
public:
    virtual ~HistoryDatabase() = default;

    virtual ResultSet runQuery(const Command& command, DbError* error) = 0;
    virtual bool runChange(const Command& command, DbError* error) = 0;
    // Runs work inside one transaction (the open one, if any) and commits when it returns true;
    // false with error filled when the transaction could not begin, work failed or the commit did.
    virtual bool runTransaction(const std::function<bool(DbError*)>& work, DbError* error) = 0;
    // Whether the catalog lists a table of the configured name; std::nullopt (error filled) when
    // the catalog cannot be read.
    virtual std::optional<bool> hasTable(const QString& configuredName, DbError* error) = 0;

    // "column holds text anywhere, whatever the case of its letters", as the database writes it.
    virtual void addContains(Command& command, const QString& column, const QString& text) const = 0;
    // The configured table's name, and a column's bare name, as statements write them.
    virtual QString tableName(QChar alias) const = 0;
    virtual QString columnName(QChar alias, const QString& key) const = 0;
};
