#pragma once

#include <QString>
#include <QStringList>

// An embedded database made from a schema script, for a first start. The file appears whole or
// not at all: the tables are made in a temporary file beside it, which is renamed into place only
// when every statement has run.
namespace NewDatabase {

// Makes file (which must not exist) from the script. False with error filled on failure; nothing
// is then left behind.
bool create(const QString& file, const QString& script, QString* error);

// The statements of a script: split where a line ends with ';', "--" comment lines dropped.
QStringList statements(const QString& script);

} // namespace NewDatabase
