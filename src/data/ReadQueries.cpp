/*
 * Builds the SQL text and parameters of the program's list and lookup queries and runs them.
 * Tables are named by one-letter aliases and columns by keys, which DataAccess turns into real
 * names through col and from; every value the user gives is bound as a parameter and appended to
 * the Command in the same order as its "?" in the text. The builders that return a Command
 * (licenseKeysCommand, ordersCommand, frameDetailsCommand and the pieces they share) are const and
 * do not run anything; the Get methods hand their Command to run, which reports any failure
 * through the DataAccess messenger and log.
 */
#include "ReadQueries.h"

#include "DataAccess.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"

#include <limits>

using namespace Qt::StringLiterals;

ReadQueries::ReadQueries(DataAccess& access)
    : m_access(access)
{
}

// A failure is reported in one of two ways: at once when the statement never opened, or through
// onFetchFailure when a later fetch breaks off. Either way the result is still returned, so the
// caller must check isOpen.
ResultSet ReadQueries::run(const Command& command)
{
    DbError error;
    ResultSet result = m_access.query(command, &error);
    // The result may be read after this object is gone; the DataAccess lives as long as the program.
    const auto report = [access = &m_access](const DbError& failure) {
        QString text = u"Fatal Error: Cannot continue\n"_s + QString::number(failure.number) + u": "_s
            + failure.description;
        // Whatever text missingNamesAfterFirstFailure gives for the failure is added on its own
        // line; an empty answer adds nothing.
        const QString missing = access->missingNamesAfterFirstFailure(failure);
        if (!missing.isEmpty())
            text += u'\n' + missing;
        access->messenger.critical(AppInfo::AppTitle, text);
        access->log.LogEntry(text);
    };
    if (!result.isOpen())
        report(error);
    else
        result.onFetchFailure(report); // a read that breaks off part-way fails like one that never began
    return result;
}

// "x.k1, x.k2, ..." for columns of one table.
QString ReadQueries::list(QChar alias, const QStringList& keys) const
{
    // Each key goes through col with the same alias, so the list keeps the order of keys.
    QStringList items;
    for (const QString& key : keys)
        items << m_access.col(alias, key);
    return items.join(u", "_s);
}

// The order date range (only when its start is a date; the end is bound as it is) and the
// customer's last-name pattern, the filters the License Key and order lists share.
void ReadQueries::appendOrderDateAndName(
    Command& command, const QDateTime& from, const QDateTime& to, const QString& lastNamePattern) const
{
    const DataAccess& x = m_access;
    // An empty start date drops the whole date filter, end included; with a start but an empty
    // end, a null QDate is handed on as the end.
    if (!IsEmptyDate(from)) {
        command.text += u" AND "_s;
        // Whole days: an order of the last day counts at any time of day.
        m_access.appendDayRange(
            command, x.col(u'e', u"order-date"_s), from.date(), IsEmptyDate(to) ? QDate() : to.date());
    }
    // The pattern goes to appendLike, which adds the condition and its parameters to the command.
    if (!lastNamePattern.isEmpty()) {
        command.text += u" AND "_s;
        m_access.appendLike(command, x.col(u'f', u"last-name"_s), lastNamePattern);
    }
}

// " ORDER BY x.k1, y.k2" for a sort choice's columns.
QString ReadQueries::orderBy(std::initializer_list<std::pair<QChar, QString>> columns) const
{
    // Columns appear in the order given, so the first pair is the primary sort key and later ones
    // break ties.
    QStringList items;
    for (const auto& [alias, key] : columns)
        items << m_access.col(alias, key);
    return u" ORDER BY "_s + items.join(u", "_s);
}

