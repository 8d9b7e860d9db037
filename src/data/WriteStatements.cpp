/*
 * Builds and runs the insert and update statements through a DataAccess, with one public method
 * per kind of record or status. A save trims its texts and checks their lengths with textsFit. It
 * then refuses a duplicate name through claimName or isDuplicate, takes a new identifier from
 * nextId for a new record, and builds the statement with saveCommand. write runs it and turns an
 * update of no rows into a failure. The status updates build a fixed UPDATE and run it through
 * changedRows or execute without gathering a DbError. Database failures go through failed, which
 * reports them and yields Result::Failed, so a method can simply return it.
 */
#include "WriteStatements.h"

#include "DataAccess.h"
#include "config/Cool.h"
#include "core/AppInfo.h"
#include "core/Messenger.h"

using namespace Qt::StringLiterals;

WriteStatements::WriteStatements(DataAccess& access)
    : m_access(access)
{
}

// Hands the failure to DataAccess for reporting under firstLine and returns Failed, so each save
// can end with return failed(...); claimName ignores the value and returns false instead.
int WriteStatements::failed(const QString& firstLine, const DbError& error)
{
    m_access.reportFailure(firstLine, error);
    return Result::Failed;
}

bool WriteStatements::write(const Command& command, SaveMode mode, DbError& error)
{
    // Only ExistingRecord looks at the count: an insert that ran counts as saved.
    qint64 changed = 0;
    if (!m_access.execute(command, &error, &changed))
        return false;
    // An update that finds no record did not save anything: the record was deleted meanwhile.
    if (mode == SaveMode::ExistingRecord && changed == 0) {
        error = DbError { 0, u"The record no longer exists: another user may have deleted it."_s };
        return false;
    }
    return true;
}

std::optional<bool> WriteStatements::isDuplicate(
    const Command& check, SaveMode mode, qint32 ownId, DbError& error)
{
    ResultSet rows = m_access.query(check, &error);
    if (!rows.isOpen())
        return std::nullopt;
    // Rows are scanned until one belongs to another record. For an existing record with id 7, a
    // row 7 alone gives false, while rows 7 and 9 give true; a new record is refused on any row.
    while (rows.next()) {
        if (mode == SaveMode::NewRecord || rows.value(0).toLongLong() != ownId)
            return true;
    }
    // Reading may also stop on an error rather than at the end of the rows, so the result set's
    // own error is checked before answering false.
    if (!rows.error().description.isEmpty()) {
        error = rows.error();
        return std::nullopt;
    }
    return false;
}

bool WriteStatements::claimName(QChar alias, const QString& nameKey, const QString& name, SaveMode mode,
    qint32& id, const QString& what, const QString& firstLine)
{
    const DataAccess& x = m_access;
    DbError error;
    // The check selects only the primary key of rows bearing the same name, which is all
    // isDuplicate compares.
    Command check(u"SELECT "_s + x.bare(alias, u"primary-key"_s) + u" FROM "_s + x.table(alias) + u" WHERE "_s
        + x.bare(alias, nameKey) + u" =?"_s);
    check << Param::Text(name);
    const std::optional<bool> duplicate = isDuplicate(check, mode, id, error);
    // A failed check is reported here, but the caller only sees false, the same as after a
    // refusal, so callers just return Failed.
    if (!duplicate) {
        failed(firstLine, error);
        return false;
    }
    if (*duplicate) {
        m_access.messenger.critical(AppInfo::AppTitle,
            (mode == SaveMode::NewRecord ? u"A "_s : u"Another "_s) + what
                + u" with the name you entered already exists.\nPlease enter a different "_s + what
                + u" Name to save."_s);
        return false;
    }
    // An existing record keeps the id passed in. Only a new one gets the next id, written back
    // through the reference so the statement and the caller's record both use it.
    if (mode == SaveMode::NewRecord) {
        const std::optional<qint32> next = m_access.nextId(alias, &error);
        if (!next) {
            failed(firstLine, error);
            return false;
        }
        id = *next;
    }
    return true;
}

