/*
 * Reads the two configuration files at start-up and on reload. LoadLocalConfig takes the path of
 * config.xml and the start-window options from the local configuration. LoadConfig reads company
 * links, the connection string and the table names from config.xml, deciphering each value. A
 * DomReader keeps only the first failure, so each method reads everything and then reports once. A
 * failure is shown as a critical message, usually logged, and returns false; LoadConfig fills its
 * outputs only after every check, so a failed reload keeps the old values.
 */
#include "ConfigLoader.h"

#include "ConfigDocument.h"
#include "ConnectionString.h"
#include "Cool.h"
#include "core/AppInfo.h"
#include "core/LogFile.h"
#include "core/Messenger.h"

#include <QDir>
#include <QFile>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString FatalTitle = u"Fatal Error: cannot continue"_s;

// Error numbers for the configuration failures that have no native code of their own.
enum ErrorCode { TypeMismatch = 13, ElementMissing = 91, AttributeMissing = 94 };

struct ReadError {
    // The kind chooses which advice follows the cause in the message.
    enum Kind { Element, Attribute, Other } kind;
    int code;
    QString description;
};

// Reads elements and attributes, keeping the first failure and ignoring every later read.
class DomReader {
public:
    // Empty until the first failed read.
    std::optional<ReadError> error;

    QDomElement element(const QDomElement& parent, const QString& tag)
    {
        // Once a failure is held, every read returns a null element or empty string without
        // looking. A missing element therefore also stops the attribute reads chained on it.
        if (error)
            return {};
        QDomElement found = firstElement(parent, tag);
        if (found.isNull())
            error = ReadError { ReadError::Element, ElementMissing,
                u"The element %1 could not be found."_s.arg(tag) };
        return found;
    }

    QString attribute(const QDomElement& element, const QString& name)
    {
        if (error)
            return {};
        if (!element.hasAttribute(name)) {
            error = ReadError { ReadError::Attribute, AttributeMissing,
                u"The attribute %1 of the element %2 could not be found."_s.arg(name, element.tagName()) };
            return {};
        }
        return element.attribute(name);
    }

    // A 16-bit integer attribute; an empty value reads as 0.
    qint16 integer(const QDomElement& element, const QString& name)
    {
        // A missing attribute sets the error. An empty or blank value reads as 0 and "12" as 12.
        // "abc", or "40000" beyond the 16-bit range, sets a type mismatch, and toShort's 0 is
        // returned.
        const QString text = attribute(element, name).trimmed();
        if (error || text.isEmpty())
            return 0;
        bool ok = false;
        const short value = text.toShort(&ok);
        if (!ok)
            error = ReadError { ReadError::Other, TypeMismatch,
                u"Type mismatch: the attribute %1 of the element %2 holds \"%3\", not a number."_s.arg(
                    name, element.tagName(), text) };
        return value;
    }
};

struct Parsed {
    QDomDocument document;
    bool ok = false;
    int line = 0;
    int column = 0;
    QString message;
};

Parsed parse(const QString& path)
{
    // ok stays false and line stays 0 until a parse has run.
    Parsed parsed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        parsed.message = file.errorString();
        return parsed;
    }
    parsed.ok
        = ParseConfigXml(file.readAll(), parsed.document, &parsed.message, &parsed.line, &parsed.column);
    return parsed;
}

QString parseDescription(const Parsed& parsed)
{
    if (parsed.line == 0)
        return parsed.message;
    return u"%1 (line %2, column %3)"_s.arg(parsed.message).arg(parsed.line).arg(parsed.column);
}

} // namespace

// Keeps references, so the messenger and log must outlive the loader.
ConfigLoader::ConfigLoader(Messenger& messenger, const LogFile& log)
    : m_messenger(messenger)
    , m_log(log)
{
}

QString ConfigLoader::defaultConnectionString(const QString& appRoot)
{
    // The database path under the application root goes through
    // ConnectionString::sqliteDatabaseValue before it is joined into the string.
    return u"Driver=SQLite3;Database="_s
        + ConnectionString::sqliteDatabaseValue(appRoot + u"/database/Tessaly.db"_s) + u";NoCreat=1"_s;
}

// Always returns false, so callers can return its result directly. An empty log line skips
// logging, as parse failures do.
bool ConfigLoader::fatal(const QString& title, const QString& text, const QString& logLine)
{
    m_messenger.critical(title, text);
    if (!logLine.isEmpty())
        m_log.LogEntry(logLine);
    return false;
}