// The select list, tables and joins of the License Key rows, without filters or order.
Command ReadQueries::licenseKeysStatement() const
{
    const DataAccess& x = m_access;
    // Eight tables are joined by equalities in the WHERE clause, all of them inner joins: a
    // license key is listed only when its order line, order, customer, order status, payment
    // status, license status and frame rows all exist. The order line (d) is matched on both order
    // and product, so one row per license key and its line.
    Command command(u"SELECT "_s
        + list(u'a',
            { u"primary-key"_s, u"disk-serial-number"_s, u"license-key"_s, u"date-dsn-obtained"_s,
                u"date-key-generated"_s, u"date-key-update"_s, u"start-date"_s, u"end-date"_s,
                u"license-Frame-foreign-key"_s, u"licenseStatus-foreign-key"_s })
        + u", "_s + x.col(u'e', u"order-date"_s) + u", "_s
        + list(u'd',
            { u"order-foreign-key"_s, u"product-foreign-key"_s, u"license-key-quantity"_s,
                u"license-key-generated"_s })
        + u", "_s + list(u'f', { u"primary-key"_s, u"email"_s, u"first-name"_s, u"last-name"_s }) + u", "_s
        + x.col(u'i', u"order-status"_s) + u", "_s + x.col(u'j', u"payment-status"_s) + u", "_s
        + x.col(u'g', u"license-status"_s) + u", "_s + x.col(u'c', u"license-frame-name"_s));
    command.text += u" FROM "_s + x.from(u'a') + u", "_s + x.from(u'd') + u", "_s + x.from(u'f') + u", "_s
        + x.from(u'e') + u", "_s + x.from(u'i') + u", "_s + x.from(u'j') + u", "_s + x.from(u'g') + u", "_s
        + x.from(u'c');
    // The statement ends inside a WHERE clause, so every filter after it, in licenseKeysFiltered,
    // GetLicenseKeyById and the find methods, is appended with " AND ".
    command.text += u" WHERE "_s + x.col(u'a', u"order-foreign-key"_s) + u"= "_s
        + x.col(u'd', u"order-foreign-key"_s) + u" AND "_s + x.col(u'e', u"customer-foreign-key"_s) + u"= "_s
        + x.col(u'f', u"primary-key"_s) + u" AND "_s + x.col(u'a', u"product-foreign-key"_s) + u"= "_s
        + x.col(u'd', u"product-foreign-key"_s) + u" AND "_s + x.col(u'e', u"primary-key"_s) + u"= "_s
        + x.col(u'a', u"order-foreign-key"_s) + u" AND "_s + x.col(u'e', u"order-status-foreign-key"_s)
        + u" = "_s + x.col(u'i', u"primary-key"_s) + u" AND "_s + x.col(u'e', u"payment-status-foreign-key"_s)
        + u" = "_s + x.col(u'j', u"primary-key"_s) + u" AND "_s + x.col(u'a', u"licenseStatus-foreign-key"_s)
        + u" = "_s + x.col(u'g', u"primary-key"_s) + u" AND "_s + x.col(u'a', u"license-Frame-foreign-key"_s)
        + u" = "_s + x.col(u'c', u"primary-key"_s);
    return command;
}

ReadQueries::Columns ReadQueries::licenseKeysFindColumns()
{
    // Text columns that appendFind searches for the find text in the License Key list.
    return { { u'a', u"license-key"_s }, { u'a', u"disk-serial-number"_s }, { u'f', u"email"_s },
        { u'f', u"first-name"_s }, { u'f', u"last-name"_s } };
}

ReadQueries::Columns ReadQueries::ordersFindColumns()
{
    return { { u'f', u"email"_s }, { u'f', u"first-name"_s }, { u'f', u"last-name"_s },
        { u'e', u"payment-comments"_s } };
}

ReadQueries::Columns ReadQueries::frameDetailsFindColumns()
{
    return { { u'c', u"license-frame-name"_s }, { u'c', u"application-name"_s },
        { u'c', u"component-name"_s } };
}

// The largest knownTextLimit among the columns; 0 when the list is empty or no limit is known for
// any of them.
int ReadQueries::longestOf(const Columns& columns) const
{
    int longest = 0;
    for (const auto& [alias, key] : columns)
        longest = qMax(longest, m_access.knownTextLimit(alias, key));
    return longest;
}

