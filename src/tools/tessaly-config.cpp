// tessaly-config: writes a config.xml from a plain file of names, with every database value
// enciphered, and prints an existing config.xml with every value deciphered.

#include "config/ConfigDocument.h"
#include "config/ConfigNames.h"
#include "config/ConnectionString.h"
#include "core/AppInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Exit status 1 means a read, parse or save failed; 2 means the command line was not understood.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const QString Description
    = u"Writes and prints the enciphered config.xml files of Tessaly Desktop.\n\n"
      u"  write NAMES-FILE CONFIG-XML      writes CONFIG-XML from NAMES-FILE, which holds one\n"
      u"                                   'element<TAB>attribute<TAB>value' line per attribute,\n"
      u"                                   for example 'order-table<TAB>table-name<TAB>orders'\n"
      u"  print [--show-password] CONFIG-XML\n"
      u"                                   prints CONFIG-XML in the same form, the password of\n"
      u"                                   the connection string hidden unless asked for"_s;

// Writes the message to stderr behind the tool's name and returns the failure status, so callers
// can return fail(...) directly.
int fail(const QString& message)
{
    QTextStream(stderr) << "tessaly-config: " << message << '\n';
    return ExitFailed;
}

// Reads the names file whole, parses it into entries, turns them into XML and saves it. An error
// at any step stops the command, with the names file's path before the message, before anything is
// saved.
int writeConfig(const QString& namesPath, const QString& configPath)
{
    QFile names(namesPath);
    if (!names.open(QIODevice::ReadOnly))
        return fail(namesPath + u": "_s + names.errorString());
    QString error;
    const QList<ConfigEntry> entries = ConfigNames::parse(QString::fromUtf8(names.readAll()), &error);
    // Parsing and conversion report through error, so a non-empty string marks failure, not the
    // value returned.
    if (!error.isEmpty())
        return fail(namesPath + u": "_s + error);
    const QByteArray xml = ConfigNames::toXml(entries, &error);
    if (!error.isEmpty())
        return fail(namesPath + u": "_s + error);
    // The file holds the database password, only obscured: a new one is its owner's alone; an
    // existing one keeps the permissions it has.
    const SafeFileWriter::Result saved = SaveConfigBytes(xml, configPath, !QFile::exists(configPath));
    // The result converts to true on success; text() gives the reason for a failure.
    if (!saved)
        return fail(saved.text());
    return 0;
}

// Prints each entry as element, attribute and value separated by tabs, the same form that write
// reads.
int printConfig(const QString& configPath, bool showPassword)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(configPath + u": "_s + file.errorString());
    QDomDocument document;
    QString message;
    int line = 0;
    // The line number filled in by ParseConfigXml goes into the message to locate the error.
    if (!ParseConfigXml(file.readAll(), document, &message, &line))
        return fail(u"%1: line %2: %3"_s.arg(configPath).arg(line).arg(message));
    QTextStream out(stdout);
    for (const ConfigEntry& entry : ConfigNames::fromDocument(document)) {
        // The password is only obscured in the file; a printout must not give it away unasked.
        const bool connection
            = entry.element == u"database-connection" && entry.attribute == u"connection-string";
        const QString value
            = connection && !showPassword ? ConnectionString::maskPasswords(entry.value) : entry.value;
        out << entry.element << '\t' << entry.attribute << '\t' << value << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Created first, so that the parser can read app.arguments().
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tessaly-config"_s);
    QCoreApplication::setApplicationVersion(AppInfo::Version);

    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption showPassword(
        u"show-password"_s, u"print: shows the password of the connection string"_s);
    parser.addOption(showPassword);
    parser.addPositionalArgument(u"command"_s, u"write or print"_s, u"write|print"_s);
    parser.addPositionalArgument(u"files"_s, u"the files of the command"_s, u"FILE..."_s);
    // parse() reports errors without exiting, so the tool prints its own message with the help
    // text and exits with the usage status.
    if (!parser.parse(app.arguments())) {
        QTextStream(stderr) << "tessaly-config: " << parser.errorText() << "\n\n" << parser.helpText();
        return ExitUsage;
    }
    // parse() does not act on --help or --version, so both are handled here and exit with 0.
    if (parser.isSet(u"help"_s)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet(u"version"_s)) {
        QTextStream(stdout) << "tessaly-config " << AppInfo::Version << '\n';
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    // write takes exactly two files and refuses --show-password; print takes one file. Any other
    // combination prints the help and exits with the usage status.
    if (args.size() == 3 && args.at(0) == u"write" && !parser.isSet(showPassword))
        return writeConfig(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == u"print")
        return printConfig(args.at(1), parser.isSet(showPassword));
    QTextStream(stderr) << parser.helpText();
    return ExitUsage;
}
