/*
 * Builds an embedded SQLite database from a schema script. statements splits the script into
 * statements by lines ending in ';'. create opens a temporary file beside the target, runs every
 * statement in one transaction, and renames the file into place only after a successful commit; on
 * any failure the temporary file is removed.
 */
#include "NewDatabase.h"

#include "config/ConnectionString.h"
#include "data/OdbcConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace NewDatabase {

QStringList statements(const QString& script)
{
    QStringList result;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Comment lines are dropped anywhere, but blank lines only between statements; a blank
        // line inside a statement is kept.
        if (trimmed.startsWith(u"--"_s) || (trimmed.isEmpty() && current.isEmpty()))
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            current = current.trimmed();
            // Drops the ';': "CREATE TABLE a (\n  x INT\n);" becomes "CREATE TABLE a (\n  x
            // INT\n)".
            current.chop(1);
            result.append(current);
            current.clear();
        }
    }
    // A last statement without ';' is still run.
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
    return result;
}

bool create(const QString& file, const QString& script, QString* error)
{
    if (QFileInfo::exists(file)) {
        *error = file + u": the file exists already"_s;
        return false;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        *error = QFileInfo(file).absolutePath() + u": the folder cannot be made"_s;
        return false;
    }
    const QString temporary = file + u".new"_s;
    QFile::remove(temporary); // left by an interrupted earlier attempt
    bool made = false;
    {
        OdbcConnection connection;
        DbError failure;
        if (connection.open(
                u"Driver=SQLite3;Database="_s + ConnectionString::sqliteDatabaseValue(temporary), &failure)
            && connection.beginTransaction(&failure)) {
            made = true;
            for (const QString& statement : statements(script)) {
                if (!connection.execute(Command(statement), &failure)) {
                    made = false;
                    break;
                }
            }
            // The transaction commits only when every statement ran; a failed commit also clears
            // made, leaving failure set.
            made = connection.endTransaction(made, &failure) && made;
        }
        if (!made)
            *error = temporary + u": "_s + failure.description;
    }
    // The connection is closed by the end of the block above, before the file is renamed.
    if (made && !QFile::rename(temporary, file)) {
        *error = file + u": the new database cannot be put in place"_s;
        made = false;
    }
    if (!made)
        QFile::remove(temporary);
    return made;
}

} // namespace NewDatabase
