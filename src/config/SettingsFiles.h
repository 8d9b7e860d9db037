#pragma once

#include <QList>
#include <QString>

// The writers of the options dialog, the configuration file relocation and the data
// configuration editor. Each reads the file afresh, sets only the values that differ, and saves
// (with the ".bak" copy first) only when one did.
struct ConfigWrite {
    enum Status { Unchanged, Saved, Failed } status = Unchanged;
    QString error; // the message for a failure: the file's path and the system's reason
    bool unreadable = false; // the failure was in reading or parsing the file, not in writing it
};

// One row of the data configuration tree: an element below database-configuration (the
// container itself first) or one of its attributes with the deciphered value.
struct DataConfigNode {
    // An element the file does not hold (shown with its default values, which cannot be edited).
    static constexpr int Absent = -2;
    int element = -1; // position of the element in the file, document order
    QString name; // element or attribute name
    bool isAttribute = false;
    QString value; // deciphered; attributes only
    int depth = 0; // 0 for database-configuration
    QString original; // the value as read, so that only edited values are written back
};

namespace SettingsFiles {

// options / license-password / display of config.xml.
ConfigWrite saveLicensePasswordDisplay(const QString& configPath, qint16 display);
// local-options / startup-window of config-local.xml.
ConfigWrite saveStartupWindow(const QString& localConfigPath, qint16 startLastWindow, qint16 windowId);
// configuration-file / file-path of config-local.xml.
ConfigWrite saveConfigFilePath(const QString& localConfigPath, const QString& configPath);

// The database-configuration part of config.xml in document order. False with error filled when
// the file cannot be read or lacks the element.
bool readDataConfig(const QString& configPath, QList<DataConfigNode>* nodes, QString* error);
// Writes the edited attribute values of the nodes (value differs from original) back enciphered,
// each only where it differs from the file; nothing else in the file changes.
ConfigWrite saveDataConfig(const QString& configPath, const QList<DataConfigNode>& nodes);

} // namespace SettingsFiles
