#pragma once

#include <QStringList>

struct AppFolders;

// The first start of an installed program: the user's folders get a config.xml from the installed
// template, an empty embedded database with the template's schema, and a config-local.xml naming
// that config.xml, so that the program starts as if it had always been there. Only what is missing
// is made and nothing is ever overwritten; the database comes first and config-local.xml last, so
// that a start cut short is completed by the next one.
namespace UserFolders {

struct Result {
    bool ok = true;
    QString error; // the file and the system's reason
    QStringList made; // the files made, for the log
};

Result prepare(const AppFolders& folders);

// The user's files hold License Passwords and the database's password: their folders are the
// owner's alone (0700) and so are the database and config.xml (0600). An installation made before
// that is tightened once (a marker in the data folder remembers it, so that a mode the user set
// afterwards stays); returns the files and folders changed, for the log.
QStringList keepPrivate(const AppFolders& folders);

} // namespace UserFolders