// An empty or all-blank find text changes nothing, and fewRows stays as it was. Otherwise each
// text column gets its own contains condition, and the conditions are joined with OR inside one
// pair of brackets. With whereFirst the group opens the WHERE clause; without it, it is appended
// with AND to a clause that already exists.
void ReadQueries::appendFind(Command& command, const QString& find, const Columns& texts,
    std::initializer_list<std::pair<QChar, QString>> ids, bool whereFirst) const
{
    const QString text = find.trimmed();
    if (text.isEmpty())
        return;
    QStringList alternatives;
    for (const auto& [alias, key] : texts) {
        Command condition;
        m_access.appendContains(condition, m_access.col(alias, key), text);
        alternatives << condition.text;
        // The parameters of each condition are added right after the ones before, so their order
        // matches the order of the alternatives in the text.
        command.params += condition.params;
    }
    bool number = false;
    const qlonglong id = text.toLongLong(&number);
    // Text that reads as a whole number also matches the id columns. The range check keeps the
    // qint32 cast from wrapping: "3000000000" parses as a number but adds no id alternative, while
    // "42" against the License Key list adds three, for the key, order and customer ids.
    if (number && id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max()) {
        for (const auto& [alias, key] : ids) {
            alternatives << m_access.col(alias, key) + u" = ?"_s;
            command << Param::Int(qint32(id));
        }
    }
    command.text += (whereFirst ? u" WHERE ("_s : u" AND ("_s) + alternatives.join(u" OR "_s) + u')';
    // Set only when a find condition was added.
    command.fewRows = true;
}

Command ReadQueries::licenseKeysFiltered(qint32 frameId, qint16 statusId, const QDateTime& from,
    const QDateTime& to, const QString& lastNamePattern) const
{
    const DataAccess& x = m_access;
    Command command = licenseKeysStatement();
    // -1 for frame or status means no filter on it; any other value is compared with the license
    // key's own foreign key.
    if (frameId != -1) {
        command.text += u" AND  "_s + x.col(u'a', u"license-Frame-foreign-key"_s) + u" = ?"_s;
        command << Param::Int(frameId);
    }
    if (statusId != -1) {
        command.text += u" AND "_s + x.col(u'a', u"licenseStatus-foreign-key"_s) + u" = ?"_s;
        command << Param::Int(statusId);
    }
    appendOrderDateAndName(command, from, to, lastNamePattern);
    return command;
}

QString ReadQueries::licenseKeysOrder(qint16 sortBy) const
{
    // Sort codes 1 to 9 pick the columns; 0 and any unknown code sort by the license key's primary
    // key.
    switch (sortBy) {
    case 1:
        return orderBy({ { u'd', u"order-foreign-key"_s } });
    case 2:
        return orderBy({ { u'e', u"order-date"_s } });
    case 3:
        return orderBy({ { u'f', u"last-name"_s }, { u'f', u"first-name"_s } });
    case 4:
        return orderBy({ { u'e', u"order-status-foreign-key"_s } });
    case 5:
        return orderBy({ { u'e', u"payment-status-foreign-key"_s } });
    case 6:
        return orderBy({ { u'f', u"primary-key"_s } });
    case 7:
        return orderBy({ { u'g', u"license-status"_s } });
    case 8:
        return orderBy({ { u'c', u"primary-key"_s } });
    case 9:
        return orderBy({ { u'c', u"license-frame-name"_s } });
    default:
        return orderBy({ { u'a', u"primary-key"_s } });
    }
}

Command ReadQueries::licenseKeysCommand(qint32 frameId, qint16 statusId, qint16 sortBy, const QDateTime& from,
    const QDateTime& to, const QString& lastNamePattern, const QString& find) const
{
    // Filters come first, then the find group appended with AND (the base statement already has a
    // WHERE), then ORDER BY, which must stay last.
    Command command = licenseKeysFiltered(frameId, statusId, from, to, lastNamePattern);
    appendFind(command, find, licenseKeysFindColumns(),
        { { u'a', u"primary-key"_s }, { u'd', u"order-foreign-key"_s }, { u'f', u"primary-key"_s } });
    command.text += licenseKeysOrder(sortBy);
    return command;
}

