#pragma once

#include "DbTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class DataAccess;

// One record as an editor read it: a digest of every column of its row, so that a save writes only
// while the record still holds what was read. Several desks share one database; without it the
// last save would silently overwrite what another desk saved meanwhile.
//
// Read the version before the values the editor shows: a change that lands between the two reads
// then shows as a conflict, never as a silent overwrite.
class RecordVersion {
public:
    // A record by its key columns (schema keys of the alias's table) and their values.
    struct Key {
        QChar alias;
        QList<std::pair<QString, Param>> columns;
    };

    RecordVersion() = default;
    // Reads the record's row now. Not valid when the read failed (error filled); a record that is
    // not there is valid and does not exist.
    static RecordVersion read(DataAccess& access, const Key& key, DbError* error = nullptr);
    bool isValid() const { return m_valid; }
    bool exists() const { return m_exists; }
    const Key& key() const { return m_key; }

    enum class Check { Unchanged, Changed, Deleted, Failed };
    // Inside an open transaction: locks the record's row, so that no desk changes it before the
    // commit, and compares it with this version. Failed fills error.
    Check stillHolds(DataAccess& access, DbError* error = nullptr) const;

    // What the user is told when another desk changed or deleted the record: what names the record
    // ("License Key 17"). Empty for the other checks.
    static QString conflictText(Check check, const QString& what);

    bool operator==(const RecordVersion& other) const
    {
        return m_valid == other.m_valid && m_exists == other.m_exists && m_digest == other.m_digest;
    }

private:
    Key m_key;
    QByteArray m_digest;
    bool m_valid = false;
    bool m_exists = false;
};

// A record a save points at without changing it (a frame's Parameter Set and License Password):
// locked with the save, so that no desk deletes it before the commit.
struct SaveReference {
    RecordVersion::Key key;
    QString what; // as the user knows it: "The License Parameter Set \"Trial 30 days\""
};
