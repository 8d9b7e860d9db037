#pragma once

#include <QString>

// Where the program keeps its files. An application folder (TESSALY_APP_ROOT, or the executable's
// folder when a config-local.xml or a "portable" marker sits there) holds everything, as a copy
// unpacked anywhere expects; otherwise every user gets folders of their own, as an installed
// program needs, and the read-only files installed beside the program are found from its folder.
struct AppFolders {
    bool perUser = false;
    QString root; // the embedded database (database/Tessaly.db); per user also config.xml
    QString localConfig; // config-local.xml
    QString preferences; // preferences.ini
    QString logFolder; // holds the log file
    QString documents; // License.txt and Documentation/
    QString installed; // the installed template config.xml and its schema, per user only

    QString logFile() const;
    QString configFile() const { return root + QStringLiteral("/config.xml"); }
    QString database() const { return root + QStringLiteral("/database/Tessaly.db"); }
    // The lock that keeps one program per set of files.
    QString lockFile() const;

    // Everything in one folder.
    static AppFolders inFolder(const QString& folder);

    // What the choice depends on, so that it can be tried without touching the process.
    struct Environment {
        QString appRootVariable; // TESSALY_APP_ROOT
        QString executableFolder;
        QString configHome; // the user's configuration folder (~/.config)
        QString dataHome; // the user's data folder (~/.local/share)
    };
    static Environment current();
    static AppFolders resolve(const Environment& environment);
};
