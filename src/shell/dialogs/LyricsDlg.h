#pragma once
// "Lyrics editor": the text events of chords. For lyrics the user walks the
// chords of a voice typing a syllable or word on each, or hands a whole line
// to the following chords; a caption or a footnote is one text. A "+" in the
// edit stands for a line break of the stored text.
#include "framework/ui/DialogBase.h"
#include "model/fonts/FontRecords.h"

class CMetaEvent;
class nChordArray;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class CLyricsDlg : public CDialogBg {
public:
    enum Mode { kLyrics = 0, kCaption = 5, kFootnote = 23 };

    // voice may be null for a caption or a footnote; cursor is a chord index.
    CLyricsDlg(int mode, nChordArray* voice, int cursor, QWidget* parent = nullptr);

    int Cursor() const { return m_cursor; }
    // The edit's text with each "+" a line break, as it is stored.
    CString StoredText() const;
    void SetText(const CString& stored);

    // The dialog's commands.
    void OnNextChord();
    void OnPreviousChord();
    void OnResetPositions();
    void OnAlignAll();
    void OnProcessLine();
    void OnClearAll();

    int m_mode;
    dfLogFont m_font;
    int m_border = 0;
    int m_shaded = 0;
    int m_third = 0;
    CString m_text;
    int m_spacing = 0;
    // The event being edited, when there is one. "Clear all" marks it for
    // removal (type 255) instead of deleting it under its editor, and drops
    // this link: the editor then stores nothing more.
    CMetaEvent* m_event = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void StoreAtCursor();
    void LoadAtCursor();
    void EnableChordButtons();
    void ReadControls();
    void ChooseFont();

    nChordArray* m_voice;
    int m_cursor;
    QPlainTextEdit* m_edit = nullptr;
    QSpinBox* m_spacingBox = nullptr;
    QCheckBox* m_borderBox = nullptr;
    QCheckBox* m_shadedBox = nullptr;
    QPushButton *m_next = nullptr, *m_previous = nullptr, *m_reset = nullptr, *m_align = nullptr, *m_process = nullptr,
                *m_clear = nullptr, *m_fontButton = nullptr;
};