// "INSERT INTO t(c1, ...) VALUES (?, ...)" for a new record, "UPDATE t SET c1=?, ... WHERE pk=?"
// for an existing one, without the columns the user did not change; the columns start with the
// primary key, by schema key, each with its value.
Command WriteStatements::saveCommand(QChar alias, const QList<std::pair<QString, Param>>& columns,
    SaveMode mode, const UnchangedColumns& unchanged) const
{
    const DataAccess& x = m_access;
    QStringList names;
    Command command;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto& [key, value] = columns.at(i);
        // i > 0 keeps the primary key even when it is named unchanged, so an update's SET list is
        // never empty and the WHERE clause can reuse the first column. Example: pk, name and
        // description with description unchanged give UPDATE t SET pk=?, name=? WHERE pk=?, with
        // the parameters id, name, id.
        if (mode == SaveMode::ExistingRecord && i > 0 && unchanged.contains(key))
            continue;
        names << x.bare(alias, key);
        // Parameters are appended in column order, matching the question marks built below.
        command << value;
    }
    if (mode == SaveMode::NewRecord) {
        // One question mark per kept column, so an insert of pk, name and description reads VALUES
        // (?, ?, ?).
        const QStringList marks(names.size(), u"?"_s);
        command.text = u"INSERT INTO "_s + x.table(alias) + u"("_s + names.join(u", "_s) + u") VALUES ("_s
            + marks.join(u", "_s) + u")"_s;
        return command;
    }
    command.text = u"UPDATE "_s + x.table(alias) + u" SET "_s + names.join(u"=?, "_s) + u"=? WHERE "_s
        + x.bare(alias, columns.constFirst().first) + u"=?"_s;
    // The primary key's value is bound once more for the WHERE clause, after all the SET values.
    command << columns.constFirst().second;
    return command;
}

// ---- status updates: silent, the calling dialog reports ----

// Runs an update of one record; a record that is no longer there is a failure, not a success.
bool WriteStatements::changedRows(const Command& command)
{
    qint64 changed = 0;
    // No DbError is collected: the calling dialog gives the message, so only whether it ran and
    // the row count decide.
    return m_access.execute(command, nullptr, &changed) && changed > 0;
}

int WriteStatements::UpdateOrderStatus(qint16 statusId, const QString& orderId)
{
    const DataAccess& x = m_access;
    // The status is a qint16 written into the text as a number, while the order id stays a bound
    // parameter.
    const QString status = QString::number(statusId);
    Command order(u"UPDATE "_s + x.table(u'e') + u" SET "_s + x.bare(u'e', u"order-status-foreign-key"_s)
        + u" = "_s + status + u" WHERE "_s + x.bare(u'e', u"primary-key"_s) + u" = ?"_s);
    order << Param::Text(orderId);
    // The order and its line items change together or not at all.
    DataAccess::Transaction transaction(m_access);
    // An order deleted meanwhile changes nothing, which is no success.
    qint64 changed = 0;
    if (!m_access.execute(order, nullptr, &changed) || changed == 0)
        return Result::Failed;
    // Every line item of the order gets the same status.
    Command items(u"UPDATE "_s + x.table(u'd') + u" SET "_s + x.bare(u'd', u"order-status-foreign-key"_s)
        + u" = "_s + status + u" WHERE "_s + x.bare(u'd', u"order-foreign-key"_s) + u" = ?"_s);
    items << Param::Text(orderId);
    // Line items are not counted, so an order with none still succeeds. Any return before commit()
    // leaves the transaction uncommitted.
    return m_access.execute(items) && transaction.commit() ? Result::Succeeded : Result::Failed;
}

