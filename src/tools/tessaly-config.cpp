// tessaly-config: writes a config.xml from a plain file of names, with every database value
// enciphered, and prints an existing config.xml with every value deciphered.

#include "config/ConfigDocument.h"
#include "config/ConfigNames.h"
#include "config/ConnectionString.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

static int usage()
{
    QTextStream(stderr)
        << "usage: tessaly-config write NAMES-FILE CONFIG-XML\n"
           "       tessaly-config print [--show-password] CONFIG-XML\n"
           "NAMES-FILE holds one 'element<TAB>attribute<TAB>value' line per attribute,\n"
           "for example 'order-table<TAB>table-name<TAB>orders'; 'print' writes the same form,\n"
           "with the password of the connection string shown only when --show-password is given.\n";
    return 2;
}

static int fail(const QString& message)
{
    QTextStream(stderr) << "tessaly-config: " << message << '\n';
    return 1;
}

static int writeConfig(const QString& namesPath, const QString& configPath)
{
    QFile names(namesPath);
    if (!names.open(QIODevice::ReadOnly))
        return fail(namesPath + u": "_s + names.errorString());
    QString error;
    const QList<ConfigEntry> entries = ConfigNames::parse(QString::fromUtf8(names.readAll()), &error);
    if (!error.isEmpty())
        return fail(namesPath + u": "_s + error);
    const QDomDocument document = ConfigNames::toDocument(entries, &error);
    if (!error.isEmpty())
        return fail(namesPath + u": "_s + error);
    SafeFileWriter::Result saved;
    if (!SaveConfigDocument(document, configPath, &saved))
        return fail(saved.text());
    return 0;
}

static int printConfig(const QString& configPath, bool showPassword)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(configPath + u": "_s + file.errorString());
    QDomDocument document;
    QString message;
    int line = 0;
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

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == u"write")
        return writeConfig(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == u"print")
        return printConfig(args.at(1), false);
    if (args.size() == 3 && args.at(0) == u"print" && args.at(1) == u"--show-password")
        return printConfig(args.at(2), true);
    return usage();
}
