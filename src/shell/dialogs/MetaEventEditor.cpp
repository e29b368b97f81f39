/*
 * Opens the dialog that fits a meta-event's type and moves values between the two. Each Edit
 * function unpacks the event's text and value1 to value3 into the dialog's members, runs it and
 * packs the members again after OK. The result is 1 when the dialog was confirmed, even if no
 * value differs, and 0 on Cancel. EditMetaEvent picks the function, falling back on dialogs
 * registered by type, and InstallMetaEventEditor hooks it up with a source for the page, voice and
 * cursor. Where a function takes which, it selects one of two sets of placement values in the same
 * event.
 */
#include "shell/dialogs/MetaEventEditor.h"

#include "document/settings/PageSettings.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/TempoDlg.h"
#include "framework/ui/UiPrompts.h"
#include "model/chords/MetaEvent.h"
#include "shell/dialogs/EventDialogs.h"
#include "shell/dialogs/LyricsDlg.h"

#include <algorithm>
#include <map>

namespace {

// A static inside a function is built on first use, so dialogs can be registered even while other
// static objects are still being initialised.
std::map<int, MetaEventDialog>& RegisteredDialogs()
{
    static std::map<int, MetaEventDialog> dialogs;
    return dialogs;
}

bool Accepted(QDialog& d)
{
    return d.exec() == QDialog::Accepted;
}

// Packed values can use bit 31, which makes the int negative. Working on the unsigned value keeps
// right shifts from dragging the sign bit along and lets left shifts reach the top bit.
unsigned U(int v)
{
    return static_cast<unsigned>(v);
}

// Gives the index of the page font for a text event. Any type other than lyric and caption gets
// the footnote font.
int FontFor(int type)
{
    switch (type) {
    case MetaType::Lyric: return CPageDlg::kLyrics;
    case MetaType::Caption: return CPageDlg::kCaptions;
    default: return CPageDlg::kFootnotes;
    }
}

int EditText(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    const bool lyrics = e.type == MetaType::Lyric;
    CLyricsDlg d(e.type, lyrics ? cx.voice : nullptr, cx.cursor, cx.parent);
    d.m_text = e.text;
    d.m_spacing = e.GetVerticalStep(which);
    // Border is bit 1 and shading bit 2 of value2, so 6 means both. The write after OK uses the
    // same two bits.
    d.m_border = (e.value2 >> 1) & 1;
    d.m_shaded = (e.value2 >> 2) & 1;
    d.m_event = &e;
    if (cx.page) d.m_font = cx.page->m_fonts[size_t(FontFor(e.type))];
    if (!Accepted(d)) return 0;
    if (!d.m_event) return 1; // "Clear all" took the event away
    // A lyric goes to the chord at the cursor through the dialog; without a
    // voice it is the event's own text.
    if (!lyrics || !cx.voice) e.text = d.m_text;
    if (!lyrics) e.SetVerticalStep(d.m_spacing, which);
    e.value2 = (d.m_border ? 2 : 0) | (d.m_shaded ? 4 : 0);
    // The font belongs to the page settings and not to the event, so it is written back there.
    // Without a page the choice is dropped.
    if (cx.page) cx.page->m_fonts[size_t(FontFor(e.type))] = d.m_font;
    return 1;
}

int EditTimeSignature(CMetaEvent& e, const MetaEditContext& cx)
{
    CTimeSignatureDlg d(cx.parent);
    // A zero in either value means not set yet and is shown as 4.
    d.m_beats = e.value2 ? e.value2 : 4;
    d.m_beatValue = e.value3 ? e.value3 : 4;
    d.m_visible = e.value1 & 1;
    d.m_verticalShift = (e.value1 >> 1) & 1;
    d.m_numeratorOnly = (e.value1 >> 2) & 1;
    // The common-time character always asks for the symbol.
    d.m_symbol = ((e.value1 >> 3) & 1) || e.text == CString(u"\u7565");
    d.m_size = int(U(e.value1) >> 16) + 50;
    if (cx.page) d.m_font = &cx.page->m_fonts[CPageDlg::kSignatures];
    if (!Accepted(d)) return 0;
    if (d.m_deleteMe) {
        // The event is only marked; it stays in its chord and its other values are left alone.
        e.type = MetaType::Deleted;
        return 1;
    }
    e.value2 = d.m_beats;
    e.value3 = d.m_beatValue;
    // The upper 16 bits hold the size less 50 and the low four bits the flags. A visible signature
    // at 80 percent gives 30 << 16 | 1 = 1966081, which reads back as 30 + 50 and visible.
    e.value1 = ((d.m_size - 50) << 16) | (d.m_visible ? 1 : 0) | (d.m_verticalShift ? 2 : 0) |
               (d.m_numeratorOnly ? 4 : 0) | (d.m_symbol ? 8 : 0);
    return 1;
}

// Each value of which has its own byte of line heights, its own four wavy bits and its own depth.
// For 0 these are bits 8 to 15 and 28 to 31 of value1 and value3; otherwise bits 16 to 23 and 24
// to 27 and value2. Editing one side must leave the bits of the other as they are.
int EditLegato(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    const int lineShift = which ? 16 : 8;
    const int wavyShift = which ? 24 : 28;
    int& depth = which ? e.value2 : e.value3;
    const unsigned lines = (U(e.value1) >> lineShift) & 0xFF;
    LegatoDlg d(cx.parent);
    d.m_beginLine = int(lines & 15);
    d.m_endingLine = int(lines >> 4);
    d.m_steps = e.value1 & 0xFF;
    d.m_depth = depth;
    d.m_text = e.text;
    d.m_wavy = ((U(e.value1) >> wavyShift) & 15) != 0;
    if (!Accepted(d)) return 0;
    if (d.m_deleteMe) {
        e.type = MetaType::Deleted;
        return 1;
    }
    if (d.m_undoOffset) e.location = EventLocation();
    // The dialog gives back -7..7, so 7 is added to make each height fit four bits, with the
    // ending line in the upper four. Begin -2 and ending 3 become 5 and 10, packed as 0xA5.
    const unsigned packed = (U(d.m_endingLine + 7) & 15) << 4 | (U(d.m_beginLine + 7) & 15);
    unsigned v = (U(e.value1) & ~(0xFFu << lineShift)) | packed << lineShift;
    // All four wavy bits are set or cleared together, while reading takes any one of them as wavy.
    v = d.m_wavy ? v | (0xFu << wavyShift) : v & ~(0xFu << wavyShift);
    e.value1 = int(v);
    depth = d.m_depth;
    return 1;
}

int EditFiguredBass(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    // A reference, so that the assignment after OK reaches the same field that was read.
    int& above = which ? e.value2 : e.value3;
    CContinuoDlg d(cx.parent);
    d.m_text = e.text;
    d.m_above = above;
    // The stored step may lie outside what the dialog offers, so it is brought into 0..15 first;
    // OK then stores the limited value.
    d.m_space = std::clamp(e.GetVerticalStep(which), 0, 15);
    if (!Accepted(d)) return 0;
    e.text = d.m_text;
    above = d.m_above;
    e.SetVerticalStep(d.m_space, which);
    return 1;
}

// Key changes keep their sharps in bit 4 of value 3, as every reader of
// them takes it; the minor flag goes to bit 5.
constexpr int kKeyInserted = 256, kKeySharps = 16, kKeyMinor = 32, kClefInserted = 65536;

int EditClefChange(CMetaEvent& e, const MetaEditContext& cx)
{
    CClefChange d(cx.parent);
    // An event with both values at zero has nothing to show yet, so the dialog keeps its own
    // defaults.
    if (e.value1 != 0 || e.value3 != 0) {
        d.m_insertClef = (e.value1 & kClefInserted) != 0;
        d.m_clef = d.m_insertClef ? (e.value1 & 0xFFFF) : -1;
        d.m_raise = std::clamp(e.value2, -12, 12);
        d.m_insertKey = (e.value3 & kKeyInserted) != 0;
        d.m_alterations = e.value3 & 7;
        d.m_sharp = (e.value3 & kKeySharps) != 0;
        d.m_minor = (e.value3 & kKeyMinor) != 0;
    }
    if (!Accepted(d)) return 0;
    if (d.m_insertClef) {
        // With no clef chosen the dialog holds -1, whose set bits would swamp the flag and the
        // clef number, so it is stored as clef 0.
        e.value1 = std::max(d.m_clef, 0) | kClefInserted;
        e.value2 = d.m_raise;
    } else {
        e.value1 = e.value2 = 0;
    }
    // Three alterations, sharp and minor, give 3 + 256 + 16 + 32 = 307. Without a key the whole
    // value is 0, so no stale flags remain.
    e.value3 =
        d.m_insertKey ? d.m_alterations | kKeyInserted | (d.m_sharp ? kKeySharps : 0) | (d.m_minor ? kKeyMinor : 0) : 0;
    return 1;
}

int EditAction(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    CEndingDlg d(cx.parent);
    // An empty text leaves the dialog's default of "First ending" in place.
    if (!e.text.IsEmpty()) d.m_text = e.text;
    d.m_length = std::clamp(e.value2, 0, 96);
    // The type is an index into TypeNames, so a stored value beyond the list is cut back to its
    // last entry.
    d.m_type = std::clamp(e.value3, 0, int(CEndingDlg::TypeNames().size()) - 1);
    d.m_top = std::clamp(e.GetVerticalStep(which), 0, 12);
    if (!Accepted(d)) return 0;
    e.text = d.m_text;
    e.value2 = d.m_length;
    e.value3 = d.m_type;
    e.SetVerticalStep(d.m_top, which);
    return 1;
}

int EditTempo(CMetaEvent& e, const MetaEditContext& cx)
{
    // The beat's glyph and its companion byte move to values 2 and 3 first.
    e.value2 = int((U(e.value1) >> 16) & 0xFF);
    e.value3 = int((U(e.value1) >> 24) & 0xFF);
    CTempoDlg d(cx.parent);
    // The tempo takes the low 12 bits, 0 to 4095.
    d.m_value = e.value1 & 0xFFF;
    if (!Accepted(d)) return 0;
    e.value1 = d.m_value;
    return 1;
}

// Borrows the tempo dialog with another caption and a range of 1 to 24. A count of 0 is shown as
// 1, the lowest value allowed.
int EditRepeatCount(CMetaEvent& e, const MetaEditContext& cx)
{
    CTempoDlg d(cx.parent);
    d.m_caption = "Number of bars:";
    d.m_minimum = 1;
    d.m_maximum = 24;
    d.m_tickFrequency = 1;
    d.m_value = e.value2 ? e.value2 : 1;
    if (!Accepted(d)) return 0;
    e.value2 = d.m_value;
    return 1;
}

int EditWedge(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    CCrescendo d(cx.parent);
    // The dialog takes any mode other than 0 as "Rasgueado", so the type itself serves as the
    // mode.
    d.m_mode = e.type == MetaType::Rasgueado ? MetaType::Rasgueado : 0;
    d.m_horizontal = e.value2;
    d.m_volume = e.value3;
    d.m_vertical = e.GetVerticalStep(which);
    if (!Accepted(d)) return 0;
    e.value2 = d.m_horizontal;
    e.value3 = d.m_volume;
    e.SetVerticalStep(d.m_vertical, which);
    return 1;
}

int EditChordName(CMetaEvent& e, const MetaEditContext& cx)
{
    QString answer = ToQString(e.text);
    // Only Cancel is turned away here; a confirmed empty answer clears the name.
    if (!UiPrompts().GetText(cx.parent, "Enter a new chord name:", answer)) return 0;
    e.text = ToCString(answer);
    return 1;
}

constexpr int kPrintFullUrl = 4096;

int EditHyperlink(CMetaEvent& e, const MetaEditContext& cx)
{
    CMetaHyperlink d(cx.parent);
    d.m_kind = e.value1;
    // The address before the bar, which following the link opens, and the
    // caption after it, which the staff shows.
    const int bar = e.text.Find(u'|');
    // The first bar splits the text, so a caption may contain further bars. A text without one is
    // all caption; OK writes the bar even when the address is empty, which keeps the two parts
    // apart on the next reading.
    d.m_url = bar < 0 ? CString() : e.text.Left(bar);
    d.m_caption = bar < 0 ? e.text : e.text.Mid(bar + 1);
    d.m_section = e.value2 & 0xFF;
    d.m_bar = (e.value2 >> 8) & 0xFF;
    d.m_fullUrl = (e.value2 & kPrintFullUrl) != 0;
    d.m_sectionCount = cx.sectionCount;
    if (!Accepted(d)) return 0;
    e.value1 = std::max(d.m_kind, 0);
    e.value3 = e.value1;
    CString text = d.m_url;
    text += u'|';
    text += d.m_caption;
    e.text = text;
    e.value2 = (d.m_bar << 8) | d.m_section | (d.m_fullUrl ? kPrintFullUrl : 0);
    return 1;
}

int EditBracket(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    // value3 holds two heights of 16 bits each, the lower half for a nonzero which and the upper
    // half for 0. The write after OK clears and fills only the half that was read.
    const int shift = which ? 0 : 16;
    CMeta_LBracketDlg d(cx.parent);
    d.m_height = int((U(e.value3) >> shift) & 0xFFFF);
    d.m_facesLeft = e.value2 & 1;
    d.m_type = (e.value2 >> 1) & 7;
    d.m_thickness = e.value2 >> 8;
    if (!Accepted(d)) return 0;
    e.value3 = int((U(e.value3) & ~(0xFFFFu << shift)) | U(d.m_height) << shift);
    // Bit 0 is the direction, bits 1 to 3 the type and bits 8 and up the thickness. Thickness 3,
    // type 2, facing left: (384 | 2) * 2 + 1 = 773, and 773 >> 8 gives 3 again.
    e.value2 = ((d.m_thickness * 128) | (std::max(d.m_type, 0) & 7)) * 2 | (d.m_facesLeft ? 1 : 0);
    return 1;
}

int EditDynamic(CMetaEvent& e, const MetaEditContext& cx)
{
    CDynamicCtrl d(cx.parent);
    d.m_type = e.value3 >> 16;
    d.m_volume = e.value3 & 0xFF;
    d.m_extent = e.value2;
    if (!Accepted(d)) return 0;
    // The type sits above bit 16 and the volume in the low byte: type 3 at volume 80 is 196688. A
    // missing choice of -1 is stored as type 0.
    e.value3 = std::max(d.m_type, 0) * 65536 | (d.m_volume & 0xFF);
    e.value2 = d.m_extent;
    return 1;
}

} // namespace

