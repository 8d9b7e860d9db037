#pragma once

#include <QString>

class AppContext;

// Signing in against the desktop users table: the login check, the first-administrator check and
// what a successful login records. Passwords are stored enciphered with themselves as the key.
class SignIn {
public:
    explicit SignIn(AppContext& context);

    // True exactly when the user exists under this name (case-sensitive) and its stored password
    // deciphers, under the typed password, to the typed password. An empty stored password never matches.
    // readFailed, when given, tells a failed read of the user (already shown and logged) from a
    // refused password, so that a database failure never passes for a wrong password.
    bool CheckLogin(const QString& userName, const QString& password, bool* readFailed = nullptr);

    // The typed password as the user editor stores it: without blanks around it.
    static QString typedPassword(const QString& text) { return text.trimmed(); }

    // What the first-administrator check must offer.
    struct AdministratorState {
        // ReadFailed: the user could not be read (shown and logged); the start-up must end.
        enum Kind { Ready, Missing, WithoutPassword, ReadFailed } kind = Ready;
        qint32 key = 0; // the record's key and names when it exists without a password
        QString firstName;
        QString lastName;
    };
    AdministratorState administratorState();

    // Whether the start-up runs the first-administrator check for the saved user name.
    static bool needsAdministratorCheck(const QString& savedUserName);

    // After a successful normal login: remember the name (or forget it), restrict the session of
    // anybody but the License Administrator and set the current user.
    void recordLogin(const QString& userName, bool saveUserName);
    // Marks the session restricted; the windows disable their administrative controls from the flag.
    void RestrictSession();

    static bool isAdministrator(const QString& userName);

private:
    AppContext& m_context;
};

// The password rules of the user editor, checked in order on trimmed texts. Returns the message
// of the first rule that fails, or an empty text. An update with an empty password keeps the old one.
QString checkPasswordRules(bool addingUser, const QString& password, const QString& verification);
