#include "framework/ui/ShellServices.h"
#include "framework/ui/UiPrompts.h"
#include "picture/qt/QtPictureClipboard.h"
#include "shell/CorvinTabApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName("CorvinTab");
    QApplication::setOrganizationName(CCorvinTabApp::kRegistryKey);
    PLInstallQtPictureSupport();
    QtMessagePrompt prompt;
    SetPrompt(&prompt);
    QtShell shell;
    SetShell(&shell);
    int result = 1;
    {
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
