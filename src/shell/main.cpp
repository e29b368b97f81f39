/*
 * Answers the help and version options on the terminal, or else starts the graphical program. The
 * prompt and shell services are registered before the application object is made, so that it can
 * use them from its first step, and withdrawn once it has gone.
 */
#include "framework/core/Files.h"
#include "framework/ui/ShellServices.h"
#include "framework/ui/UiPrompts.h"
#include "picture/qt/QtPictureClipboard.h"
#include "shell/CommandLine.h"
#include "shell/CorvinTabApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // --help and --version answer on the terminal, without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (const CCommandLineInfo line = ParseCommandLine(args); line.help || line.version) {
        QCoreApplication core(argc, argv);
        const QString text = line.help ? CommandLineHelp() : CommandLineVersion();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    IgnoreFileSizeSignal();
    QApplication qt(argc, argv);
    QApplication::setApplicationName("CorvinTab");
    QApplication::setOrganizationName(CCorvinTabApp::kRegistryKey);
    PLInstallQtPictureSupport();
    QtPrompts prompt;
    SetPrompt(&prompt);
    QtShell shell;
    SetShell(&shell);
    // Stays 1, reported as failure, when InitInstance returns false.
    int result = 1;
    {
        // The inner block destroys the application while the prompt, the shell and the
        // QApplication still exist.
        CCorvinTabApp app;
        if (app.InitInstance(QApplication::arguments())) {
            // A print job from the command line ends when it is printed.
            result = app.CommandLine().action == CCommandLineInfo::kOpen ? QApplication::exec() : 0;
        }
    }
    SetShell(nullptr);
    SetPrompt(nullptr);
    return result;
}
