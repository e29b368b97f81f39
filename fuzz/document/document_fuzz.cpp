// A ".plk" file from anywhere, read the way the program opens it, then its
// text dump, a save, and what a user does next with each section (a MIDI
// file, the recalculation commands, undo): none may crash, hang or leak, and
// whatever was read must save to a file that reads back and saves to the
// same bytes.
#include "../DocumentEnvironment.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Prompt.h"
#include "model/export/SectionDump.h"
#include "model/instruments/InstrumentDlg.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fuzzing::Environment;

std::vector<BYTE> Save(CPellarkDoc& doc)
{
    std::vector<BYTE> bytes;
    CArchive ar(CArchive::store, bytes);
    doc.Serialize(ar);
    return bytes;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Environment environment;
    CPellarkDoc doc;
    if (!doc.ReadDocument(data, size, "input.plk")) return 0;
    for (CSystemArray* section : doc.m_sections)
        if (section) (void)DumpSection(*section);

    std::vector<BYTE> saved;
    try {
        saved = Save(doc);
    } catch (const std::exception&) {
        Fail("a document that was read could not be saved");
    }
    CPellarkDoc again;
    if (!again.ReadDocument(saved.data(), saved.size(), "saved.plk")) Fail("a saved document does not read back");
    // Loading settles a few values (picture caption modes), so the second
    // save is the one that must repeat.
    const std::vector<BYTE> savedAgain = Save(again);
    CPellarkDoc third;
    if (!third.ReadDocument(savedAgain.data(), savedAgain.size(), "saved.plk"))
        Fail("a re-saved document does not read back");
    if (Save(third) != savedAgain) Fail("saving a saved document again changes its bytes");

    static const std::string midiPath = "/tmp/corvin-fuzz-document-" + std::to_string(::getpid()) + ".mid";
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
        doc.SetCurrentSection(i);
        doc.WriteMidiFile(midiPath);
        doc.PushUndo();
        // A command on a current part the section lacks raises the invalid
        // argument error, which the command layer reports.
        try {
            doc.RecalculateNotation();
            doc.FormatAlterations();
            CSystemArray* section = doc.GetCurrentSection();
            section->TransposeInstrument(7);
            section->CenterRests();
            section->ScaleAllRhythms(true);
            section->PropagateKeys();
            section->ShiftBarsWholeSystem(1);
            section->MoveBarBetweenSystems(0, 0, 1, true);
            section->MergeSystemWithPrevious(1);
            section->Reflow(0, 12);
            section->MarkOffbeatNotesInVoice();
            section->InsertInitialTimeSignature();
            section->Update(true);
            doc.RecalculateNotationForAllInstruments();
        } catch (const CInvalidArgException&) {
        }
        doc.OnEditUndo();
        doc.OnEditRedo();
    }
    ::unlink(midiPath.c_str());
    return 0;
}
