#pragma once

#include <QString>
#include <functional>

class AppContext;

// The File menu's view-log and delete-log commands.
class LogCommands {
public:
    // Opens a file with the desktop's default application; false when it could not be started.
    using FileOpener = std::function<bool(const QString& path)>;

    LogCommands(AppContext& context, FileOpener opener);

    void ViewLog();
    void DeleteLog();

private:
    AppContext& m_context;
    FileOpener m_opener;
};
