#include "Command.h"

#include "framework/core/CString.h"
#include "framework/core/Files.h"
#include "framework/richtext/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

// Text layout needs a GUI application; no window is ever shown.
void EnsureGuiApp()
{
    if (QGuiApplication::instance()) return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the session would break the one-line error rule.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
    static int argc = 1;
    static char name[] = "plktool";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

int RtfText(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("rtf-text needs one RTF file");
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(args[0], size_t(64) << 20);
    } catch (const std::exception& e) {
        return plktool::Fail("cannot read " + args[0] + ": " + e.what());
    }
    EnsureGuiApp();
    QTextDocument doc;
    richtext::RtfReadResult r =
        richtext::ReadRtfBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), doc);
    if (!r.ok) return plktool::Fail(args[0] + ": " + r.error.toStdString());
    std::string text = richtext::PlainText(doc).toStdString();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::printf("\n");
    return 0;
}

} // namespace

PLKTOOL_COMMAND(rtf_text, "rtf-text", "FILE.rtf", RtfText);