int WriteStatements::UpdatePaymentStatus(qint16 statusId, const QString& orderId)
{
    const DataAccess& x = m_access;
    // Unlike UpdateOrderStatus, only the order row is touched, so no transaction is opened.
    Command command(u"UPDATE "_s + x.table(u'e') + u" SET "_s + x.bare(u'e', u"payment-status-foreign-key"_s)
        + u" = "_s + QString::number(statusId) + u" WHERE "_s + x.bare(u'e', u"primary-key"_s) + u" = ?"_s);
    command << Param::Text(orderId);
    return changedRows(command) ? Result::Succeeded : Result::Failed;
}

int WriteStatements::UpdateLicenseStatus(qint16 statusId, qint32 licenseKeyId)
{
    const DataAccess& x = m_access;
    Command command(u"UPDATE "_s + x.table(u'a') + u" SET "_s + x.bare(u'a', u"licenseStatus-foreign-key"_s)
        + u" = "_s + QString::number(statusId) + u" WHERE "_s + x.bare(u'a', u"primary-key"_s) + u" = ?"_s);
    // The license key id is bound as an integer, where the order ids above are bound as text.
    command << Param::Int(licenseKeyId);
    return changedRows(command) ? Result::Succeeded : Result::Failed;
}

int WriteStatements::UpdateProductFrame(qint16 dissociate, qint32 frameId, const QString& productId)
{
    const DataAccess& x = m_access;
    const QString firstLine
        = u"There was a problem in updating the products associated with License Frame."_s;
    bool numeric = false;
    // The id is trimmed and must parse whole: " 12 " becomes 12, while "12a" is refused before any
    // statement runs and is reported like a database error.
    const qint32 product = productId.trimmed().toInt(&numeric);
    if (!numeric)
        return failed(firstLine,
            DbError { 13, u"Type mismatch: the product id \"%1\" is not a number."_s.arg(productId) });

    Command command(u"UPDATE "_s + x.table(u'k') + u" SET "_s + x.bare(u'k', u"license-frame-foreign-key"_s)
        + u"=? WHERE "_s + x.bare(u'k', u"primary-key"_s) + u" =?"_s);
    // A non-zero dissociate stores NULL in the product's frame column; otherwise the product
    // points at frameId.
    command << (dissociate != 0 ? Param::Null() : Param::Int(frameId)) << Param::Int(product);
    DbError error;
    if (!m_access.execute(command, &error))
        return failed(firstLine, error);
    return Result::Succeeded;
}

// ---- named records ----

