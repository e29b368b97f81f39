#pragma once
// Brings one MusicXML file into a score document as a new section: one
// instrument definition per part of the part list, the notes, rests, bar
// lines, clefs, metres and texts of its staves. The section is built and laid
// out whole before the document receives it, so a failed import leaves the
// document as it was.
#include "framework/core/CString.h"
#include "interchange/musicxmlimport/MusicXmlReader.h"
#include "model/chords/ChordArray.h"

#include <functional>
#include <memory>
#include <string>

class CPellarkDoc;
class CSystemArray;
class CInstrumentDlg;

// An open slur of the staff being read, by slur number 1 to 8. Chord indexes
// are places in the work voice, steps the notes' diatonic steps.
struct MusicXmlSlurRecord {
    int startChord = 0;
    int startStep = 0;
    int endChord = 0;
    int endStep = 0;
    int active = 0;
    int above = 0;
    nNotes* startNote = nullptr; // not owned
    nNotes* endNote = nullptr;   // not owned
};

class MusicXMLImport {
public:
    static constexpr const char* kFilePattern = "*.xml;*.musicxml;*.mxl";
    static constexpr const char* kDialogTitle = "Open a MusicXML file...";
    static constexpr const char* kUnreadable = "Sorry, I am unable to read this file";
    static constexpr const char* kNoParts = "Sorry, I am unable to read the instrument data in this file";
    static constexpr int kSlurSlots = 8;

    // The open-file prompt: fills the path and answers true, or false when
    // the user cancels. The user interface installs the real dialog.
    using FileChooser = std::function<bool(const char* pattern, const char* title, std::string& path)>;

    MusicXMLImport() = default;
    MusicXMLImport(const MusicXMLImport&) = delete;
    MusicXMLImport& operator=(const MusicXMLImport&) = delete;
    ~MusicXMLImport();

    // Asks for the file, then imports it; 1 when a section was added.
    int OnNewDocument();
    // The import of a chosen file or of a file's bytes: 1 when the target
    // received the new section as its last and current one; 0 with the
    // message shown (and kept in LastError) when nothing changed.
    int ImportFile(const std::string& path);
    int ImportBuffer(const char* data, size_t size);
    const CString& LastError() const { return m_error; }
    // What made the file unreadable, in the reader's words; empty when the
    // message says all.
    const std::string& Reason() const { return m_reason; }

    // The section of the reader's parts and header texts, built from a tag
    // list and laid out; the steps of an import without the document.
    std::unique_ptr<CSystemArray> BuildSection(const MusicXML2::Scorvinelement& tags);
    // The builder over the tags, into the section being made.
    void BuildFromTags(const MusicXML2::Scorvinelement& tags);

    CPellarkDoc* m_target = nullptr; // not owned
    FileChooser m_chooseFile;
    nChordArray m_workVoice;
    MusicXmlSlurRecord m_slurs[kSlurSlots];
    CMusicXmlReader m_reader;
    CSystemArray* m_section = nullptr;     // the section being built
    nChordArray* m_currentVoice = nullptr; // the work voice once a staff tag was read
    CInstrumentDlg* m_currentDefinition = nullptr;
    int m_secondStaff = 0;
    int m_previousStaff = 0;
    int m_clefSeen = 0;
    int m_metreSeen = 0;
    int m_currentPart = 0;

private:
    int ImportRead();
    int Fail(const CString& message);
    std::unique_ptr<CSystemArray> MakeSection();

    CString m_error;
    std::string m_reason;
};

// The "Import MusicXML file" command of a score document: 1 when a section
// was added (the document is then marked modified).
int ImportMusicXmlFile(CPellarkDoc& document, const MusicXMLImport::FileChooser& chooser);
