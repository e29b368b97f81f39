#pragma once
// The benchmarks' document: sections of 30 systems (unless told), each
// system a bar of sixteen two-note chords on one staff (about 36.7 kB of
// file a section of 30).
#include "document/doc/PellarkDoc.h"

#include <string>

namespace benchdoc {

// Writes a document of the given sections to path; false when it cannot.
// The default instrument must have a staff (the caller's provider gives it).
inline bool WriteDocument(int sections, const std::string& path, int systems = 30)
{
    CPellarkDoc doc;
    for (int s = 0; s < sections; ++s) {
        auto* section = new CSystemArray;
        while (section->GetSize() < systems) section->AddSystem(0);
        section->GetDefinition(0)->SetName(CString("Lute"));
        for (CStaveArray* system : *section) {
            nChordArray& voice = system->GetAt(0)->m_voice1;
            for (int c = 0; c < 16; ++c) {
                auto* chord = new nChord;
                chord->rhythm = 3;
                chord->notes.SetNote(40 + c % 12, c % 6, 20 + c % 7, true);
                chord->notes.SetNote(52 + c % 5, (c + 2) % 6, 27 + c % 5, true);
                voice.Add(chord);
            }
        }
        doc.m_sections.Add(section);
    }
    return doc.OnSaveDocument(path);
}

} // namespace benchdoc
