#pragma once
// What the recording context logged of a staff's draw, and ways to look for
// glyphs and shapes in it.
#include <regex>
#include <sstream>
#include <string>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/GlyphService.h"
#include "framework/gdi/RecordingDC.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"

namespace stafflog {

using stafffix::Section;

inline std::string Log(Section& f, bool printing = false, const CPageDlg* page = nullptr, int part = 0,
                       const StaffPlace& place = {})
{
    CRecordingDC dc(96, 96, printing);
    CInstrument& p = f.Part(part);
    CRect r(100, 100, 900, 100);
    EXPECT_TRUE(DrawStaff(*p.GetAt(0), &dc, p.m_voices, r, 40, f.Def(part).m_key, 60, page, place));
    return dc.Joined();
}

// The layout of the part's first staff drawn as Log draws it.
inline StaffLayout LaidOut(Section& f, const CPageDlg* page = nullptr, int part = 0)
{
    CRecordingDC dc(96, 96, false);
    LayoutRecorder recorder;
    dc.SetLayoutSink(&recorder);
    CInstrument& p = f.Part(part);
    CRect r(100, 100, 900, 100);
    EXPECT_TRUE(DrawStaff(*p.GetAt(0), &dc, p.m_voices, r, 40, f.Def(part).m_key, 60, page));
    EXPECT_EQ(recorder.staves.size(), 1u);
    return recorder.staves.empty() ? StaffLayout() : recorder.staves.front();
}

inline int Count(const std::string& log, const std::string& what)
{
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

// A notation glyph as the recording shows it: the character it is drawn with.
inline std::string G(char16_t code, MusicFont font = MusicFont::Notation)
{
    const GlyphInfo* g = GlyphService::Instance().Find(font, code);
    const char16_t shown = g ? static_cast<char16_t>(g->codepoint) : code;
    return "\"" + CString(std::u16string(1, shown)).ToUtf8() + "\"";
}

// Lines of the recording that match a pattern.
inline int Matching(const std::string& log, const std::string& pattern)
{
    const std::regex re(pattern);
    int n = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) n += std::regex_search(line, re) ? 1 : 0;
    return n;
}

// The part of a log inside the first group of a kind.
inline std::string GroupLog(const std::string& log, const std::string& kind)
{
    const size_t at = log.find("BeginGroup " + kind);
    if (at == std::string::npos) return {};
    int depth = 0;
    size_t pos = at;
    while (pos < log.size()) {
        const size_t eol = log.find('\n', pos);
        const std::string line = log.substr(pos, eol - pos);
        if (line.rfind("BeginGroup", 0) == 0) ++depth;
        if (line == "EndGroup" && --depth == 0) return log.substr(at, eol - at);
        if (eol == std::string::npos) break;
        pos = eol + 1;
    }
    return log.substr(at);
}

} // namespace stafflog