int WriteStatements::SaveLicenseFrame(SaveMode mode, LicenseFrameRecord& frame, LicenseFrameSaved* saved)
{
    const QString firstLine = u"There was a problem in saving this License Frame."_s;
    // Trimming happens first and in place. The length check, the duplicate check and the stored
    // values therefore all see the same text, and the caller's record holds it afterwards.
    for (QString* text : { &frame.name, &frame.applicationName, &frame.applicationShortName,
             &frame.componentName, &frame.componentShortName, &frame.version, &frame.description,
             &frame.newPassword, &frame.newPasswordHint })
        *text = text->trimmed();

    // Each entry gives the schema alias and key, the label shown to the user and the value. The
    // password fields are checked here as well, because they may be saved below under alias h.
    if (!m_access.textsFit(
            { { u'c', u"license-frame-name"_s, u"License Frame Name"_s, frame.name },
                { u'c', u"application-name"_s, u"Application Name"_s, frame.applicationName },
                { u'c', u"app-shortname"_s, u"Application Short Name"_s, frame.applicationShortName },
                { u'c', u"component-name"_s, u"Component Name"_s, frame.componentName },
                { u'c', u"component-shortname"_s, u"Component Short Name"_s, frame.componentShortName },
                { u'c', u"version"_s, u"Version"_s, frame.version },
                { u'c', u"description"_s, u"Description"_s, frame.description },
                { u'h', u"password"_s, u"Password"_s, frame.newPassword },
                { u'h', u"password-hint"_s, u"Password Hint"_s, frame.newPasswordHint } },
            u"This could not be saved: some texts are longer than the database keeps."_s))
        return Result::Failed;

    bool passwordSaved = false;
    // A passwordId of -1 means a new password was typed in the frame editor. It is saved first, as
    // a new record with callerIsPasswordEditor 0, so that its new id can go into the frame's
    // password-foreign-key column.
    if (frame.passwordId == -1) {
        qint32 passwordId = 0;
        if (SaveLicensePassword(SaveMode::NewRecord, passwordId, frame.newPassword, frame.newPasswordHint, 0)
            != Result::Succeeded)
            return Result::Failed;
        frame.passwordId = passwordId;
        passwordSaved = true;
        if (saved)
            saved->newPasswordSaved = true;
    }

    // For a new frame, claimName also writes the new id into frame.id before the statement is
    // built from it.
    if (!claimName(u'c', u"license-frame-name"_s, frame.name, mode, frame.id, u"License Frame"_s, firstLine))
        return Result::Failed;
    DbError error;
    // The columns start with the primary key, as saveCommand requires.
    const Command command = saveCommand(u'c',
        { { u"primary-key"_s, Param::Int(frame.id) }, { u"license-frame-name"_s, Param::Text(frame.name) },
            { u"application-name"_s, Param::OptionalText(frame.applicationName) },
            { u"app-shortname"_s, Param::OptionalText(frame.applicationShortName) },
            { u"component-name"_s, Param::OptionalText(frame.componentName) },
            { u"component-shortname"_s, Param::OptionalText(frame.componentShortName) },
            { u"version"_s, Param::OptionalText(frame.version) },
            { u"description"_s, Param::OptionalText(frame.description) },
            { u"license-parameters-foreign-key"_s, Param::Int(frame.parameterSetId) },
            { u"password-foreign-key"_s, Param::Int(frame.passwordId) } },
        mode, passwordSaved ? [&] {
            UnchangedColumns left = frame.unchanged;
            left.removeAll(u"password-foreign-key"_s); // the new password is the frame's now
            return left;
        }() : frame.unchanged);
    if (!write(command, mode, error))
        return failed(firstLine, error);

    // saved, when given, receives the ids the frame was stored with.
    if (saved) {
        saved->parameterSetId = frame.parameterSetId;
        saved->passwordId = frame.passwordId;
    }
    QString message;
    // The message names the password too when one was saved in this call.
    if (mode == SaveMode::NewRecord)
        message = passwordSaved
            ? u"The new License Frame and the new License Password were saved successfully."_s
            : u"The new License Frame was saved successfully."_s;
    else
        message = passwordSaved
            ? u"The License Frame and the new License Password were modified and saved respectively successfully."_s
            : u"The License Frame was modified successfully."_s;
    m_access.informWhenSaved(message);
    return Result::Succeeded;
}

int WriteStatements::SaveParameterSet(SaveMode mode, ParameterSetRecord& set)
{
    const QString firstLine = u"There was a problem in saving this License Parameter."_s;
    // The name, the parameters and the description are trimmed in place before the checks, as in
    // SaveLicenseFrame.
    set.name = set.name.trimmed();
    for (QString& param : set.params)
        param = param.trimmed();
    set.description = set.description.trimmed();
    QList<DataAccess::TextField> texts { { u'b', u"parameter-set-name"_s, u"Parameter Set Name"_s, set.name },
        { u'b', u"description"_s, u"Description"_s, set.description } };
    // The ten parameter fields are param1 to param10 in the schema and Parameter 1 to Parameter 10
    // for the user.
    for (int i = 0; i < 10; ++i)
        texts.append({ u'b', u"param"_s + QString::number(i + 1), u"Parameter "_s + QString::number(i + 1),
            set.params[size_t(i)] });
    if (!m_access.textsFit(
            texts, u"This could not be saved: some texts are longer than the database keeps."_s))
        return Result::Failed;

    if (!claimName(u'b', u"parameter-set-name"_s, set.name, mode, set.id, u"License Parameter"_s, firstLine))
        return Result::Failed;
    DbError error;
    // Column order is the primary key first, then the name, the two use-date values, param1 to
    // param10 and the description; a new record inserts all of them.
    QList<std::pair<QString, Param>> columns { { u"primary-key"_s, Param::Int(set.id) },
        { u"parameter-set-name"_s, Param::Text(set.name) },
        { u"use-start-date"_s, Param::Int(set.useStartDate) },
        { u"use-end-date"_s, Param::Int(set.useEndDate) } };
    for (int i = 0; i < 10; ++i)
        columns.append({ u"param"_s + QString::number(i + 1), Param::OptionalText(set.params[size_t(i)]) });
    columns.append({ u"description"_s, Param::OptionalText(set.description) });
    const Command command = saveCommand(u'b', columns, mode, set.unchanged);
    if (!write(command, mode, error))
        return failed(firstLine, error);

    m_access.informWhenSaved(mode == SaveMode::ExistingRecord
            ? u"The License Parameter was modified successfully."_s
            : u"The new License Parameter was saved successfully."_s);
    return Result::Succeeded;
}

