/*
 * Brings a MusicXML score into a document as a new section. A file or a memory buffer goes through
 * the reader, whose parts and titles shape an empty section with one instrument definition a part;
 * the converted tag list then fills it, and layout follows. The document gains the section only
 * once the whole build has succeeded.
 */
#include "interchange/musicxmlimport/MusicXMLImport.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/score/Score.h"

#include <algorithm>

MusicXMLImport::~MusicXMLImport()
{
    // Slur records point into chords the work voice may still own.
    for (MusicXmlSlurRecord& r : m_slurs) r = MusicXmlSlurRecord{};
    m_workVoice.RemoveAll();
}

int MusicXMLImport::Fail(const CString& message)
{
    m_error = message;
    ShowMessage(message);
    return 0;
}

// A missing chooser or a declined choice returns 0 without a message, and leaves m_error and
// m_reason as they were.
int MusicXMLImport::OnNewDocument()
{
    std::string path;
    if (!m_chooseFile || !m_chooseFile(kFilePattern, kDialogTitle, path)) return 0;
    return ImportFile(path);
}

int MusicXMLImport::ImportFile(const std::string& path)
{
    m_reason.clear();
    if (m_reader.ReadFile(path)) {
        m_reason = m_reader.Error();
        return Fail(CString(kUnreadable));
    }
    return ImportRead();
}

int MusicXMLImport::ImportBuffer(const char* data, size_t size)
{
    m_reason.clear();
    if (m_reader.ReadBuffer(data, size)) {
        m_reason = m_reader.Error();
        return Fail(CString(kUnreadable));
    }
    return ImportRead();
}

int MusicXMLImport::ImportRead()
{
    if (m_reader.m_partCount == 0) return Fail(CString(kNoParts));
    std::unique_ptr<CSystemArray> section;
    try {
        // Convert runs inside the try as well, so its exceptions also end in Fail, with their text
        // in m_reason.
        section = BuildSection(m_reader.Convert());
    } catch (const std::exception& e) {
        section.reset();
        m_reason = e.what();
    }
    if (!section) return Fail(CString(kUnreadable));
    // Without a target the section is still built in full, then dropped, and the import reports
    // success.
    if (!m_target) return 1;
    CSectionArray& sections = m_target->m_sections;
    // Taken before Add, the size is the new section's index: with two sections present it gets
    // position 2, which SetCurrentSection then selects.
    section->m_position = sections.GetSize();
    sections.Add(section.release());
    m_target->SetCurrentSection(sections.GetSize() - 1);
    return 1;
}

std::unique_ptr<CSystemArray> MusicXMLImport::MakeSection()
{
    auto section = std::make_unique<CSystemArray>();
    // The definitions take indexes 0, 1, 2 ... in part-list order.
    section->ClearAll();
    for (const CMusicXmlReader::PartSummary& part : m_reader.m_parts) {
        // Programs outside 0 to 127 become 0: -1 and 128 both do, while 127 stays.
        const int program = part.program < 0 || part.program > 127 ? 0 : part.program;
        auto definition = std::make_unique<CInstrumentDlg>();
        definition->DeleteStaves();
        CClef* staff = definition->AddStaff();
        definition->m_currentStaff = 0;
        staff->m_clef = CClef::clefG;
        staff->m_tablature = 0;
        staff->m_voicesShown = CClef::voicesUpper;
        definition->m_pageClef = CClef::clefG;
        definition->m_pageNotationMode = 0;
        definition->m_pageVoices = CClef::voicesUpper;
        for (CClef* s : definition->GetStaves())
            if (s) s->m_spacingBelow = 3;
        definition->m_pageSpacing = 3;
        definition->SetName(CString::FromUtf8(part.name));
        definition->m_midi.m_program = static_cast<BYTE>(program);
        definition->m_midi.m_patchName = CString(GeneralMidiProgramName(program));
        definition->SetGlyphSet(1);
        // Until the systems take them, the chords belong to the definition.
        definition->m_voice1.SetOwning(true);
        definition->m_voice2.SetOwning(true);
        section->m_definitions.Add(definition.release());
    }
    section->m_titleBlock.m_text = CString::FromUtf8(m_reader.m_movementTitle);
    section->m_authorBlock.m_text = CString::FromUtf8(m_reader.m_composer);
    section->m_commentsBlock.m_text = CString::FromUtf8(m_reader.m_workTitle);
    return section;
}

std::unique_ptr<CSystemArray> MusicXMLImport::BuildSection(const MusicXML2::Scorvinelement& tags)
{
    std::unique_ptr<CSystemArray> section = MakeSection();
    m_section = section.get();
    // Clears the borrowed pointers on return and on an exception alike. Declared after section, it
    // is destroyed first, so they are gone before a failed build frees the section.
    struct Forget {
        MusicXMLImport& self;
        ~Forget()
        {
            self.m_section = nullptr;
            self.m_currentDefinition = nullptr;
            self.m_currentVoice = nullptr;
        }
    } forget{*this};
    BuildFromTags(tags);
    section->LayOutImported(CSystemArray::kClearForcedBarLines);
    return section;
}

int ImportMusicXmlFile(CPellarkDoc& document, const MusicXMLImport::FileChooser& chooser)
{
    // The target must be set before OnNewDocument runs, or the finished section would be dropped.
    MusicXMLImport import;
    import.m_target = &document;
    import.m_chooseFile = chooser;
    if (!import.OnNewDocument()) return 0;
    document.SetModifiedFlag(true);
    return 1;
}
