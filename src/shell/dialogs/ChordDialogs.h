#pragma once
// The chord effect, chord properties and grace-note group dialogs, with the
// words they are loaded from and stored into.
#include "framework/core/CString.h"
#include "framework/core/Types.h"
#include "framework/ui/DialogBase.h"

class CMetaEvent;
class CTabInstrument;
class nChord;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
struct MetaEditContext;

// "Chord effect": the effect of a chord, held in its second flags word.
class CChordEffectDlg : public CDialogBg {
public:
    explicit CChordEffectDlg(QWidget* parent = nullptr);

    int m_type = 0;      // "Strum" .. "Breath"
    int m_up = 0;        // strum upwards
    int m_speed = 0;     // "Whole" .. "Quarter"
    int m_steps = 0;     // 0..15
    int m_alignment = 0; // 0 "Left", 1 "Right"
    int m_visible = 0;

    // The members from an effect word, and the word they make.
    void Load(WORD effect);
    WORD Effect() const;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QComboBox *m_typeBox = nullptr, *m_speedBox = nullptr, *m_alignmentBox = nullptr;
    QCheckBox *m_upBox = nullptr, *m_visibleBox = nullptr;
    QSpinBox* m_stepsBox = nullptr;
};

// "Grace notes group": the figure of a grace-note event.
class CGraceNotesDlg : public CDialogBg {
public:
    explicit CGraceNotesDlg(QWidget* parent = nullptr);

    int m_code = 0;      // ornament type code; 64 added when descending
    int m_listIndex = 0; // of the type list
    int m_ligature = 1;
    int m_above = 0;
    int m_ternary = 0;
    int m_flagIndex = 3; // "16th note"
    int m_deleteMe = 0;
    int m_downStem = 0;
    int m_tabFlag = 0;
    int m_descending = 0;
    int m_rotations = 0; // -7..7, sharps when positive
    int m_offset = 0;    // start position, -7..7
    int m_straight = 0;

    // The type codes of the list, in list order.
    static const int* TypeCodes();
    // The event's pattern and options into the members, and back.
    void Load(const CMetaEvent& e);
    void Store(CMetaEvent& e) const;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void ShowKey();

    QComboBox *m_typeBox = nullptr, *m_flagBox = nullptr;
    QCheckBox *m_descendingBox = nullptr, *m_ligatureBox = nullptr, *m_aboveBox = nullptr, *m_straightBox = nullptr,
              *m_ternaryBox = nullptr, *m_downBox = nullptr, *m_tabFlagBox = nullptr, *m_deleteBox = nullptr;
    QSpinBox *m_offsetBox = nullptr, *m_rotationsBox = nullptr;
    QLabel* m_keyText = nullptr;
};

// The editor of grace-note events (type 38) for the meta-event editor.
int EditGraceNotesEvent(CMetaEvent& e, int which, const MetaEditContext& context);

// "Chord Properties": the strings of a chord of a chord chart. OK writes the
// string rows into the chord's notes; "Asterixed" is the caller's.
class CChordProperties : public CDialogBg {
public:
    static constexpr int kStrings = 6;
    CChordProperties(nChord& chord, const CTabInstrument& instrument, QWidget* parent = nullptr);

    int m_frets[kStrings] = {-1, -1, -1, -1, -1, -1}; // -1: no note on that string
    int m_barre[kStrings] = {};
    CString m_description, m_letter;
    int m_allowDiapason = 0;
    int m_diapason = -1;
    int m_asterisked = 0;

    QSpinBox* Fret(int i) const { return m_fretBoxes[i]; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    // The string's edit takes -1 as "no note" and is read only then.
    void ShowFret(int i, int value);
    int Strings() const;

    nChord& m_chord;
    const CTabInstrument& m_instrument;
    QSpinBox* m_fretBoxes[kStrings] = {};
    QCheckBox* m_barreBoxes[kStrings] = {};
    QLabel* m_pitchLabels[kStrings] = {};
    QLabel *m_descriptionLabel = nullptr, *m_letterLabel = nullptr;
    QCheckBox *m_allowBox = nullptr, *m_asteriskBox = nullptr;
    QSpinBox* m_diapasonBox = nullptr;
};

// Runs the chord properties on a chart chord; the star in and out; false for Cancel.
bool RunChordProperties(QWidget* parent, nChord& chord, const CTabInstrument& instrument, const CString& title,
                        bool& asterisked);