int WriteStatements::SaveLicensePassword(SaveMode mode, qint32& id, const QString& password,
    const QString& hint, qint16 callerIsPasswordEditor, qint32* newId, const UnchangedColumns& unchanged)
{
    const DataAccess& x = m_access;
    const QString firstLine = u"There was a problem in saving this License Password."_s;
    if (!m_access.textsFit({ { u'h', u"password"_s, u"Password"_s, password },
                               { u'h', u"password-hint"_s, u"Password Hint"_s, hint } },
            u"This could not be saved: some texts are longer than the database keeps."_s))
        return Result::Failed;
    DbError error;
    // The same query serves both checks, once on the password column and once on the hint column.
    // Through isDuplicate, an existing password's own row does not count.
    const auto check = [&](const QString& key, const QString& value) {
        Command command(u"SELECT "_s + x.bare(u'h', u"primary-key"_s) + u" FROM "_s + x.from(u'h')
            + u" WHERE "_s + x.col(u'h', key) + u" =?"_s);
        command << Param::Text(value);
        return isDuplicate(command, mode, id, error);
    };
    const std::optional<bool> passwordTaken = check(u"password"_s, password);
    if (!passwordTaken)
        return failed(firstLine, error);
    const std::optional<bool> hintTaken = check(u"password-hint"_s, hint);
    if (!hintTaken)
        return failed(firstLine, error);

    // Password and hint must each be unique on their own, so either taken value refuses the save.
    // One of three messages is chosen by which values are taken, with its advice chosen by whether
    // the password editor or the frame editor is calling.
    if (*passwordTaken || *hintTaken) {
        const bool editor = callerIsPasswordEditor != 0;
        QString text;
        if (*passwordTaken && *hintTaken)
            text = u"The new password and the password hint you entered already exists.\n"_s
                + (editor
                        ? u"Please enter a unique set."_s
                        : u"Please select this password set from the dropdown or enter a new unique set."_s);
        else if (*passwordTaken)
            text = u"The new password you entered already exists.\n"_s
                + (editor ? u"Please enter a unique password."_s
                          : u"Please select this password from the dropdown or enter a new one."_s);
        else
            text = u"The new password hint you entered already exists.\n"_s
                + (editor ? u"Please enter a unique password hint."_s
                          : u"Please enter a different pasword hint."_s);
        m_access.messenger.critical(AppInfo::AppTitle, text);
        return Result::Failed;
    }

    // An identifier is allocated only after both checks pass, so a refused password uses none.
    if (mode == SaveMode::NewRecord) {
        const std::optional<qint32> next = m_access.nextId(u'h', &error);
        if (!next)
            return failed(firstLine, error);
        id = *next;
    }
    // unchanged lets the password editor write only what it changed. The frame editor's call
    // passes none, so a new record inserts all three columns.
    const Command command = saveCommand(u'h',
        { { u"primary-key"_s, Param::Int(id) }, { u"password"_s, Param::Text(password) },
            { u"password-hint"_s, Param::Text(hint) } },
        mode, unchanged);
    if (!write(command, mode, error))
        return failed(firstLine, error);
    // newId mirrors id for callers that want the identifier through a pointer.
    if (newId)
        *newId = id;
    return Result::Succeeded;
}

