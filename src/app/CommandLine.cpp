/*
 * Checks the arguments and handles the printing options on a QCoreApplication of its own, before
 * any window system is asked for. configure() declares help, version, --debug-info and Qt's own
 * options. beforeWindows() parses the arguments; an unknown option or any positional argument goes
 * through wrongCall(), which prints the usage and returns status 2 without windows. With no
 * arguments, or none that print, the default Outcome lets windows start.
 */
#include "CommandLine.h"

#include "core/AppFolders.h"
#include "core/AppInfo.h"
#include "data/SupportInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr int ExitUsage = 2;

const QCommandLineOption DebugInfo(u"debug-info"_s,
    u"Print the version, the build, Qt, the system, the ODBC driver manager and the paths of the program's files, then exit."_s);

// The arguments QApplication takes for itself: known here so that they are no wrong call, but
// not shown in the help.
void addQtOptions(QCommandLineParser& parser)
{
    // These take a value, so "-platform offscreen" consumes "offscreen" rather than leaving it as
    // a positional argument reported as unexpected.
    for (const char* name : { "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
             "qwindowicon", "qwindowtitle", "display", "geometry", "style", "stylesheet", "session", "name",
             "title", "visual", "qmljsdebugger" }) {
        QCommandLineOption option(QString::fromLatin1(name), {}, u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // These Qt switches take no value.
    for (const char* name : { "reverse", "widgetcount", "nograb", "dograb", "sync" }) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void configure(QCommandLineParser& parser)
{
    // Qt's own options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(u"Keeps a software vendor's licensing records: orders, License Keys, "
                                     u"License Frames, products and users.\n"
                                     u"With no arguments it opens the sign-in window."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(DebugInfo);
    addQtOptions(parser);
}

CommandLine::Outcome wrongCall(QCommandLineParser& parser, const QString& error)
{
    QTextStream(stderr) << "tessaly-desktop: " << error << "\n\n" << parser.helpText();
    return { false, ExitUsage };
}

} // namespace

namespace CommandLine {

Outcome beforeWindows(int& argc, char** argv)
{
    // argv[0] alone leaves nothing to check, and the default Outcome starts windows.
    if (argc <= 1)
        return {};

    // This application object lives only until this function returns.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppInfo::FolderName);
    QCoreApplication::setApplicationVersion(AppInfo::Version);
    QCommandLineParser parser;
    configure(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return wrongCall(parser, parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return wrongCall(parser, u"unexpected argument: "_s + parser.positionalArguments().first());
    const bool printing = parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s) || parser.isSet(u"version"_s)
        || parser.isSet(DebugInfo);
    if (!printing)
        return {};
    QTextStream out(stdout);
    // When several printing options are given, help wins over version and version over
    // --debug-info; "--version --debug-info" prints only the version.
    if (parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s))
        out << parser.helpText();
    else if (parser.isSet(u"version"_s))
        out << SupportInfo::version() << '\n';
    else
        out << SupportInfo::text(AppFolders::resolve(AppFolders::current()), {}, nullptr) << '\n';
    // Something was printed, so the process ends with status 0 and opens no window.
    return { false, 0 };
}

} // namespace CommandLine
