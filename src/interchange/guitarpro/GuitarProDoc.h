#pragma once
// Brings one Guitar Pro 3, 4 or 5 file into a score document as a new
// section: one instrument definition per track that holds notes, with the
// track's tuning, its beats as chords and its bars as bar lines. The whole
// section is built and laid out before it is handed to the document, so a
// failed import leaves the document as it was.
#include "framework/core/CString.h"
#include "interchange/guitarpro/GpImport.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class CPellarkDoc;
class CSystemArray;
class CInstrumentDlg;
class nChord;
class nChordArray;
class nNotes;

class GuitarProDoc {
public:
    static constexpr const char* kFilePattern = "*.gp4;*.gp3;*.gp5";
    static constexpr const char* kDialogTitle = "Open a GuitarPro file...";
    static constexpr const char* kUnreadable = "Unable to import this GuitarPro file...\n"
                                               "Only GP3, GP4, GP5 formats are supported";
    static constexpr const char* kNoNotes = "This GuitarPro file holds no notes: nothing was imported";

    // The open-file prompt: fills the path and answers true, or false when
    // the user cancels. The user interface installs the real dialog.
    using FileChooser = std::function<bool(const char* pattern, const char* title, std::string& path)>;

    GuitarProDoc() = default;
    GuitarProDoc(const GuitarProDoc&) = delete;
    GuitarProDoc& operator=(const GuitarProDoc&) = delete;

    // Asks for the file, then imports it. Nonzero when a section was added.
    int OnNewDocument();
    // The import of a chosen file: reads it, builds the section and appends
    // it as the owner's current section. 0 with the message shown (and kept
    // in LastError) when nothing was added.
    int ImportFile(const std::string& path);
    // The same for what the reader already holds.
    int ImportSong();
    const CString& LastError() const { return m_error; }

    // The steps of the import, one track or one record at a time.
    int ImportTracks(CSystemArray& section, const corvin::gp::gp_track& track, CInstrumentDlg& definition);
    // Bar records by the first beat of the bar's first voice.
    static std::map<int, const corvin::gp::gp_bar*> BuildBarMap(const corvin::gp::gp_track& track);
    void AddBarStart(CSystemArray& section, nChordArray& voice, const corvin::gp::gp_bar& bar);
    void AddKeyChange(CSystemArray& section, nChordArray& voice, int key);
    // Ties the note to the note on its course in the last chord of the
    // voice; false when there is none.
    static bool ResolveTie(const nChordArray& voice, nNotes& note);
    static void ApplyNoteAttributes(nChord& chord, const std::map<int, int>& attributes, nNotes& note);
    static void ImportSongInfo(const std::map<std::string, std::string>& info, CSystemArray& section);

    CPellarkDoc* m_owner = nullptr; // not owned
    FileChooser m_chooseFile;
    corvin::gp::gp_import m_reader;
    int m_trackCount = 0;
    int m_barCount = 0;
    int m_metreTaken = 0;
    int m_keyTaken = 0;

private:
    std::unique_ptr<CSystemArray> BuildSection(int& notes);
    int Fail(const CString& message);

    CString m_error;
    int m_dynamic = 0; // the last dynamic level of the track, for its events
};

// The "Import GuitarPro" command of a score document: 1 when a section was
// added (the document is then marked modified).
int ImportGuitarProFile(CPellarkDoc& document, const GuitarProDoc::FileChooser& chooser);