int WriteStatements::SaveLicenseKey(const LicenseKeyUpdate& key)
{
    // Only these two texts are length-checked; the ids are bound as integers or text.
    if (!m_access.textsFit(
            { { u'a', u"license-key"_s, u"License Key"_s, key.licenseKey },
                { u'a', u"disk-serial-number"_s, u"Disk Serial Number"_s, key.diskSerialNumber } },
            u"This could not be saved: some texts are longer than the database keeps."_s))
        return Result::Failed;
    const DataAccess& x = m_access;
    // Setting the primary key to its own value opens the SET list, so each optional column below
    // can be appended with a leading comma. The key is bound here and again for the WHERE clause.
    Command command(u"UPDATE "_s + x.table(u'a') + u" SET "_s + x.bare(u'a', u"primary-key"_s) + u" =?"_s);
    command << Param::Int(key.id);
    // An emptied key is stored as no key at all.
    if (!key.keepLicenseKey) {
        command.text += u", "_s + x.bare(u'a', u"license-key"_s) + u"=? "_s;
        command << (key.licenseKey.isEmpty() ? Param::Null() : Param::Text(key.licenseKey));
    }
    // Each call appends one "column =?" together with its parameter, keeping the text and the
    // parameters in the same order.
    const auto set = [&](const QString& columnKey, const Param& param) {
        command.text += u", "_s + x.bare(u'a', columnKey) + u" =?"_s;
        command << param;
    };
    // A value of -1 or an empty text means the column is left as it is.
    if (key.frameId != -1)
        set(u"license-Frame-foreign-key"_s, Param::Int(key.frameId));
    if (!key.orderId.isEmpty())
        set(u"order-foreign-key"_s, Param::Text(key.orderId));
    if (!key.productId.isEmpty())
        set(u"product-foreign-key"_s, Param::Text(key.productId));
    if (!key.diskSerialNumber.isEmpty())
        set(u"disk-serial-number"_s, Param::Text(key.diskSerialNumber));
    const auto setDate
        = [&](const QString& columnKey, LicenseKeyUpdate::DateField field, const QDateTime& value) {
              // leaveDates is a set of DateField bits: a date whose bit is set is left out and any
              // other date is written.
              if (!(key.leaveDates & field))
                  set(columnKey, dateOrNull(value));
          };
    setDate(u"date-dsn-obtained"_s, LicenseKeyUpdate::DsnObtained, key.dsnObtained);
    setDate(u"start-date"_s, LicenseKeyUpdate::StartDate, key.startDate);
    setDate(u"end-date"_s, LicenseKeyUpdate::EndDate, key.endDate);
    setDate(u"date-key-generated"_s, LicenseKeyUpdate::KeyGenerated, key.keyGenerated);
    setDate(u"date-key-update"_s, LicenseKeyUpdate::KeyUpdated, key.keyUpdated);
    if (key.statusId != -1)
        set(u"licenseStatus-foreign-key"_s, Param::Int(key.statusId));
    command.text += u" WHERE "_s + x.bare(u'a', u"primary-key"_s) + u" =?"_s;
    command << Param::Int(key.id);

    DbError error;
    qint64 changed = 0;
    // A statement that ran but changed no row gets its own error text, so both cases end in the
    // same report naming the key's id.
    const bool ran = m_access.execute(command, &error, &changed);
    if (ran && changed == 0)
        error = DbError { 0, u"The License Key record no longer exists."_s };
    if (!ran || changed == 0)
        return failed(u"There was a problem in updating the License Key with License Key Id:"_s
                + QString::number(key.id),
            error);
    return Result::Succeeded;
}

