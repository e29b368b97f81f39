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
    QString error; // not empty when the line could not be read
};

// args include the program name first.
CCommandLineInfo ParseCommandLine(const QStringList& args);