// Exact-value searches, one command per column rather than one OR-ed query. An empty find text
// gives an empty list; otherwise a command for disk serial number and one for license key, plus
// one for the primary key when the text is a number in the qint32 range, so two or three commands
// in that order.
QList<Command> ReadQueries::licenseKeysWholeValueCommands(qint32 frameId, qint16 statusId, qint16 sortBy,
    const QDateTime& from, const QDateTime& to, const QString& lastNamePattern, const QString& find) const
{
    const QString text = find.trimmed();
    QList<Command> commands;
    if (text.isEmpty())
        return commands;
    // As typed, and in capitals and small letters: what a customer reads out is seldom in the case
    // it was stored in, and a comparison of the column itself can use its index.
    QStringList forms { text };
    // Forms equal to ones already kept are skipped. For "ab12" the lower-case form equals the
    // text, so only "ab12" and "AB12" remain and the list is "IN (?, ?)".
    for (const QString& form : { text.toUpper(), text.toLower() })
        if (!forms.contains(form))
            forms << form;
    // One placeholder per form, bound below in the same order.
    const QString places = QStringList(forms.size(), u"?"_s).join(u", "_s);
    for (const QString& key : { u"disk-serial-number"_s, u"license-key"_s }) {
        // Each command repeats the full filters and sort order, so any of them gives a list like
        // licenseKeysCommand would.
        Command command = licenseKeysFiltered(frameId, statusId, from, to, lastNamePattern);
        command.text += u" AND "_s + m_access.col(u'a', key) + u" IN ("_s + places + u')';
        for (const QString& form : forms)
            command << Param::Text(form);
        command.text += licenseKeysOrder(sortBy);
        commands << command;
    }
    bool number = false;
    const qlonglong id = text.toLongLong(&number);
    if (number && id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max()) {
        Command command = licenseKeysFiltered(frameId, statusId, from, to, lastNamePattern);
        command.text += u" AND "_s + m_access.col(u'a', u"primary-key"_s) + u" = ?"_s;
        command << Param::Int(qint32(id));
        command.text += licenseKeysOrder(sortBy);
        commands << command;
    }
    return commands;
}

ResultSet ReadQueries::GetLicenseKeys(qint32 frameId, qint16 statusId, qint16 sortBy, const QDateTime& from,
    const QDateTime& to, const QString& lastNamePattern)
{
    // No find text is passed here, so the list has only the filters and the sort order.
    return run(licenseKeysCommand(frameId, statusId, sortBy, from, to, lastNamePattern));
}

ResultSet ReadQueries::GetLicenseKeyById(qint32 licenseKeyId)
{
    Command command = licenseKeysStatement();
    // The base statement's WHERE is extended with the key; no ORDER BY is added.
    command.text += u" AND "_s + m_access.col(u'a', u"primary-key"_s) + u" = ?"_s;
    command << Param::Int(licenseKeyId);
    return run(command);
}

ResultSet ReadQueries::GetLicenseStatuses(qint16 statusId, const QString& statusText)
{
    const DataAccess& x = m_access;
    Command command(
        u"SELECT "_s + list(u'g', { u"primary-key"_s, u"license-status"_s }) + u" FROM "_s + x.from(u'g'));
    // Id and text together must both match. Either one alone filters on it alone. Only the
    // unfiltered list gets ORDER BY.
    if (statusId != -1 && !statusText.isEmpty()) {
        command.text += u" WHERE "_s + x.col(u'g', u"primary-key"_s) + u" =? AND "_s
            + x.col(u'g', u"license-status"_s) + u" =?"_s;
        command << Param::Int(statusId) << Param::Text(statusText);
    } else if (statusId != -1) {
        command.text += u" WHERE "_s + x.col(u'g', u"primary-key"_s) + u" =?"_s;
        command << Param::Int(statusId);
    } else if (!statusText.isEmpty()) {
        command.text += u" WHERE "_s + x.col(u'g', u"license-status"_s) + u" =?"_s;
        command << Param::Text(statusText);
    } else {
        command.text += u" ORDER BY "_s + x.col(u'g', u"primary-key"_s);
    }
    return run(command);
}

ResultSet ReadQueries::GetOrderStatuses()
{
    const DataAccess& x = m_access;
    // Every order status, ordered by its primary key.
    return run(Command(u"SELECT "_s + list(u'i', { u"primary-key"_s, u"order-status"_s }) + u" FROM "_s
        + x.from(u'i') + u" ORDER BY "_s + x.col(u'i', u"primary-key"_s)));
}

ResultSet ReadQueries::GetPaymentStatuses()
{
    const DataAccess& x = m_access;
    // Every payment status, ordered by its primary key.
    return run(Command(u"SELECT "_s + list(u'j', { u"primary-key"_s, u"payment-status"_s }) + u" FROM "_s
        + x.from(u'j') + u" ORDER BY "_s + x.col(u'j', u"primary-key"_s)));
}

