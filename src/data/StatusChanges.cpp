/*
 * Reads and sets record statuses for bulk changes to orders, payments and License Key records,
 * building SQL from DataAccess's aliased table and column names. currentStatuses fetches the
 * present values in one IN query so they can be restored. updateIfStatus sets a new value only
 * while the old one still holds, carrying an order's status to its line items, and literalUpdate
 * writes the same statement with its numbers in. License Key records are addressed by an integer
 * from licenseKeyId, the others by trimmed text.
 */
#include "StatusChanges.h"

#include "DataAccess.h"
#include "Records.h"
#include "WriteStatements.h"

using namespace Qt::StringLiterals;

StatusChanges::StatusChanges(DataAccess& access)
    : m_access(access)
{
}

std::optional<qint32> StatusChanges::licenseKeyId(const QString& text)
{
    bool ok = false;
    // Trimmed first, so " 42 " gives 42, while "4x" or empty text gives nullopt.
    const qint32 id = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

int StatusChanges::update(StatusKind kind, qint16 statusId, const QString& recordId)
{
    WriteStatements writes(m_access);
    switch (kind) {
    case StatusKind::Order:
        return writes.UpdateOrderStatus(statusId, recordId.trimmed());
    case StatusKind::Payment:
        return writes.UpdatePaymentStatus(statusId, recordId.trimmed());
    case StatusKind::License:
        break;
    }
    const std::optional<qint32> id = licenseKeyId(recordId);
    // A License Key text that is not a whole number never reaches the database.
    return id ? writes.UpdateLicenseStatus(statusId, *id) : Result::Failed;
}

namespace {

// The table alias, status column and id parameter of a kind's records.
struct StatusColumn {
    QChar alias;
    QString column;
};

StatusColumn statusColumn(StatusKind kind)
{
    switch (kind) {
    case StatusKind::Order:
        return { u'e', u"order-status-foreign-key"_s };
    case StatusKind::Payment:
        return { u'e', u"payment-status-foreign-key"_s };
    case StatusKind::License:
        break;
    }
    return { u'a', u"licenseStatus-foreign-key"_s };
}

} // namespace

bool StatusChanges::currentStatuses(StatusKind kind, const QStringList& recordIds,
    QHash<QString, std::optional<qint16>>* statuses, DbError* error)
{
    const DataAccess& x = m_access;
    const StatusColumn status = statusColumn(kind);
    Command command(u"SELECT "_s + x.bare(status.alias, u"primary-key"_s) + u", "_s
        + x.bare(status.alias, status.column) + u" FROM "_s + x.table(status.alias) + u" WHERE "_s
        + x.bare(status.alias, u"primary-key"_s) + u" IN ("_s);
    QStringList marks;
    for (const QString& recordId : recordIds) {
        // Only parsed ids get a mark and a parameter, which keeps the two in step: ids "5", "x",
        // "7" give "IN (?, ?)" bound to 5 and 7.
        if (kind == StatusKind::License) {
            const std::optional<qint32> id = licenseKeyId(recordId);
            if (!id)
                continue; // no such record can exist
            command << Param::Int(*id);
        } else {
            command << Param::Text(recordId.trimmed());
        }
        marks << u"?"_s;
    }
    // With no usable id, no statement is sent, the map is left untouched, and that counts as
    // success.
    if (marks.isEmpty())
        return true;
    command.text += marks.join(u", "_s) + u')';
    ResultSet rows = m_access.query(command, error);
    if (!rows.isOpen())
        return false;
    while (rows.next()) {
        std::optional<qint16> value;
        bool ok = false;
        // A NULL status reads as 0 with ok false, so it maps to nullopt; a value outside qint16's
        // range, such as 40000, also maps to nullopt instead of wrapping.
        const int read = rows.isNull(1) ? 0 : rows.value(1).toInt(&ok);
        if (ok && read >= -32768 && read <= 32767)
            value = qint16(read);
        // Keyed by the trimmed first column, matching the trimmed ids bound above; a repeated key
        // keeps the last row read.
        statuses->insert(rows.text(0).trimmed(), value);
    }
    if (rows.failed()) {
        if (error)
            *error = rows.error();
        return false;
    }
    return true;
}

bool StatusChanges::statusNames(StatusKind kind, QHash<qint16, QString>* names, DbError* error)
{
    const DataAccess& x = m_access;
    const QChar alias = kind == StatusKind::Order ? u'i' : kind == StatusKind::Payment ? u'j' : u'g';
    const QString name = kind == StatusKind::Order ? u"order-status"_s
        : kind == StatusKind::Payment              ? u"payment-status"_s
                                                   : u"license-status"_s;
    Command command(u"SELECT "_s + x.bare(alias, u"primary-key"_s) + u", "_s + x.bare(alias, name)
        + u" FROM "_s + x.table(alias));
    ResultSet rows = m_access.query(command, error);
    if (!rows.isOpen())
        return false;
    while (rows.next())
        names->insert(qint16(rows.value(0).toInt()), rows.text(1));
    if (rows.failed()) {
        if (error)
            *error = rows.error();
        return false;
    }
    return true;
}

std::optional<QString> StatusChanges::literalUpdate(
    StatusKind kind, qint16 statusId, const QString& recordId, std::optional<qint16> expected) const
{
    // Order and payment ids are text and are never written in, so only a License Key with a parsed
    // id gets a statement.
    const std::optional<qint32> id = kind == StatusKind::License ? licenseKeyId(recordId) : std::nullopt;
    if (!id)
        return std::nullopt;
    const DataAccess& x = m_access;
    const StatusColumn status = statusColumn(kind);
    const QString column = x.bare(status.alias, status.column);
    // Numbers only: nothing typed by anyone is written into the statement.
    return u"UPDATE "_s + x.table(status.alias) + u" SET "_s + column + u" = "_s + QString::number(statusId)
        + u" WHERE "_s + x.bare(status.alias, u"primary-key"_s) + u" = "_s + QString::number(*id) + u" AND "_s
        + column + (expected ? u" = "_s + QString::number(*expected) : u" IS NULL"_s);
}

qint64 StatusChanges::updateIfStatus(
    StatusKind kind, qint16 statusId, const QString& recordId, std::optional<qint16> expected, DbError* error)
{
    const DataAccess& x = m_access;
    const StatusColumn status = statusColumn(kind);
    const QString column = x.bare(status.alias, status.column);
    // The statuses are numbers written into the text and only the record id is bound. The
    // expected-status condition makes this a check-and-set: expected 3 adds "AND column = 3", so
    // no row changes if the status became 4 in the meantime.
    Command command(u"UPDATE "_s + x.table(status.alias) + u" SET "_s + column + u" = "_s
        + QString::number(statusId) + u" WHERE "_s + x.bare(status.alias, u"primary-key"_s) + u" = ? AND "_s
        + column + (expected ? u" = "_s + QString::number(*expected) : u" IS NULL"_s));
    if (kind == StatusKind::License) {
        const std::optional<qint32> id = licenseKeyId(recordId);
        // An unparsable License Key id matches no record, so the result is 0 rows, not an error.
        if (!id)
            return 0;
        command << Param::Int(*id);
    } else {
        command << Param::Text(recordId.trimmed());
    }
    qint64 changed = 0;
    if (!m_access.execute(command, error, &changed))
        return -1;
    // Line items follow only when the order row itself changed, matched by the same trimmed order
    // id, whatever their own status.
    if (changed > 0 && kind == StatusKind::Order) {
        // Every line item of the order gets the same status.
        Command items(u"UPDATE "_s + x.table(u'd') + u" SET "_s + x.bare(u'd', u"order-status-foreign-key"_s)
            + u" = "_s + QString::number(statusId) + u" WHERE "_s + x.bare(u'd', u"order-foreign-key"_s)
            + u" = ?"_s);
        items << Param::Text(recordId.trimmed());
        // A line-item failure returns -1 although the order row was already updated by the first
        // statement.
        if (!m_access.execute(items, error))
            return -1;
    }
    return changed;
}
