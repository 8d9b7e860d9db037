#pragma once

#include "config/Preferences.h"
#include "config/SchemaMap.h"
#include "core/AppFolders.h"
#include "core/LogFile.h"

#include <QDate>
#include <memory>

class ChangeHistory;
class Clock;
class DataAccess;
class DataSource;
class Messenger;

// The process-wide state: paths, the configuration records, the connection owner and the sign-in
// state. One instance lives from start-up until the process ends.
class AppContext {
public:
    AppContext(AppFolders folders, Messenger& messenger, const Clock& clock);
    // Everything in one application folder.
    AppContext(const QString& appRoot, Messenger& messenger, const Clock& clock);
    ~AppContext();

    const AppFolders folders;
    const QString appRoot; // folders.root: the embedded database's folder
    Messenger& messenger;
    const Clock& clock;
    LogFile log;
    Preferences preferences;

    LocalConfig local;
    SchemaMap schema;
    CompanyInfo company;
    AppOptions options;
    std::unique_ptr<DataSource> dataSource;
    std::unique_ptr<DataAccess> data; // the operations' shared runner, once connected
    std::unique_ptr<ChangeHistory> history; // of changes made through data, beside it

    QDate defaultStartDate;
    QDate defaultEndDate;
    QString savedUserName;
    QString currentUserName;
    bool restricted = true;

    // Sets up data and history on the connection dataSource owns (which must be set).
    void startData();

    // Whether License Passwords themselves are shown (the display option), which a restricted
    // session never does: it sees the hints only, in every list, dialog and export.
    bool showsLicensePasswords() const { return options.licensePasswordDisplay == 1 && !restricted; }
};