ResultSet ReadQueries::GetLicenseFrames(qint32 frameId)
{
    const DataAccess& x = m_access;
    Command command(u"SELECT "_s
        + list(u'c',
            { u"primary-key"_s, u"license-frame-name"_s, u"application-name"_s, u"app-shortname"_s,
                u"component-name"_s, u"component-shortname"_s, u"version"_s, u"password-foreign-key"_s,
                u"license-parameters-foreign-key"_s, u"description"_s })
        + u" FROM "_s + x.from(u'c'));
    // -1 lists every frame by primary key; any other id selects that one frame, with no ORDER BY.
    if (frameId == -1) {
        command.text += u" ORDER BY "_s + x.col(u'c', u"primary-key"_s);
    } else {
        command.text += u" WHERE "_s + x.col(u'c', u"primary-key"_s) + u" =?"_s;
        command << Param::Int(frameId);
    }
    return run(command);
}

Command ReadQueries::frameDetailsCommand(qint32 frameId, qint16 sortBy, const QString& framePattern,
    const QString& applicationPattern, const QString& componentPattern, const QString& find) const
{
    const DataAccess& x = m_access;
    // Both frame (c) and Parameter Set (b) have a description column, so the two get the aliases
    // c_Description and b_Description.
    Command command(u"SELECT "_s
        + list(u'c',
            { u"primary-key"_s, u"license-frame-name"_s, u"application-name"_s, u"app-shortname"_s,
                u"component-name"_s, u"component-shortname"_s, u"version"_s })
        + u", "_s + x.col(u'c', u"description"_s) + u" AS c_Description, "_s
        + list(u'h', { u"primary-key"_s, u"password"_s, u"password-hint"_s }) + u", "_s
        + list(u'b',
            { u"primary-key"_s, u"parameter-set-name"_s, u"use-start-date"_s, u"use-end-date"_s, u"param1"_s,
                u"param2"_s, u"param3"_s, u"param4"_s, u"param5"_s, u"param6"_s, u"param7"_s, u"param8"_s,
                u"param9"_s, u"param10"_s })
        + u", "_s + x.col(u'b', u"description"_s) + u" AS b_Description"_s);
    // Outer joins: a frame whose password or Parameter Set record is missing is still listed, with
    // those cells empty, so that it can be repaired or deleted.
    command.text += u" FROM "_s + x.from(u'c') + u" LEFT JOIN "_s + x.from(u'h') + u" ON "_s
        + x.col(u'c', u"password-foreign-key"_s) + u" = "_s + x.col(u'h', u"primary-key"_s) + u" LEFT JOIN "_s
        + x.from(u'b') + u" ON "_s + x.col(u'c', u"license-parameters-foreign-key"_s) + u" = "_s
        + x.col(u'b', u"primary-key"_s);
    // Indexes, in select-list order, of the two Parameter Set date columns, named in textColumns.
    command.textColumns = { FrameDetailColumn::UseStartDate, FrameDetailColumn::UseEndDate };
    // Conditions are gathered first, so WHERE is written only when there is at least one;
    // appendFind is told through whereFirst whether it must open the clause itself.
    QStringList conditions;
    // An empty pattern adds no condition. Each like condition's parameters are added as it is, and
    // the frame id after them, in the same order as the conditions are joined.
    const auto like = [&](const QString& key, const QString& pattern) {
        if (pattern.isEmpty())
            return;
        Command condition;
        m_access.appendLike(condition, x.col(u'c', key), pattern);
        conditions << condition.text;
        command.params += condition.params;
    };
    like(u"license-frame-name"_s, framePattern);
    like(u"application-name"_s, applicationPattern);
    like(u"component-name"_s, componentPattern);
    if (frameId != -1) {
        conditions << x.col(u'c', u"primary-key"_s) + u" = ?"_s;
        command << Param::Int(frameId);
    }
    if (!conditions.isEmpty())
        command.text += u" WHERE "_s + conditions.join(u" AND "_s);
    appendFind(
        command, find, frameDetailsFindColumns(), { { u'c', u"primary-key"_s } }, conditions.isEmpty());
    // Sort codes 1 to 6 pick a column; 0 and any unknown code sort by the frame's primary key.
    switch (sortBy) {
    case 1:
        command.text += orderBy({ { u'c', u"license-frame-name"_s } });
        break;
    case 2:
        command.text += orderBy({ { u'c', u"application-name"_s } });
        break;
    case 3:
        command.text += orderBy({ { u'c', u"component-name"_s } });
        break;
    case 4:
        command.text += orderBy({ { u'b', u"primary-key"_s } });
        break;
    case 5:
        command.text += orderBy({ { u'b', u"parameter-set-name"_s } });
        break;
    case 6:
        command.text += orderBy({ { u'h', u"primary-key"_s } });
        break;
    default:
        command.text += orderBy({ { u'c', u"primary-key"_s } });
        break;
    }
    return command;
}

