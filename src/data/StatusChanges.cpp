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
    const qint32 id = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

std::optional<qint16> StatusChanges::currentStatus(StatusKind kind, const QString& recordId)
{
    const DataAccess& x = m_access;
    Command command;
    if (kind == StatusKind::License) {
        const std::optional<qint32> id = licenseKeyId(recordId);
        if (!id)
            return std::nullopt;
        command.text = u"SELECT "_s + x.col(u'a', u"licenseStatus-foreign-key"_s) + u" FROM "_s + x.from(u'a')
            + u" WHERE "_s + x.col(u'a', u"primary-key"_s) + u" = ?"_s;
        command << Param::Int(*id);
    } else {
        const QString column
            = kind == StatusKind::Order ? u"order-status-foreign-key"_s : u"payment-status-foreign-key"_s;
        command.text = u"SELECT "_s + x.col(u'e', column) + u" FROM "_s + x.from(u'e') + u" WHERE "_s
            + x.col(u'e', u"primary-key"_s) + u" = ?"_s;
        command << Param::Text(recordId.trimmed());
    }
    DbError error;
    ResultSet row = m_access.query(command, &error);
    if (!row.isOpen() || !row.next() || row.isNull(0))
        return std::nullopt;
    bool ok = false;
    const int status = row.value(0).toInt(&ok);
    if (!ok || status < -32768 || status > 32767)
        return std::nullopt;
    return qint16(status);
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
    return id ? writes.UpdateLicenseStatus(statusId, *id) : Result::Failed;
}