int EditMetaEvent(CMetaEvent& e, int which, const MetaEditContext& cx)
{
    switch (e.type) {
    case MetaType::Lyric:
    case MetaType::Caption:
    case MetaType::Footnote: return EditText(e, which, cx);
    case MetaType::TimeSignature: return EditTimeSignature(e, cx);
    case MetaType::Legato: return EditLegato(e, which, cx);
    case MetaType::FiguredBass: return EditFiguredBass(e, which, cx);
    case MetaType::ClefChange: return EditClefChange(e, cx);
    case MetaType::ExtendedAction: return EditAction(e, which, cx);
    case MetaType::Tempo: return EditTempo(e, cx);
    case MetaType::Crescendo:
    case MetaType::Rasgueado: return EditWedge(e, which, cx);
    case MetaType::ChordName: return EditChordName(e, cx);
    case MetaType::Hyperlink: return EditHyperlink(e, cx);
    case MetaType::Bracket: return EditBracket(e, which, cx);
    case MetaType::Dynamic: return EditDynamic(e, cx);
    case MetaType::RepeatCount: return EditRepeatCount(e, cx);
    default: break;
    }
    // Reached only by types without a case above, so a dialog registered for one of those types is
    // never called. A type with no dialog at all returns 0, the same as Cancel.
    const auto& registered = RegisteredDialogs();
    const auto found = registered.find(e.type);
    return found != registered.end() && found->second ? found->second(e, which, cx) : 0;
}

// A second registration for a type replaces the first, and an empty dialog removes the entry.
void SetMetaEventDialog(int type, MetaEventDialog dialog)
{
    if (dialog)
        RegisteredDialogs()[type] = std::move(dialog);
    else
        RegisteredDialogs().erase(type);
}

void InstallMetaEventEditor(MetaEditContextSource context)
{
    if (!context) {
        SetMetaEventEditor(nullptr);
        return;
    }
    // The context source is called anew for each edit, so every dialog gets the page, voice and
    // cursor of that moment and not those at installation. An empty source uninstalls the editor
    // above.
    SetMetaEventEditor(
        [context = std::move(context)](CMetaEvent& e, int which) { return EditMetaEvent(e, which, context()); });
}
