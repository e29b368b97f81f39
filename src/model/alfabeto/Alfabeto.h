#pragma once
// The alfabeto chart of an instrument: chords of baroque guitar music, each
// tagged with the capital letter that stands for it. The tag is the chord's
// first type-2 meta event, whose value 1 holds the letter's code.
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "model/chords/Chord.h"
#include "model/fonts/FontRecords.h"

#include <functional>

class XMLWriter;

// What the chart needs of the user interface; dialogs live outside the model.
struct AlfabetoPrompts {
    // OK/Cancel question; true for OK. Without one the existing chord is kept.
    std::function<bool(const CString& text, const CString& caption)> confirm;
    // A message to show. Without one nothing is shown.
    std::function<void(const CString& text)> message;
    // Runs the "Alfabeto function" dialog on the chart's letter and name
    // fields; true for OK. Without one the proposed letter is accepted.
    std::function<bool(class CAlfabeto& chart)> runDialog;
};
void SetAlfabetoPrompts(AlfabetoPrompts prompts);

class CAlfabeto : public CObject {
    DECLARE_SERIAL(CAlfabeto)

public:
    static constexpr int kLetterType = 2;   // meta event carrying the letter
    static constexpr WORD kPlusLetter = 91; // '[', shown as "+"

    CAlfabeto();
    CAlfabeto(const CAlfabeto&) = delete;
    CAlfabeto& operator=(const CAlfabeto&) = delete;
    ~CAlfabeto() override = default;

    // The first chord whose first type-2 event carries the letter, and its
    // index; null and index = count when there is none.
    nChord* FindChordByLetter(WORD letter, int& index) const;
    nChord* FindChordByLetter(WORD letter) const
    {
        int index = 0;
        return FindChordByLetter(letter, index);
    }
    // Adds a copy of the chord under the letter, replacing a chord that has
    // it when the user agrees; 1 when added, 0 when the existing one was kept.
    int AssignLetter(WORD letter, const nChord& chord);
    // First of 'A'-'Z' no chord uses; '[' when all are taken.
    WORD ProposeLetter() const;
    // Proposes a letter, runs the dialog and assigns the chosen letter; 1 when
    // assigned, 0 when cancelled.
    int RunForChord(const nChord& chord);
    // Runs the "Alfabeto function" dialog on the letter and name fields;
    // true for OK, and true when no dialog is installed.
    bool RunDialog();
    // Copies font, sizes, switch and copies of the chords; returns 1.
    int CopyTo(CAlfabeto& target) const;

    // Own-XML "alfabeto" element; nothing for an empty chart. fretOf gives
    // the fret of a note's pitch code on its course.
    void WriteXml(XMLWriter& writer, const std::function<int(int pitch, int course)>& fretOf) const;
    void Serialize(CArchive& ar) override;

    // What typing a character into the letter field stores: capitals (lower
    // case raised), '[' and '+' (both 91); anything else 0.
    static WORD LetterFromTyped(char16_t ch);
    // The letter as drawn: 91 as "+", and "*" after it when starred.
    static CString GetLetterText(WORD letter, bool starred = false);

    int GetCount() const { return m_chords.GetSize(); }
    nChord* GetChord(int i) const { return m_chords.GetAt(i); }

    dfLogFont m_font;
    double m_scale = 100.0;
    int m_sizeWords[2] = {0, 0};
    int m_switch = 1;
    CObjectArray<nChord> m_chords;
    // Fields of the dialog.
    CString m_letter; // at most one character
    CString m_chordName;
};
