/*
 * Turns chosen tracks of a MIDI file into a document with one section, saves it and prints its
 * instruments. MidiImport opens the file and imports the tracks according to one state per row,
 * BuildImportedSection makes a section from the result, and the document takes it over. A failure
 * in any of these steps returns before the document is saved.
 */
#include "Command.h"
#include "DocumentOpen.h"

#include "document/doc/BuiltDocument.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "midi/section/ImportSection.h"
#include "model/score/Score.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Tracks are numbered from 1, as the track list shows them.
bool ParseTrack(const std::string& text, int count, int& index)
{
    // The whole text must be a number: "3" among five tracks gives index 2, while "3x" leaves end
    // on the x and is refused, as are 0 and 6.
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < 1 || n > count) return false;
    index = static_cast<int>(n - 1);
    return true;
}

int ImportMidi(const plktool::Args& args)
{
    if (args.size() < 2) return plktool::Fail("import-midi needs IN.mid OUT.plk [TRACK...]");
    try {
        // What the path is, in words of its own: the import only says it cannot open it.
        CheckInputFile(args[0], MidiImport::kMaxFileBytes);
    } catch (const CFileException& e) {
        return plktool::Fail(e.what());
    }
    MidiImport im;
    if (!im.Open(args[0])) return plktool::Fail(args[0] + ": " + im.Error().ToUtf8());
    // Without track arguments each row takes the import's initial state. Otherwise rows start at 0
    // and the named ones become 2: tracks 2 and 4 of five give 0, 2, 0, 2, 0. Naming a track twice
    // changes nothing more.
    std::vector<int> rows;
    for (int i = 0; i < im.TrackCount(); ++i) rows.push_back(args.size() == 2 ? im.InitialRowState(i) : 0);
    for (size_t a = 2; a < args.size(); ++a) {
        int track = 0;
        if (!ParseTrack(args[a], im.TrackCount(), track))
            return plktool::Fail(args[0] + ": no track " + args[a] + " among " + std::to_string(im.TrackCount()));
        rows[static_cast<size_t>(track)] = 2;
    }
    MidiImport::Result result;
    if (!im.ImportTracks(rows, result)) return plktool::Fail(args[0] + ": " + im.Error().ToUtf8());
    CPellarkDoc& doc = plktool::LastingDocument();
    CString error;
    auto section = BuildImportedSection(result, im.Division(), 0, error, doc.m_settings.GetReflowWidth());
    if (!section) return plktool::Fail(args[0] + ": " + error.ToUtf8());
    NameImportedSection(*section, args[0]);
    // release gives up the pointer, so from here on the section belongs to the document and must
    // be reached through m_sections.
    doc.m_sections.Add(section.release());
    doc.m_sections.m_current = 0;
    SettleBuiltDocument(doc, 0);
    if (!doc.OnSaveDocument(args[1])) return plktool::Fail(args[1] + ": cannot save the document");
    const CSystemArray& s = *doc.m_sections.GetAt(0);
    for (int i = 0; i < s.m_definitions.GetSize(); ++i) {
        const CInstrumentDlg& d = *s.GetDefinition(i);
        std::printf("%d. %s: program %d, %s (%s)\n", i + 1, d.GetName().ToUtf8().c_str(), int(d.m_midi.m_program),
                    d.m_tab.m_name.ToUtf8().c_str(), d.m_tab.m_tuningText.ToUtf8().c_str());
    }
    std::printf("%s: %d systems\n", args[1].c_str(), s.GetSize());
    return 0;
}

} // namespace

PLKTOOL_COMMAND(import_midi, "import-midi", "IN.mid OUT.plk [TRACK...]", ImportMidi);