bool ConfigLoader::LoadLocalConfig(LocalConfig& local)
{
    const QString path = local.localConfigPath;
    const Parsed parsed = parse(path);
    if (!parsed.ok) {
        // A file that does not exist gets the "cannot be found" text under FatalTitle; any other
        // failure shows the parser's description under the application title.
        if (!QFile::exists(path)) {
            const QString advice
                = u"Please make sure that the local configuration file exists in the root path("_s
                + local.appRoot + u") of the application."_s;
            return fatal(FatalTitle, path + u" file can not be found.\n"_s + advice,
                u"Fatal Error: "_s + path + u" file can not be found. "_s + advice);
        }
        return fatal(AppInfo::AppTitle,
            u"There was a problem in loading local configuration file "_s + path + u": \n1: "_s
                + parseDescription(parsed),
            QString());
    }

    DomReader reader;
    const QDomElement root = parsed.document.documentElement();
    // The reads are chained: a missing configuration-file element also stops the file-path read.
    local.configPath = reader.attribute(reader.element(root, u"configuration-file"_s), u"file-path"_s);
    const QDomElement startup = reader.element(reader.element(root, u"local-options"_s), u"startup-window"_s);
    local.startLastWindow = reader.integer(startup, u"start-last-window"_s);
    local.startWindowId = reader.integer(startup, u"window-id"_s);

    // Other covers the type mismatch from integer(), which gets no advice beyond its cause.
    if (reader.error) {
        const ReadError& e = *reader.error;
        const QString cause = u"Fatal Error: %1: %2"_s.arg(e.code).arg(e.description);
        switch (e.kind) {
        case ReadError::Element:
            return fatal(AppInfo::AppTitle,
                cause
                    + u"\nOne or more elements could not be found in local-config.xml. Please check your local configuration file before continuing."_s,
                cause + u" One or more elements could not be found in local-config.xml."_s);
        case ReadError::Attribute:
            return fatal(AppInfo::AppTitle,
                cause
                    + u"\nOne or more attribute values could not be found in local-config.xml. Please check your local configuration file before continuing."_s,
                cause + u" One or more attribute values could not be found in local-config.xml."_s);
        case ReadError::Other:
            return fatal(AppInfo::AppTitle, cause, cause);
        }
    }

    // With no path and a chooser set, the chooser's answer decides the result; it receives local
    // and may fill it.
    if (local.configPath.isEmpty() && m_chooseConfigFile)
        return m_chooseConfigFile(local);
    if (local.configPath.isEmpty()) {
        // No configuration file has been chosen yet, and nobody here can choose one.
        const QString text = u"Fatal Error: No configuration file has been chosen in "_s + path
            + u". Please enter the full path of config.xml in the file-path attribute of the configuration-file element."_s;
        return fatal(AppInfo::AppTitle, text, text);
    }
    return true;
}

