// The window tests run on one QApplication, with the user's folders and
// profile in a fresh temporary home; each test starts from a home and a
// profile of its own, as it does when run alone.
#include "WindowFixtures.h"
#include "document/settings/SessionOptions.h"
#include "framework/ui/Profile.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "view/pages/DocumentPages.h"
#include "view/ui/PellarkView.h"

#include <QApplication>
#include <QDockWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void SetHome(const QString& home)
{
    setenv("HOME", home.toLocal8Bit().constData(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").toLocal8Bit().constData(), 1);
}

// What one test writes in the home (documents, templates, the trash) and the
// profile goes with it, so that no later test in the same run finds it.
class OwnHomePerTest : public ::testing::EmptyTestEventListener {
public:
    explicit OwnHomePerTest(QString shared) : m_shared(std::move(shared)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_home = std::make_unique<QTemporaryDir>();
        SetHome(m_home->path());
        Profile::Settings().clear();
        Profile::Flush();
        // Typed notes sound nowhere unless a test records them.
        CPellarkView::SetEchoOutputs([] { return std::shared_ptr<midiout::MidiSink>(); });
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Windows closed by the test are deleted before their home goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetHome(m_shared);
        m_home.reset();
    }

private:
    QString m_shared;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace

int main(int argc, char** argv)
{
    // Made before the profile's settings, so it goes after them: they write
    // themselves out when the program ends, into the home they were read from.
    static QTemporaryDir home;
    SetHome(home.path());
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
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
        // The screenshot measures the document window across the frame:
        // the panes closed, as a user who wants the room does.
        for (QDockWidget* pane : program.MainFrame()->findChildren<QDockWidget*>()) pane->close();
        // Opened in a window already laid out, as a user opens one.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        if (program.Documents().empty() || !OpenFacsimile(*program.Documents()[0], CString(argv[3]))) return 1;
        return QApplication::exec();
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnHomePerTest(home.path()));
    return RUN_ALL_TESTS();
}