ResultSet ReadQueries::GetLicenseFrameDetails(qint32 frameId, qint16 sortBy, const QString& framePattern,
    const QString& applicationPattern, const QString& componentPattern)
{
    return run(frameDetailsCommand(frameId, sortBy, framePattern, applicationPattern, componentPattern));
}

Command ReadQueries::ordersCommand(qint16 orderStatusId, qint16 sortBy, const QDateTime& from,
    const QDateTime& to, const QString& lastNamePattern, qint16 softwareOnly, const QString& find,
    qint16 paymentStatusId) const
{
    const DataAccess& x = m_access;
    // Orders joined with customer, order status and payment status in the WHERE clause, so an
    // order is listed only when all three rows exist.
    Command command(u"SELECT "_s
        + list(u'e', { u"primary-key"_s, u"customer-foreign-key"_s, u"order-date"_s }) + u", "_s
        + x.col(u'i', u"order-status"_s) + u", "_s + x.col(u'j', u"payment-status"_s) + u", "_s
        + x.col(u'e', u"payment-comments"_s) + u", "_s
        + list(u'f', { u"first-name"_s, u"last-name"_s, u"email"_s }) + u", "_s
        + list(u'e',
            { u"sub-total"_s, u"tax"_s, u"shipping"_s, u"handling"_s, u"grand-total"_s,
                u"software-flag"_s }));
    command.text += u" FROM "_s + x.from(u'e') + u", "_s + x.from(u'f') + u", "_s + x.from(u'i') + u", "_s
        + x.from(u'j');
    command.text += u" WHERE "_s + x.col(u'e', u"customer-foreign-key"_s) + u" = "_s
        + x.col(u'f', u"primary-key"_s) + u" AND "_s + x.col(u'e', u"order-status-foreign-key"_s) + u" = "_s
        + x.col(u'i', u"primary-key"_s) + u" AND "_s + x.col(u'e', u"payment-status-foreign-key"_s) + u" = "_s
        + x.col(u'j', u"primary-key"_s);
    // Only the value 1 restricts the list to software orders; any other value lists all of them.
    // The 1 is written into the text, not bound.
    if (softwareOnly == 1)
        command.text += u" AND "_s + x.col(u'e', u"software-flag"_s) + u"=1"_s;
    // -1 means no filter on order status or on payment status.
    if (orderStatusId != -1) {
        command.text += u" AND "_s + x.col(u'e', u"order-status-foreign-key"_s) + u" = ?"_s;
        command << Param::Int(orderStatusId);
    }
    if (paymentStatusId != -1) {
        command.text += u" AND "_s + x.col(u'e', u"payment-status-foreign-key"_s) + u" = ?"_s;
        command << Param::Int(paymentStatusId);
    }
    appendOrderDateAndName(command, from, to, lastNamePattern);
    // The find group is appended after the other filters and searches customer names, email and
    // payment comments, plus order and customer ids for a number.
    appendFind(
        command, find, ordersFindColumns(), { { u'e', u"primary-key"_s }, { u'f', u"primary-key"_s } });
    // Sort codes 1 to 4 pick the columns; 0 and any unknown code sort by the order's primary key.
    switch (sortBy) {
    case 1:
        command.text += orderBy({ { u'e', u"order-date"_s } });
        break;
    case 2:
        command.text += orderBy({ { u'f', u"last-name"_s }, { u'f', u"first-name"_s } });
        break;
    case 3:
        command.text += orderBy({ { u'e', u"order-status-foreign-key"_s } });
        break;
    case 4:
        command.text += orderBy({ { u'e', u"payment-status-foreign-key"_s } });
        break;
    default:
        command.text += orderBy({ { u'e', u"primary-key"_s } });
        break;
    }
    return command;
}

ResultSet ReadQueries::GetOrders(qint16 orderStatusId, qint16 sortBy, const QDateTime& from,
    const QDateTime& to, const QString& lastNamePattern, qint16 softwareOnly)
{
    return run(ordersCommand(orderStatusId, sortBy, from, to, lastNamePattern, softwareOnly));
}