bool ConfigLoader::LoadConfig(
    const LocalConfig& local, SchemaMap& schema, CompanyInfo& company, AppOptions& options, bool reloading)
{
    const QString path = local.configPath;
    Parsed parsed = parse(path);
    if (!parsed.ok) {
        if (!QFile::exists(path)) {
            const QString advice = u"Please make sure that the configuration file exists in the root path("_s
                + local.appRoot + u") of the application."_s;
            return fatal(FatalTitle, path + u" file can not be found.\n"_s + advice,
                u"Fatal Error: "_s + path + u" file can not be found. "_s + advice);
        }
        return fatal(AppInfo::AppTitle,
            u"There was a problem in loading configuration file "_s + path + u": \n1: "_s
                + parseDescription(parsed),
            QString());
    }

    DomReader reader;
    const QDomElement root = parsed.document.documentElement();
    // New values are built in locals and copied to the outputs only at the end.
    CompanyInfo newCompany;
    const QDomElement companyElement = reader.element(root, u"company"_s);
    newCompany.homeUrl = reader.attribute(companyElement, u"home-url"_s);
    newCompany.appUrl = reader.attribute(companyElement, u"app-url"_s);
    newCompany.appSupportUrl = reader.attribute(companyElement, u"app-support-url"_s);

    const QDomElement database = reader.element(root, u"database-configuration"_s);
    QDomElement connection = reader.element(database, u"database-connection"_s);
    QString connectionString
        = Cool::Decipher(reader.attribute(connection, u"connection-string"_s), Cool::ConfigPassPhrase);
    const QString trimmed = connectionString.trimmed();
    // The default applies only when every read so far succeeded and the trimmed value is empty or
    // the single character U+00D0.
    const bool useDefault = !reader.error && (trimmed.isEmpty() || trimmed == QString(QChar(0xD0)));
    if (useDefault)
        connectionString = defaultConnectionString(local.appRoot);

    SchemaMap newSchema;
    newSchema.setConnectionString(connectionString);
    // Each table element must exist and hold every listed attribute; the first one missing stops
    // the load.
    for (const SchemaMap::TableElement& table : SchemaMap::tableElements()) {
        const QDomElement element = reader.element(database, table.element);
        for (const QString& attribute : table.attributes)
            newSchema.setValue(table.element, attribute,
                Cool::Decipher(reader.attribute(element, attribute), Cool::ConfigPassPhrase));
    }
    // Files written before the history existed have no such element: its default names hold.
    const SchemaMap::TableElement& history = SchemaMap::historyElement();
    // firstElement is used here, not the reader, so a missing history element or attribute sets no
    // error. After an earlier failure the element is null and nothing is set.
    const QDomElement historyElement = reader.error ? QDomElement() : firstElement(database, history.element);
    for (const QString& attribute : history.attributes) {
        if (historyElement.hasAttribute(attribute))
            newSchema.setValue(history.element, attribute,
                Cool::Decipher(historyElement.attribute(attribute), Cool::ConfigPassPhrase));
    }

    // Starts from the current options, so fields not read here keep their values.
    AppOptions newOptions = options;
    newOptions.licensePasswordDisplay = reader.integer(
        reader.element(reader.element(root, u"options"_s), u"license-password"_s), u"display"_s);

    if (reader.error) {
        const ReadError& e = *reader.error;
        const QString cause = u"Fatal Error: %1: %2"_s.arg(e.code).arg(e.description);
        switch (e.kind) {
        case ReadError::Element:
            return fatal(AppInfo::AppTitle,
                cause
                    + u"\nOne or more elements could not be found in config.xml. Please check your configuration file before continuing."_s,
                cause + u" One or more elements could not be found in config.xml."_s);
        case ReadError::Attribute:
            return fatal(AppInfo::AppTitle,
                cause
                    + u"\nOne or more attribute values could not be found in config.xml. Please check your configuration file before continuing."_s,
                cause + u" One or more attribute values could not be found in config.xml."_s);
        case ReadError::Other:
            return fatal(AppInfo::AppTitle, cause, cause);
        }
    }

    // Reached only after every read succeeded, so a failed load writes nothing back.
    if (useDefault) {
        const QString enciphered = Cool::Encipher(connectionString, Cool::ConfigPassPhrase);
        // The enciphered value is written only if it deciphers back to the same string.
        if (Cool::Decipher(enciphered, Cool::ConfigPassPhrase) != connectionString) {
            // Written back, a folder name the cipher cannot hold would be damaged for good.
            m_log.LogEntry(u"The default connection string was not written to "_s + path
                + u": the application folder's name holds characters the configuration file cannot keep."_s);
        } else {
            // Only the connection string changes; the rest of the file stays as it was written. The
            // program goes on with the default in memory when the file cannot be written (a
            // read-only folder, a full disk); the file and its backup stay as they were.
            ConfigDocument document;
            // Starts as a failure with an empty reason, so a failure before any write can fall
            // back to the document's error.
            SafeFileWriter::Result saved { false, path, QString() };
            // Each step runs only after the previous one succeeded: load, set, save with a backup,
            // then write the same bytes to path.org with path's permissions.
            const bool written = document.load(path)
                && document.setAttribute({ u"database-configuration"_s, u"database-connection"_s },
                    u"connection-string"_s, enciphered)
                && (saved = SaveConfigBytes(document.bytes(), path))
                && WriteBytesAtomically(document.bytes(), path + u".org"_s, path, &saved);
            if (!written) {
                // When load or setAttribute failed, no writer filled the reason, so the document's
                // error text is used.
                if (saved.reason.isEmpty())
                    saved.reason = document.errorString();
                m_log.LogEntry(u"The default connection string could not be written: "_s + saved.text());
            }
        }
    }

    // Outputs change only here, after every check has passed.
    schema = newSchema;
    company = newCompany;
    options = newOptions;
    // Only a reload tells the user about its success; the start-up load stays silent.
    if (reloading)
        m_messenger.inform(AppInfo::AppTitle, u"Database configuration was reloaded successfully..."_s);
    return true;
}
