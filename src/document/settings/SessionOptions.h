#pragma once
// The user's preferences and their options file "PellarkProfile.ini" (an
// archive, not a text file). The "Session options" dialog edits them.
#include "framework/core/Archive.h"
#include "framework/gdi/GdiObjects.h"
#include "model/fonts/FontRecords.h"
#include "model/instruments/InstrumentDlg.h"

#include <memory>
#include <string>

class CSessionOptionsDlg : public CObject {
public:
    static constexpr int kFormat = 8;
    static constexpr int kMaxUndoDepth = 100;
    static constexpr const char* kFileName = "PellarkProfile.ini";

    CSessionOptionsDlg();
    // Stores the current format; loads any format from 0 on. A damaged
    // file gives a default instrument with one staff and the message
    // "Illegible default file"; the values read before the damage stay.
    void Serialize(CArchive& ar) override;
    // Writes the file atomically, into the templates folder when path is
    // empty; false with the message "Unable to create
    // options settings file " + path when it cannot be written.
    bool SaveOptionsFile(const std::string& path, CString* message = nullptr);
    // False when the file cannot be read; *message tells a damaged file.
    bool LoadOptionsFile(const std::string& path, CString* message = nullptr);

    CInstrumentDlg& DefaultInstrument() { return *m_defaultInstrument; }
    // The screen and page background brushes made anew from their colours.
    void CreateBackgroundBrush();
    // A fresh definition with one staff.
    void ResetDefaultInstrument();
    // Makes this default instrument the one every new section and new
    // instrument copies; these options must outlive the sections made.
    void InstallDefaultInstrument();

    dfLogFont m_titleFont;
    std::unique_ptr<CInstrumentDlg> m_defaultInstrument;
    int m_format = kFormat;
    CBrush m_screenBrush, m_pageBrush;
    int m_openLastDocument = 0;
    int m_usePaperTexture = 0;
    int m_midiDevice = 0;
    int m_consoleSwitch = 0;
    CString m_paperTexture;
    CString m_midiToWavPath, m_xmlPath, m_typesetterPath, m_templatesPath;
    int m_undoDepth = 24;
    int m_patternedBackgrounds = 0;
    COLORREF m_screenColor = 0x000000;
    COLORREF m_pageColor = 0xFAFAFA;
    int m_defaultZoom = 100;
    int m_viewTrackers = 1;
    CString m_smallFont;
    CString m_lastMessage; // "Illegible default file" after a damaged load
};