ResultSet ReadQueries::GetOrderLineItems(const QString& orderId)
{
    const DataAccess& x = m_access;
    // Line items (d) of one order joined with their products (k), so a line whose product row is
    // missing is not listed.
    Command command(u"SELECT "_s + x.col(u'd', u"product-foreign-key"_s) + u", "_s
        + x.col(u'k', u"product-name"_s) + u", "_s
        + list(u'd',
            { u"unit-price"_s, u"quantity"_s, u"sub-total"_s, u"grand-total"_s, u"tax"_s, u"shipping"_s,
                u"handling"_s, u"software-flag"_s, u"license-key-quantity"_s, u"license-key-generated"_s })
        + u" FROM "_s + x.from(u'd') + u", "_s + x.from(u'k') + u" WHERE "_s
        + x.col(u'd', u"product-foreign-key"_s) + u" = "_s + x.col(u'k', u"primary-key"_s) + u" AND "_s
        + x.col(u'd', u"order-foreign-key"_s) + u" = ?"_s);
    // The order id is bound as text.
    command << Param::Text(orderId);
    return run(command);
}

ResultSet ReadQueries::GetParameterSets(qint32 parameterSetId)
{
    const DataAccess& x = m_access;
    // -1 gives only the id and name of every Parameter Set, in key order; any other id gives that
    // set's whole row.
    if (parameterSetId == -1)
        return run(Command(u"SELECT "_s + list(u'b', { u"primary-key"_s, u"parameter-set-name"_s })
            + u" FROM "_s + x.from(u'b') + u" ORDER BY "_s + x.col(u'b', u"primary-key"_s)));
    Command command(u"SELECT "_s
        + list(u'b',
            { u"primary-key"_s, u"parameter-set-name"_s, u"use-start-date"_s, u"use-end-date"_s, u"param1"_s,
                u"param2"_s, u"param3"_s, u"param4"_s, u"param5"_s, u"param6"_s, u"param7"_s, u"param8"_s,
                u"param9"_s, u"param10"_s, u"description"_s })
        + u" FROM "_s + x.from(u'b') + u" WHERE "_s + x.col(u'b', u"primary-key"_s) + u" =?"_s);
    command << Param::Int(parameterSetId);
    // Indexes of the two date columns among the selected ones, named in textColumns.
    command.textColumns = { ParameterSetColumn::UseStartDate, ParameterSetColumn::UseEndDate };
    return run(command);
}

ResultSet ReadQueries::GetLicensePasswords(qint32 passwordId)
{
    const DataAccess& x = m_access;
    Command command(u"SELECT "_s + list(u'h', { u"primary-key"_s, u"password"_s, u"password-hint"_s })
        + u" FROM "_s + x.from(u'h'));
    // -1 lists every password by primary key; any other id selects that one.
    if (passwordId == -1) {
        command.text += u" ORDER BY "_s + x.col(u'h', u"primary-key"_s);
    } else {
        command.text += u" WHERE "_s + x.col(u'h', u"primary-key"_s) + u" =?"_s;
        command << Param::Int(passwordId);
    }
    return run(command);
}

