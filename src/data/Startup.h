#pragma once

#include "config/ConfigLoader.h"

class AppContext;

// The start of the program up to an open database connection: default dates, saved user name,
// log folder, both configuration files and the connection. Every fatal case has been shown and
// logged when run() returns a non-zero exit status; no window is opened by it.
class Startup {
public:
    enum ExitStatus { Continue = 0, FatalExit = 1 };

    explicit Startup(AppContext& context);
    int run();

    // Lets the user choose config.xml when config-local.xml names none (the relocation dialog).
    void setConfigFileChooser(ConfigLoader::ConfigFileChooser chooser)
    {
        m_chooseConfigFile = std::move(chooser);
    }

private:
    bool configurationFilesExist(bool local);
    AppContext& m_context;
    ConfigLoader::ConfigFileChooser m_chooseConfigFile;
};
