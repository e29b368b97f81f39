/*
 * Turns the argument list into a CCommandLineInfo and produces the help and version texts. SetUp
 * gives the parser the same options for reading and for the help text, so the two agree. Problems
 * come back in the error field, and nothing is printed or ended here.
 */
#include "shell/CommandLine.h"

#include "framework/core/Version.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption kNoSplash("no-splash", "Start without the splash window.");
const QCommandLineOption kPrint(QStringList{"p", "print"}, "Print the document on the default printer and quit.");
const QCommandLineOption kPrintTo("print-to", "Print the document on the named printer and quit.", "printer");
const QCommandLineOption kHelp(QStringList{"h", "help"}, "Show this help and quit.");
const QCommandLineOption kVersion("version", "Show the version and quit.");

void SetUp(QCommandLineParser& parser)
{
    parser.setApplicationDescription("Corvin Tablature Composer");
    parser.addOptions({kNoSplash, kPrint, kPrintTo, kHelp, kVersion});
    parser.addPositionalArgument("document", "A document (.plk) to open.");
}

} // namespace

QString CommandLineHelp()
{
    QCommandLineParser parser;
    SetUp(parser);
    return parser.helpText();
}

QString CommandLineVersion()
{
    return "CorvinTab " + QString::fromStdU16String(kProgramVersion) + "\n";
}

CCommandLineInfo ParseCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    QCommandLineParser parser;
    SetUp(parser);
    // parse() reports an error to its caller, where QCommandLineParser::process() would print it
    // and end the program.
    if (!parser.parse(args)) {
        info.error = parser.errorText();
        return info;
    }
    info.help = parser.isSet(kHelp);
    info.version = parser.isSet(kVersion);
    // Help and version win over the rest: a second document named beside --help raises no error.
    if (info.help || info.version) return info;
    info.showSplash = !parser.isSet(kNoSplash);
    const QStringList rest = parser.positionalArguments();
    if (rest.size() > 1) {
        info.error = "Only one document can be named.";
        return info;
    }
    if (!rest.isEmpty()) info.document = rest.first();
    // With both print switches given, the named printer wins over the default one.
    if (parser.isSet(kPrintTo)) {
        info.action = CCommandLineInfo::kPrintTo;
        info.printer = parser.value(kPrintTo);
    } else if (parser.isSet(kPrint)) {
        info.action = CCommandLineInfo::kPrint;
    }
    if (info.action != CCommandLineInfo::kOpen && info.document.isEmpty()) info.error = "Printing needs a document.";
    return info;
}
