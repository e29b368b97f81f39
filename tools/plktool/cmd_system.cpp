/*
 * Exports one system as an image file sized to fit it. The options and the output name are checked
 * before the document is opened, the section and system numbers after, since their limits come
 * from the document. MeasureSystemImage then gives a layout that sizes the drawing surface, and
 * DrawSystemImage works from the same layout. The output extension decides which kind of surface
 * is used.
 */
#include "Command.h"
#include "DocumentOpen.h"
#include "QuietQt.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "document/doc/PellarkDoc.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/qt/MarkedPdfDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/gdi/qt/SvgDC.h"
#include "view/staff/SystemImage.h"

namespace {

bool ParseInt(const std::string& s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Zero and negative numbers pass here, so the caller checks its own ranges. The empty string
    // is refused by name, because strtol would give 0 for it with nothing left over.
    if (s.empty() || *end != 0 || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

std::string Extension(const std::string& path)
{
    // The dot is kept: "a/Out.PNG" gives ".png", while a file named just ".png" has no extension
    // and gives an empty string.
    std::string e = std::filesystem::path(path).extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Draws one system of a section (both counted from 1) to PNG, SVG or PDF.
int System(const plktool::Args& args)
{
    if (args.size() < 4) return plktool::Fail("system needs FILE.plk SECTION SYSTEM OUT [--dpi N] [--zoom N]");
    const std::string& path = args[0];
    const std::string& out = args[3];
    int sectionNo = 0, systemNo = 0, dpi = 96, zoom = 100;
    if (!ParseInt(args[1], sectionNo) || !ParseInt(args[2], systemNo))
        return plktool::Fail(path + ": the section and system are numbers from 1");
    for (size_t i = 4; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return plktool::Fail(args[i] + " needs a value");
        // An unknown name leaves target null, which is tested before ParseInt writes through it.
        int* target = args[i] == "--dpi" ? &dpi : args[i] == "--zoom" ? &zoom : nullptr;
        if (!target || !ParseInt(args[i + 1], *target))
            return plktool::Fail("unknown option or bad value: " + args[i] + " " + args[i + 1]);
    }
    // Checked after the loop, so when an option is repeated its last value counts.
    if (dpi < 24 || dpi > 2400) return plktool::Fail(path + ": --dpi must lie between 24 and 2400");
    if (zoom < 10 || zoom > 800) return plktool::Fail(path + ": --zoom must lie between 10 and 800");
    const std::string ext = Extension(out);
    if (ext != ".png" && ext != ".svg" && ext != ".pdf")
        return plktool::Fail(out + ": the output must end in .png, .svg or .pdf");

    CPellarkDoc& doc = plktool::LastingDocument();
    const int opened = plktool::OpenDocument(path, doc);
    if (opened == 1) return 1;
    // A slot may hold null, so both the index and the pointer are tested before the dereference
    // below.
    if (sectionNo < 1 || sectionNo > doc.m_sections.GetSize() || !doc.m_sections.GetAt(sectionNo - 1))
        return plktool::Fail(path + ": no section " + args[1] + " (the document has " +
                             std::to_string(doc.m_sections.GetSize()) + ")");
    CSystemArray& section = *doc.m_sections.GetAt(sectionNo - 1);
    if (systemNo < 1 || systemNo > section.GetSize() || !section.GetAt(systemNo - 1))
        return plktool::Fail(path + ": section " + args[1] + " has no system " + args[2] + " (it has " +
                             std::to_string(section.GetSize()) + ")");

    plktool::QuietQt();
    EnsureQtDrawing();
    // A copy, so that the zoom for this drawing does not change the document's own settings.
    CPageDlg page = doc.m_settings.m_pageSettings;
    page.m_zoom = zoom;
    const bool printing = ext == ".pdf";
    SystemImageLayout layout = MeasureSystemImage(section, systemNo - 1, &page, dpi, printing);

    bool ok = true;
    bool written = false;
    // Used as it stands for SVG and PDF, where Close gives no reason; SavePng can replace it.
    std::string error = "cannot be written";
    if (ext == ".png") {
        CImageDC dc(layout.size.cx, layout.size.cy, dpi);
        ok = DrawSystemImage(dc, section, systemNo - 1, &page, layout);
        written = dc.SavePng(out, &error);
    } else if (ext == ".svg") {
        CSvgDC dc(out, layout.size.cx, layout.size.cy, dpi);
        ok = DrawSystemImage(dc, section, systemNo - 1, &page, layout);
        written = dc.Close();
    } else {
        CMarkedPdfDC dc(out, layout.size.cx, layout.size.cy, dpi);
        ok = DrawSystemImage(dc, section, systemNo - 1, &page, layout);
        written = dc.Close();
    }
    if (!written) return plktool::Fail(out + ": " + error);
    // The file has already been written at this point, even though the drawing failed. A write
    // failure is reported in preference to this one.
    if (!ok) return plktool::Fail(path + ": Error drawing staff... (section " + args[1] + ", system " + args[2] + ")");
    std::printf("%s\t%dx%d\n", out.c_str(), static_cast<int>(layout.size.cx), static_cast<int>(layout.size.cy));
    // Passes on the status from opening, which can be something other than 0.
    return opened;
}

} // namespace

PLKTOOL_COMMAND(system, "system", "FILE.plk SECTION SYSTEM OUT.png|svg|pdf [--dpi N] [--zoom N]", System);