int WriteStatements::SaveUser(SaveMode mode, qint32& id, const QString& userName, const QString& firstName,
    const QString& lastName, QString& password, const UnchangedColumns& unchanged)
{
    const DataAccess& x = m_access;
    const QString firstLine = u"There was a problem in saving this user."_s;
    if (!m_access.textsFit({ { u'l', u"username"_s, u"Username"_s, userName },
                               { u'l', u"first-name"_s, u"First Name"_s, firstName },
                               { u'l', u"last-name"_s, u"Last Name"_s, lastName } },
            u"This could not be saved: some texts are longer than the database keeps."_s))
        return Result::Failed;
    DbError error;
    // The check reads the stored password as well, to see whether the user being edited has one.
    Command check(u"SELECT "_s + x.bare(u'l', u"primary-key"_s) + u", "_s + x.bare(u'l', u"password"_s)
        + u" FROM "_s + x.from(u'l') + u" WHERE "_s + x.col(u'l', u"username"_s) + u" =?"_s);
    check << Param::OptionalText(userName);
    ResultSet rows = m_access.query(check, &error);
    if (!rows.isOpen())
        return failed(firstLine, error);
    bool duplicate = false;
    // A row of another user, or any row at all for a new user, is a duplicate. The user's own row
    // is checked for a stored password instead: a user without one cannot be saved with the
    // password field left empty.
    while (rows.next()) {
        if (mode == SaveMode::NewRecord || rows.value(0).toLongLong() != id) {
            duplicate = true;
            break;
        }
        if (rows.text(1).isEmpty() && password.isEmpty()) {
            m_access.messenger.critical(
                AppInfo::AppTitle, u"Please enter new password for the user to save."_s);
            return Result::Failed;
        }
    }
    // A read error ends the scan just as the end of the rows does, so it is checked before the
    // duplicate answer is trusted.
    if (!rows.error().description.isEmpty())
        return failed(firstLine, rows.error());
    if (duplicate) {
        m_access.messenger.critical(AppInfo::AppTitle,
            u"User could not be saved:\nThe username you entered already exists.\nPlease enter a unique username."_s);
        return Result::Failed;
    }

    if (mode == SaveMode::NewRecord) {
        const std::optional<qint32> next = m_access.nextId(u'l', &error);
        if (!next)
            return failed(firstLine, error);
        id = *next;
    }
    // A new user always writes the password column, even when empty. An update writes it only when
    // a new password was entered, so an empty field keeps the stored one.
    const bool writePassword = mode == SaveMode::NewRecord || !password.isEmpty();
    // The cipher keeps Latin-1 only: a password beyond it could never be typed back.
    if (writePassword && !Cool::unstorable(password).isEmpty()) {
        m_access.messenger.critical(AppInfo::AppTitle,
            u"User could not be saved:\nThe password holds characters that cannot be stored: "_s
                + Cool::unstorable(password).join(u", "_s) + u'.');
        return Result::Failed;
    }
    QList<std::pair<QString, Param>> columns { { u"primary-key"_s, Param::Int(id) },
        { u"username"_s, Param::Text(userName) }, { u"first-name"_s, Param::OptionalText(firstName) },
        { u"last-name"_s, Param::OptionalText(lastName) } };
    if (writePassword) {
        // The password is passed to EncipherDecimal as both arguments. The enciphered text
        // replaces the caller's plain one, which the reference parameter then gives back.
        password = Cool::EncipherDecimal(password, password);
        // When the password is not written, its column is absent from the list, so saveCommand
        // leaves it out whether or not unchanged names it.
        columns.append({ u"password"_s, Param::Text(password) });
    }
    const Command command = saveCommand(u'l', columns, mode, unchanged);
    if (!write(command, mode, error))
        return failed(firstLine, error);
    return Result::Succeeded;
}
