/*
 * Carries out the File menu's log commands on the shared AppContext. ViewLog checks that the log
 * file exists and passes its path to the opener given at construction, and reports through the
 * messenger when the file is missing or the opener returns false. DeleteLog asks before it removes
 * an existing file, makes the log folder when there is no file, and then writes the first entry of
 * the new log.
 */
#include "LogCommands.h"

#include "core/AppInfo.h"
#include "core/Messenger.h"
#include "data/AppContext.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

LogCommands::LogCommands(AppContext& context, FileOpener opener)
    : m_context(context)
    , m_opener(std::move(opener))
{
}

void LogCommands::ViewLog()
{
    const LogFile& log = m_context.log;
    if (!log.exists()) {
        m_context.messenger.critical(AppInfo::AppTitle + u": Fatal Error: cannot continue"_s,
            u"The log file "_s + log.path() + u" can not be found.\n"_s
                + u"Please make sure that the log file exists in the 'logs' folder under the application folder("_s
                + m_context.folders.logFolder + u"/)."_s);
        return;
    }
    // The opener decides how the file is shown; a false return gives the "no program" message.
    if (!m_opener(log.path()))
        m_context.messenger.critical(AppInfo::AppTitle,
            u"The log file "_s + log.path() + u" could not be opened.\n"_s
                + u"Please make sure that a program to show text files is installed."_s);
}

void LogCommands::DeleteLog()
{
    const LogFile& log = m_context.log;
    if (log.exists()) {
        // No, the default, leaves the existing file untouched.
        if (!m_context.messenger.askYesNoDefaultNo(AppInfo::AppTitle,
                u"Are you sure you want to delete the existing log file and create a new one?"_s))
            return;
        QFile file(log.path());
        if (!file.remove()) {
            // Appending to the old file would pass for a new one.
            m_context.messenger.critical(AppInfo::AppTitle,
                u"The log file "_s + log.path() + u" could not be deleted.\n"_s + file.errorString());
            return;
        }
    } else {
        // With no log file the folder may be missing too, so it is created before the first entry
        // is written into it.
        QDir().mkpath(m_context.folders.logFolder);
    }
    // This runs only after a successful removal or when there was no file, so the entry starts a
    // fresh log.
    log.LogEntry(u"Creating new log file..."_s);
}
