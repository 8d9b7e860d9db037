/*
 * Checks sign-in against the users table through ReadQueries and records a successful login in the
 * shared AppContext. CheckLogin and administratorState each read a user by name and use
 * ResultSet::failed() to tell a failed read from a missing user. When the administrator has no
 * password, administratorState reads the user list a second time to get the record's names.
 * recordLogin writes the saved name to preferences and to the context, sets the restricted flag
 * and refreshes the change history. checkPasswordRules applies the editor's password rules in a
 * fixed order.
 */
#include "SignIn.h"

#include "AppContext.h"
#include "ChangeHistory.h"
#include "config/Cool.h"
#include "core/AppInfo.h"
#include "data/DataAccess.h"
#include "data/ReadQueries.h"

using namespace Qt::StringLiterals;

SignIn::SignIn(AppContext& context)
    : m_context(context)
{
}

bool SignIn::isAdministrator(const QString& userName)
{
    return userName == AppInfo::AdministratorName;
}

bool SignIn::needsAdministratorCheck(const QString& savedUserName)
{
    // An empty saved name also runs the check, so a start with no remembered user still gets the
    // offer.
    return savedUserName.isEmpty() || isAdministrator(savedUserName);
}

bool SignIn::CheckLogin(const QString& userName, const QString& password, bool* readFailed)
{
    if (readFailed)
        *readFailed = false;
    ResultSet user = ReadQueries(*m_context.data).GetUserByName(userName);
    if (!user.next()) {
        if (readFailed)
            *readFailed = user.failed();
        return false;
    }
    const SchemaMap& schema = m_context.schema;
    const QString stored = user.text(schema.column(u'l', u"password"_s));
    const QString storedName = user.text(schema.column(u'l', u"username"_s));
    if (stored.isEmpty())
        return false;
    // The stored name is compared exactly, so a lookup that matched under another case still
    // fails: "admin" never signs in as a user stored as "Admin".
    return Cool::DecipherDecimal(stored, password) == password && storedName == userName;
}

SignIn::AdministratorState SignIn::administratorState()
{
    ResultSet user = ReadQueries(*m_context.data).GetUserByName(AppInfo::AdministratorName);
    if (!user.next()) {
        // A failed read says nothing about the record: offering to add it could make a second one.
        if (user.failed())
            return { AdministratorState::ReadFailed, 0, {}, {} };
        return { AdministratorState::Missing, 0, {}, {} };
    }
    const SchemaMap& schema = m_context.schema;
    // Any non-empty stored password counts as ready; it is not deciphered here.
    if (!user.text(schema.column(u'l', u"password"_s)).isEmpty())
        return { AdministratorState::Ready, 0, {}, {} };
    AdministratorState state { AdministratorState::WithoutPassword,
        qint32(user.value(schema.column(u'l', u"primary-key"_s)).toLongLong()), {}, {} };
    // Frees the first result, and whatever it keeps open, before the second read starts.
    user = ResultSet();
    // The update form keeps the names the record already has.
    ResultSet users = ReadQueries(*m_context.data).GetUsers();
    // The record is found by its key in the full list. On a match the names are returned at once,
    // so a later fetch failure does not matter.
    while (users.next()) {
        if (users.value(schema.column(u'l', u"primary-key"_s)).toLongLong() == state.key) {
            state.firstName = users.text(schema.column(u'l', u"first-name"_s));
            state.lastName = users.text(schema.column(u'l', u"last-name"_s));
            return state;
        }
    }
    // Reached only without a match. A failed read gives ReadFailed, while a complete list without
    // the key still gives WithoutPassword with empty names.
    if (users.failed())
        return { AdministratorState::ReadFailed, 0, {}, {} };
    return state;
}

void SignIn::recordLogin(const QString& userName, bool saveUserName)
{
    // When the name is not to be saved, the null QString is written, which forgets any name saved
    // before.
    m_context.preferences.SetValue(
        AppInfo::MainKey, AppInfo::SavedUsernameValue, saveUserName ? userName : QString());
    // What the login offers after a reload, as the start-up offered what was saved before.
    m_context.savedUserName = saveUserName ? userName : QString();
    if (isAdministrator(userName))
        m_context.restricted = false;
    else
        RestrictSession();
    m_context.currentUserName = userName;
    // The history may be absent; when present, it learns the new user before it refreshes.
    if (m_context.history) {
        m_context.history->setDesktopUser(userName);
        m_context.history->refresh();
    }
}

void SignIn::RestrictSession()
{
    m_context.restricted = true;
}

QString checkPasswordRules(bool addingUser, const QString& password, const QString& verification)
{
    // An empty password is refused only when adding a user; for an update it passes every rule and
    // the function returns an empty text.
    if (password.isEmpty())
        return addingUser ? u"Enter new password for the user to save."_s : QString();
    // A password is stored enciphered with itself, and the cipher keeps Latin-1 only: another
    // character would be stored as "?" and the user could never sign in with what was typed.
    const QStringList unstorable = Cool::unstorable(password);
    if (!unstorable.isEmpty())
        return u"The password holds characters that cannot be stored: "_s + unstorable.join(u", "_s)
            + u". Please use letters, digits and signs of Western European languages only."_s;
    // Lengths count UTF-16 units: "abc" fails here with the first message, and a 17-character
    // password fails at the next check.
    if (password.size() < 8)
        return u"Password should be at least 8 characters."_s;
    if (password.size() > 16)
        return u"Password should not be more than 16 characters."_s;
    if (verification.isEmpty())
        return u"Verify new password to save."_s;
    if (verification != password)
        return u"The new password could not be verified."_s;
    return {};
}
