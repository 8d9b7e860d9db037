#pragma once

#include <QList>
#include <QString>

// Table and column names as the configuration gives them and statements use them: one or more
// parts joined by '.', each plain (letters, digits, '_', '$', '#', '@') or quoted ("...", [...] or
// `...`), such as schema.table, [Order Details] or "Order Details".
namespace SqlNames {

struct Part {
    QString text; // without its quotes
    bool quoted = false;
};

// Why a name cannot be written into a statement (it could end or extend it), or an empty text
// when it can. An empty name gives an empty text: it ends no statement.
QString unsafeReason(const QString& name);

// The parts of a name that unsafeReason() accepts.
QList<Part> split(const QString& name);

// Whether a configured part names what the database catalog lists: quoted parts exactly,
// plain parts without regard to case.
bool matches(const Part& part, const QString& catalogName);

} // namespace SqlNames
