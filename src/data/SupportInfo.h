#pragma once

#include <QString>

struct AppFolders;
class DataSource;

// What support asks for first: the program's version and build, Qt, the system, the ODBC driver
// manager, the driver and server in use, and where the program's files are. One "name: value"
// line each, for the About box and --debug-info alike.
namespace SupportInfo {

// source may be null (no connection yet): the driver and server lines are then left out.
// configPath is the config.xml in use, or empty when none was read yet.
QString text(const AppFolders& folders, const QString& configPath, DataSource* source);

QString version(); // "Tessaly Desktop 1.0.0 (commit abc123, 2026-12-12)"

} // namespace SupportInfo
