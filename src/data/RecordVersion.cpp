/*
 * Fingerprints one record and later checks, inside a save's transaction, whether the record still
 * matches. read selects the whole row by its key columns and hashes every column into a SHA-256
 * digest. stillHolds locks the row, reads it again and compares the two digests, and conflictText
 * turns the outcome into the user's message.
 */
#include "RecordVersion.h"

#include "DataAccess.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

// Each key column becomes one placeholder term, and its value is appended to command in the same
// order so that placeholders and parameters line up; two columns give two terms joined by AND.
QString whereKey(const DataAccess& access, const RecordVersion::Key& key, Command& command)
{
    QStringList terms;
    for (const auto& [column, value] : key.columns) {
        terms << access.bare(key.alias, column) + u" = ?"_s;
        command << value;
    }
    return u" WHERE "_s + terms.join(u" AND "_s);
}

} // namespace

RecordVersion RecordVersion::read(DataAccess& access, const Key& key, DbError* error)
{
    RecordVersion version;
    version.m_key = key;
    Command command;
    command.text = u"SELECT * FROM "_s + access.table(key.alias) + whereKey(access, key, command);
    DbError failure;
    ResultSet row = access.query(command, &failure);
    if (!row.isOpen()) {
        if (error)
            *error = failure;
        return version;
    }
    // There is no row but no failure either, so the record is gone: the version is valid and does
    // not exist.
    if (!row.next()) {
        if (row.failed()) {
            if (error)
                *error = row.error();
            return version;
        }
        version.m_valid = true;
        return version;
    }
    // Every column, NULL apart from the empty text, each ended so that no two rows run together.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int column = 0; column < row.columnCount(); ++column) {
        const QVariant value = row.value(column);
        QByteArray text;
        if (!value.isValid())
            text = "\x01";
        else if (value.typeId() == QMetaType::QDateTime)
            text = "d" + value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        else if (value.typeId() == QMetaType::Double)
            text = "f" + QByteArray::number(value.toDouble(), 'g', 17);
        else
            text = "t" + value.toString().toUtf8();
        // Each text is prefixed with its length, so "ab" becomes "3:tab", and the columns "ab","c"
        // hash differently from "a","bc".
        hash.addData(QByteArray::number(text.size()) + ':' + text);
    }
    version.m_digest = hash.result();
    version.m_valid = version.m_exists = true;
    return version;
}

RecordVersion::Check RecordVersion::stillHolds(DataAccess& access, DbError* error) const
{
    // The record's lock (SQLite: the database's write lock) until the transaction ends; it changes
    // nothing and fires no update trigger, so a trigger that stamps a column sees only the save.
    bool locked = false;
    if (!access.lockRecord(m_key.alias, m_key.columns, &locked, error))
        return Check::Failed;
    // The lock call succeeded but found no row to lock, so the record is gone.
    if (!locked)
        return Check::Deleted;
    // The row is read after the lock, so the row compared here is the one the commit will write
    // over.
    const RecordVersion now = read(access, m_key, error);
    if (!now.isValid())
        return Check::Failed;
    if (!now.exists())
        return Check::Deleted;
    return now.m_digest == m_digest ? Check::Unchanged : Check::Changed;
}

QString RecordVersion::conflictText(Check check, const QString& what)
{
    if (check == Check::Changed)
        return u"Another user changed %1 since it was opened, so nothing was saved. The window now shows "
               "the record as it is now: make your changes again if they are still needed."_s.arg(what);
    if (check == Check::Deleted)
        return u"Another user deleted %1 since it was opened, so nothing was saved."_s.arg(what);
    // Unchanged and Failed have no conflict text.
    return {};
}