ResultSet ReadQueries::GetProductsForAssociation(qint32 frameId, qint16 listingMode, qint16 softwareOnly,
    qint16 searchBy, const QString& productId, qint16 nameMatch, const QString& productName,
    qint16 descriptionMatch, const QString& description)
{
    const DataAccess& x = m_access;
    // DISTINCT removes repeated product rows. With listingMode 0 the frame name is also selected
    // and frames (c) are added to FROM; any other mode selects from products alone.
    Command command(u"SELECT distinct "_s
        + list(u'k', { u"primary-key"_s, u"product-name"_s, u"description"_s, u"software-flag"_s }));
    command.textColumns = { ProductColumn::SoftwareFlag };
    if (listingMode == 0)
        command.text += u", "_s + x.col(u'c', u"license-frame-name"_s) + u" FROM "_s + x.from(u'k') + u", "_s
            + x.from(u'c');
    else
        command.text += u" FROM "_s + x.from(u'k');
    if (frameId == -1) {
        // Without a frame no condition applies; in mode 0 every product pairs with every frame.
        command.text += u" ORDER BY "_s + x.col(u'k', u"primary-key"_s);
        return run(command);
    }
    // From here on a WHERE clause always exists, so softwareOnly and the search condition are
    // appended with AND.
    const QString frameKey = x.col(u'k', u"license-frame-foreign-key"_s);
    // Mode 0 lists the products that belong to a frame other than frameId, joined with that frame
    // for its name. The other mode lists products whose frame key is NULL or names no frame;
    // frameId is not bound there.
    if (listingMode == 0) {
        command.text += u" WHERE (NOT ("_s + frameKey + u"=?) AND "_s + x.col(u'c', u"primary-key"_s)
            + u" = "_s + frameKey + u")"_s;
        command << Param::Int(frameId);
    } else {
        command.text += u" WHERE ("_s + frameKey + u" NOT IN (SELECT "_s + x.col(u'c', u"primary-key"_s)
            + u" FROM "_s + x.from(u'c') + u") Or "_s + frameKey + u" IS NULL)"_s;
    }
    if (softwareOnly == 1)
        command.text += u" AND "_s + x.col(u'k', u"software-flag"_s) + u"=1"_s;
    // A nonzero flag makes the value a like pattern through appendLike; zero compares for
    // equality, with the value bound as text.
    const auto match = [&](const QString& key, qint16 flag, const QString& value) {
        command.text += u" AND "_s;
        if (flag != 0) {
            m_access.appendLike(command, x.col(u'k', key), value);
            return;
        }
        command.text += x.col(u'k', key) + u" = ?"_s;
        command << Param::Text(value);
    };
    // The product id is always matched exactly. A searchBy value that is none of the three cases
    // adds no search condition.
    switch (searchBy) {
    case ByProductId:
        match(u"primary-key"_s, 0, productId);
        break;
    case ByProductName:
        match(u"product-name"_s, nameMatch, productName);
        break;
    case ByDescription:
        match(u"description"_s, descriptionMatch, description);
        break;
    default:
        break;
    }
    return run(command);
}

ResultSet ReadQueries::GetFrameProducts(qint32 frameId)
{
    const DataAccess& x = m_access;
    // Products of one frame, joined with the frame for its name; the frame id is bound once and
    // the join ties the product's frame key to it.
    Command command(u"SELECT distinct "_s
        + list(u'k', { u"primary-key"_s, u"product-name"_s, u"description"_s }) + u", "_s
        + x.col(u'c', u"license-frame-name"_s) + u", "_s + x.col(u'k', u"software-flag"_s) + u" FROM "_s
        + x.from(u'k') + u", "_s + x.from(u'c') + u" WHERE "_s + x.col(u'c', u"primary-key"_s) + u" =? AND "_s
        + x.col(u'c', u"primary-key"_s) + u" = "_s + x.col(u'k', u"license-frame-foreign-key"_s));
    command << Param::Int(frameId);
    // The software flag's index in the select list, named in textColumns.
    command.textColumns = { FrameProductColumn::SoftwareFlag };
    return run(command);
}

ResultSet ReadQueries::GetUsers()
{
    const DataAccess& x = m_access;
    // Every user, ordered by user name.
    return run(Command(u"SELECT "_s
        + list(u'l', { u"primary-key"_s, u"username"_s, u"first-name"_s, u"last-name"_s }) + u" FROM "_s
        + x.from(u'l') + u" order by "_s + x.col(u'l', u"username"_s)));
}

ResultSet ReadQueries::GetUserById(qint32 key)
{
    const DataAccess& x = m_access;
    // One user by primary key, with the same columns as GetUsers.
    Command command(u"SELECT "_s
        + list(u'l', { u"primary-key"_s, u"username"_s, u"first-name"_s, u"last-name"_s }) + u" FROM "_s
        + x.from(u'l') + u" WHERE "_s + x.col(u'l', u"primary-key"_s) + u"=?"_s);
    command << Param::Int(key);
    return run(command);
}

ResultSet ReadQueries::GetUserByName(const QString& userName)
{
    const DataAccess& x = m_access;
    // Unlike the other user queries, this selects the password column, and the name is bound
    // through Param::OptionalText.
    Command command(u"SELECT "_s + list(u'l', { u"primary-key"_s, u"username"_s, u"password"_s })
        + u" FROM "_s + x.from(u'l') + u" WHERE "_s + x.col(u'l', u"username"_s) + u"=?"_s);
    command << Param::OptionalText(userName);
    return run(command);
}
