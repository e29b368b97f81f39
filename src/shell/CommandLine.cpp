#include "shell/CommandLine.h"

#include <QCommandLineParser>

CCommandLineInfo ParseCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    QCommandLineParser parser;
    parser.setApplicationDescription("Corvin Tablature Composer");
    const QCommandLineOption noSplash("no-splash", "Start without the splash window.");
    const QCommandLineOption print(QStringList{"p", "print"}, "Print the document on the default printer and quit.");
    const QCommandLineOption printTo("print-to", "Print the document on the named printer and quit.", "printer");
    parser.addOptions({noSplash, print, printTo});
    parser.addPositionalArgument("document", "A document (.plk) to open.");
    if (!parser.parse(args)) {
        info.error = parser.errorText();
        return info;
    }
    info.showSplash = !parser.isSet(noSplash);
    const QStringList rest = parser.positionalArguments();
    if (rest.size() > 1) {
        info.error = "Only one document can be named.";
        return info;
    }
    if (!rest.isEmpty()) info.document = rest.first();
    if (parser.isSet(printTo)) {
        info.action = CCommandLineInfo::kPrintTo;
        info.printer = parser.value(printTo);
    } else if (parser.isSet(print)) {
        info.action = CCommandLineInfo::kPrint;
    }
    if (info.action != CCommandLineInfo::kOpen && info.document.isEmpty()) info.error = "Printing needs a document.";
    return info;
}
