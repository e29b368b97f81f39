#pragma once
// "Fonts and Colors": the instrument sheet's page of the fonts, size
// adjustments and colours of a tablature instrument's letters, its flags and
// ornaments, its alfabeto and the staff notation, and the colours of seven
// kinds of score elements. It writes into the objects it is given at once.
#include "framework/core/CString.h"
#include "framework/core/Types.h"
#include "framework/ui/DialogBase.h"

#include <array>

class CNotationFont;
class COrnamentTable;
class CTabInstrument;
class QLabel;
class QSlider;

class CTabFontsDlg : public CPropPageBg {
public:
    enum Group { kTablature, kFlags, kNotation, kAlfabeto, kGroupCount };
    static constexpr int kElementCount = 7;

    CTabFontsDlg(CTabInstrument& instrument, CNotationFont& notation, COrnamentTable& colours);

    // The line under a group's font: "%s - Size %d" ("- Weight %d" for glyph fonts).
    CString Description(int group) const;
    QSlider* Slider(int group) const { return m_sliders[static_cast<size_t>(group)]; }

protected:
    void OnInitDialog() override;

private:
    void TakeModelValues();
    void OnFamily(int group);
    void OnSlider(int group, int value);
    void OnGroupColour(int group);
    void OnElementColour(int element);
    void OnDefaultColours();
    void ShowDescriptions();
    void ShowSwatches();
    COLORREF GroupColour(int group) const;
    void SetGroupColour(int group, COLORREF c);
    COLORREF ElementColour(int element) const;
    void SetElementColour(int element, COLORREF c);

    CTabInstrument& m_instrument;
    CNotationFont& m_notation;
    COrnamentTable& m_colours;
    std::array<COLORREF, kGroupCount> m_groupColours{};
    std::array<int, kGroupCount> m_adjustments{};
    std::array<QSlider*, kGroupCount> m_sliders{};
    std::array<QLabel*, kGroupCount> m_shown{}, m_groupSwatches{}, m_descriptions{};
    std::array<QLabel*, kElementCount> m_elementSwatches{};
};
