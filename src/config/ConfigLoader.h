#pragma once

#include "SchemaMap.h"

#include <functional>

class LogFile;
class Messenger;

// Loads config-local.xml and config.xml into the process-wide records. Every failure is fatal:
// it is shown and logged here, and the loader returns false so that start-up can end the process.
class ConfigLoader {
public:
    ConfigLoader(Messenger& messenger, const LogFile& log);

    // The default connection string: the embedded SQLite database of the application folder.
    static QString defaultConnectionString(const QString& appRoot);

    // Chooses config.xml when config-local.xml names none: fills local.configPath (and writes it to
    // config-local.xml), or returns false when the program is to end.
    using ConfigFileChooser = std::function<bool(LocalConfig&)>;
    void setConfigFileChooser(ConfigFileChooser chooser) { m_chooseConfigFile = std::move(chooser); }

    // Fills the configuration path and the start-up window choices; appRoot and
    // localConfigPath must already be set.
    bool LoadLocalConfig(LocalConfig& local);

    // Fills the schema map, the company addresses and the options from local.configPath. When the
    // stored connection string is empty, writes the enciphered default back (with a ".org" copy).
    // A reload confirms its success to the user.
    bool LoadConfig(const LocalConfig& local, SchemaMap& schema, CompanyInfo& company, AppOptions& options,
        bool reloading = false);

private:
    bool fatal(const QString& title, const QString& text, const QString& logLine);

    Messenger& m_messenger;
    const LogFile& m_log;
    ConfigFileChooser m_chooseConfigFile;
};
