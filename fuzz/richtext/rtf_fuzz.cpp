// Reads arbitrary bytes as RTF, then lays the result out and pages it: every
// input must give a document or a refusal, never a crash or a hang.
#include "framework/richtext/RichDrawText.h"
#include "framework/richtext/RtfReader.h"
#include "framework/richtext/RtfWriter.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_richtext";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size > (1u << 16)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CRichDrawText text;
    const bool ok = text.SetRTFBytes(bytes) != 0;
    // The text read without a document is the document's text, and a
    // refusal the same refusal.
    QString plain;
    richtext::RtfReadResult straight = richtext::ReadRtfText(richtext::RtfFromBytes(bytes), plain);
    if (straight.ok != ok || straight.error != text.GetLastError() || plain != text.GetPlainText()) __builtin_trap();
    if (ok) {
        CRect r(0, 0, 300, 0);
        text.MeasureHeight(96.0, r);
        text.Paginate(CSize(3000, 3000));
        (void)richtext::WriteRtf(text.Document());
    }
    return 0;
}
