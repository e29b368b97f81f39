#pragma once
// The program's command line: a document to open, the splash switch and the
// print switches.
#include <QString>
#include <QStringList>

struct CCommandLineInfo {
    enum Action { kOpen, kPrint, kPrintTo };
    Action action = kOpen;
    QString document; // empty: nothing named
    QString printer;  // --print-to
    bool showSplash = true;
    bool help = false;    // --help: the usage, and no window
    bool version = false; // --version: the version, and no window
    QString error;        // not empty when the line could not be read
};

// args include the program name first.
CCommandLineInfo ParseCommandLine(const QStringList& args);
// What --help and --version print: the usage with one line an option, or the
// program's name and version. The usage names the running program when a
// Qt application object exists.
QString CommandLineHelp();
QString CommandLineVersion();
