/*
 * Three commands that need no document: one parses a tuning text and lists its courses, one
 * tabulates the built-in instrument presets, and one prints a preset's tablature staff as XML.
 * Course and preset numbers are zero-based in the code and printed or typed from 1.
 */
#include "Command.h"

#include "framework/core/CString.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/instruments/InstrumentMessages.h"
#include "model/instruments/InstrumentPresets.h"

#include <cstdio>
#include <string>

namespace {

// The courses a tuning text gives, first course first.
int Tuning(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("tuning needs one tuning text, e.g. GDAFCGF");
    CString error;
    // Parse reports problems through the message handler, not by a return value. The handler
    // refers to the local error, so the previous one must be put back before this function
    // returns, on failure too; if several messages come, the last one is kept.
    auto previous = SetInstrumentMessageHandler([&error](const CString& text) { error = text; });
    nTuning tuning;
    tuning.Parse(CString(args[0]));
    SetInstrumentMessageHandler(previous);
    if (!error.IsEmpty()) return plktool::Fail(error.ToUtf8() + ": " + args[0]);
    if (tuning.GetCourseCount() == 0) return plktool::Fail("no course letters (a-h) in: " + args[0]);
    std::printf("%s: %d courses, %d on the lines\n", tuning.Format().ToUtf8().c_str(), tuning.GetCourseCount(),
                tuning.GetLineCourses());
    for (int c = 0; c < tuning.GetCourseCount(); ++c)
        std::printf("%d %s\n", c + 1, tuning.GetCourseText(c).ToUtf8().c_str());
    return 0;
}

// One line of tab-separated fields per preset. The courses are given as those on the lines plus
// the rest, so 13 courses with 6 on the lines print as 6+7, followed by the open MIDI pitches,
// first course first.
int Presets(const plktool::Args& args)
{
    if (!args.empty()) return plktool::Fail("instrument-presets takes no arguments");
    CInstrumentArray list;
    list.InitDefaults();
    for (int i = 0; i < list.GetSize(); ++i) {
        const CInstrumentDlg& d = *list[i];
        std::string midi;
        for (int c = 0; c < d.m_tab.GetCourseCount(); ++c)
            midi += (c ? " " : "") + std::to_string(d.m_tab.GetTuning().GetOpenMidi(c));
        std::printf("%d\t%s\t%s\t%d+%d\t%s\t%s\n", i + 1, d.GetName().ToUtf8().c_str(),
                    d.m_tab.m_tuningText.ToUtf8().c_str(), d.m_tab.GetLineCourses(),
                    d.m_tab.GetCourseCount() - d.m_tab.GetLineCourses(), midi.c_str(),
                    d.m_midi.m_patchName.ToUtf8().c_str());
    }
    return 0;
}

// The own-XML description of a preset's tablature staff and tuning.
int TabXml(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("tab-xml needs a preset number 1-12");
    int n = 0;
    // Text that does not start with a number, or a number too big for int, makes stoi throw; the 0
    // set then fails the range test below.
    try {
        n = std::stoi(args[0]);
    } catch (const std::exception&) {
        n = 0;
    }
    if (n < 1 || n > kInstrumentPresetCount) return plktool::Fail("no preset " + args[0] + "; presets are 1-12");
    CInstrumentDlg d;
    d.ApplyInstrumentPreset(GetInstrumentPreset(n - 1));
    XMLWriter w;
    // The writer must be opened before the first element, and the text is taken once the outer
    // element is closed.
    w.OpenInMemory();
    w.OpenElement(u"instrument");
    d.m_tab.WriteXML(w);
    d.m_tab.WriteStaffDetails(w, 0);
    w.CloseElement(u"instrument");
    std::fputs(w.GetText().c_str(), stdout);
    return 0;
}

} // namespace

PLKTOOL_COMMAND(tuning, "tuning", "TEXT", Tuning);
PLKTOOL_COMMAND(instrument_presets, "instrument-presets", "", Presets);
PLKTOOL_COMMAND(tab_xml, "tab-xml", "PRESET", TabXml);
