// The window tests run on one QApplication, with the user's folders and
// profile in a fresh temporary home.
#include "WindowFixtures.h"
#include "document/settings/SessionOptions.h"
#include "shell/CorvinTabApp.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toLocal8Bit().constData(), 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--write-score") {
        // A document for the tests that start the program itself.
        const QFileInfo target(QString::fromLocal8Bit(argv[2]));
        CInstrumentDlg fallback;
        fallback.AddStaff();
        CInstrumentDlg::SetDefaultProvider([&] { return &fallback; });
        // With its options file beside it, so that the start is not a first run.
        CSessionOptionsDlg options;
        const std::string optionsPath = (target.absolutePath() + "/PellarkProfile.ini").toStdString();
        return window::SaveDocumentAt(target.absoluteFilePath().toStdString(), {12}, 2) &&
                       options.SaveOptionsFile(optionsPath)
                   ? 0
                   : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--facsimile-window") {
        // The window with a document and a facsimile below it, for the
        // screenshot under a virtual X server; it runs until it is stopped.
        CCorvinTabApp program;
        if (!program.InitInstance({"corvintab", "--no-splash", QString::fromLocal8Bit(argv[2])})) return 1;
        // Opened in a window already laid out, as a user opens one.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        if (program.Documents().empty() || !program.Documents()[0]->OpenFacsimile(CString(argv[3]))) return 1;
        return QApplication::exec();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
