#pragma once

#include <QString>

// Names that identify the program in captions, message titles, log lines and the preferences store.
namespace AppInfo {

// The caption of the main window and of every message box, with its one leading blank.
inline const QString AppTitle = QStringLiteral(" Tessaly Desktop");

// The version shown in the About box; the build sets it from the project version.
inline const QString Version = QStringLiteral(TESSALY_VERSION);

inline const QString LogFileName = QStringLiteral("Tsy License Desktop.log");
inline const QString LocalConfigFileName = QStringLiteral("config-local.xml");
// The name of the program's per-user and installed folders, without blanks as such names go.
inline const QString FolderName = QStringLiteral("tessaly-desktop");

// Preferences: the main key and its subkey of view choices.
inline const QString MainKey = QStringLiteral("Software/Velmont/Tessaly/Tessaly Desktop");
inline const QString RecentOptionsKey
    = QStringLiteral("Software/Velmont/Tessaly/Tessaly Desktop/Recent Options");
inline const QString SavedUsernameValue = QStringLiteral("Saved Username");

inline const QString AdministratorName = QStringLiteral("License Administrator");

} // namespace AppInfo
