#include "view/staff/ColumnRoom.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/settings/PageSettings.h"
#include "framework/core/MulDiv.h"
#include "model/score/Score.h"
#include "view/fonts/FontRecordDraw.h"
#include "view/staff/PageDrawOptions.h"
#include "view/staff/StaffPainter.h"

namespace {

// The narrowest column, in hundredths of a millimetre: a letter or a note head and a little air.
constexpr int kNarrowestColumn = 300;

// The voices of a part whose events are drawn.
std::vector<const nChordArray*> VoicesWithTexts(const CInstrument& part)
{
    const CClef* staff = part.GetSize() > 0 ? part.GetAt(0) : nullptr;
    if (!staff || staff->m_hideMetaEvents || (part.m_definition && part.m_definition->m_hideMetaEvents)) return {};
    const int mode = staff->m_voicesShown;
    std::vector<const nChordArray*> out;
    if ((mode & 3) != 0) out.push_back(&part.m_voice2);
    if (mode == 0 || (mode & 2) != 0) out.push_back(&part.m_voice1);
    return out;
}

// Every voice of the system's parts.
std::vector<const nChordArray*> AllVoices(const CStaveArray& system)
{
    std::vector<const nChordArray*> voices;
    for (const CInstrument* part : system.items())
        if (part)
            for (const nChordArray* v : part->m_voices.voices) voices.push_back(v);
    return voices;
}

bool HasLyric(const nChord& c)
{
    for (const CMetaEvent* e : c.events.items())
        if (e && e->type == MetaType::Lyric && !e->text.IsEmpty()) return true;
    return false;
}

} // namespace

std::vector<int> LyricRoom(const BarAlignment& columns, CDC& dc, const CPageDlg* page)
{
    std::vector<int> least(static_cast<size_t>(std::max(0, columns.columns)), 0);
    if (least.empty()) return least;
    const PageDrawOptions opt = PageDrawOptionsFor(page, dc);
    dfLogFont font = page ? page->m_fonts[static_cast<size_t>(CPageDlg::kLyrics)] : dfLogFont();
    const float zoom = static_cast<float>(opt.draw.zoom);
    // The syllables as the lyric drawing covers them; the gap half a letter of their font.
    const auto width = [&](const CString& text) {
        SignBoundsDC probe(dc);
        return DrawAlignedText(font, probe, text, TA_BASELINE | TA_LEFT, false, 0, 0, zoom).Width();
    };
    const int gap = std::max(1, width(CString("n")) / 2);
    for (const auto& [voice, at] : columns.voices) {
        const int n = std::min(voice->GetSize(), static_cast<int>(at.size()));
        for (int i = 0; i < n; ++i) {
            const nChord* c = voice->GetAt(i);
            if (!c || !c->IsOrdinary() || !HasLyric(*c)) continue;
            int text = 0;
            for (const CMetaEvent* e : c->events.items())
                if (e && e->type == MetaType::Lyric && !e->text.IsEmpty()) text = std::max(text, width(e->text));
            double end = columns.columns;
            for (int j = i + 1; j < n; ++j)
                if (const nChord* next = voice->GetAt(j); next && next->IsOrdinary()) {
                    end = at[static_cast<size_t>(j)];
                    break;
                }
            const double start = at[static_cast<size_t>(i)];
            if (end <= start) continue;
            const int need = static_cast<int>(std::ceil((text + gap) / (end - start)));
            const int first = std::max(0, static_cast<int>(std::floor(start)));
            const int last = std::min(static_cast<int>(least.size()), static_cast<int>(std::ceil(end)));
            for (int k = first; k < last; ++k)
                least[static_cast<size_t>(k)] = std::max(least[static_cast<size_t>(k)], need);
        }
    }
    return least;
}

long long LeastLineWidth(const std::vector<int>& least, int floor)
{
    long long sum = 0;
    for (int w : least) sum += std::max(w, floor);
    return sum;
}

std::vector<int> WidenColumns(const std::vector<int>& least, int columnWidth, int width, int floor)
{
    if (std::none_of(least.begin(), least.end(), [&](int w) { return w > columnWidth; })) return {};
    floor = std::clamp(floor, 1, std::max(1, columnWidth));
    const auto widths = [&](double t) {
        std::vector<double> w;
        for (int l : least) w.push_back(std::max<double>(t, l));
        return w;
    };
    const auto sum = [](const std::vector<double>& w) {
        double s = 0;
        for (double v : w) s += v;
        return s;
    };
    std::vector<double> w = widths(columnWidth);
    if (sum(w) > width) {
        if (LeastLineWidth(least, floor) >= width) {
            // More text than line: every column gives up room alike.
            w = widths(floor);
            const double scale = width / sum(w);
            for (double& v : w) v *= scale;
        } else {
            // The columns without text narrow to the width t that fills the line.
            double lo = floor, hi = columnWidth;
            for (int k = 0; k < 40; ++k) {
                const double t = (lo + hi) / 2;
                (sum(widths(t)) > width ? hi : lo) = t;
            }
            w = widths(lo);
        }
    }
    std::vector<int> edges(1, 0);
    double x = 0;
    for (double v : w) {
        x += v;
        edges.push_back(static_cast<int>(std::floor(x)));
    }
    return edges;
}

int NarrowestColumn(CDC& dc, const CPageDlg* page)
{
    const PageDrawOptions opt = PageDrawOptionsFor(page, dc);
    GraphicUtil gu(&dc, &opt.draw);
    return std::max(1, gu.ScaleX(kNarrowestColumn));
}

SystemColumns LayOutSystemColumns(const CStaveArray& system, CDC& dc, const CPageDlg* page, int width,
                                  ULONGLONG positionWord)
{
    const PageDrawOptions opt = PageDrawOptionsFor(page, dc);
    GraphicUtil gu(&dc, &opt.draw);
    SystemColumns out;
    for (const CInstrument* part : system.items())
        if (part) out.columns = std::max(out.columns, part->m_voices.GetMaxSlotCount());
    const bool proportional = opt.hasPage && opt.proportional;
    // The parts' bar lines one above the other.
    if (system.GetSize() >= 2 && !proportional) {
        out.bars = BarAlignment::Of(AllVoices(system));
        out.columns = std::max(out.columns, out.bars.columns);
    } else if (system.GetSize() >= 2) {
        // Each voice first where its staff's own proportional spacing puts it.
        std::vector<BarAlignment::Natural> voices;
        std::vector<int> table;
        for (const CInstrument* part : system.items()) {
            if (!part) continue;
            const std::optional<ProportionalSpacing> p = ProportionalSpacing::For(
                part->m_voices, part->m_definition, width, out.columns, positionWord << 32, opt, gu.LogPixelsX());
            if (!p) continue;
            for (const nChordArray* v : part->m_voices.voices) {
                if (!v) continue;
                StaffPainter::LayoutColumns(*v, 0, width, p->columnWidth, true, p->pixelsPerTick, p->barSpacing, table,
                                            p->baseTick);
                voices.push_back({v, std::vector<double>(table.begin(), table.end())});
            }
        }
        out.bars = BarAlignment::Of(voices, true);
    }
    int columnWidth = MulDiv(MulDiv(opt.fixedColumnWidth, gu.LogPixelsX(), 254), opt.draw.zoom, 100);
    if (out.columns > 0 && static_cast<long long>(out.columns) * columnWidth > width) columnWidth = width / out.columns;
    out.columnWidth = std::max(1, columnWidth);
    if (proportional || out.columns <= 0) return out;

    // Lyrics wider than their columns widen them.
    std::vector<const nChordArray*> texts;
    for (const CInstrument* part : system.items())
        if (part)
            for (const nChordArray* v : VoicesWithTexts(*part)) texts.push_back(v);
    if (texts.empty()) return out;
    BarAlignment slots;
    const BarAlignment* positions = &out.bars;
    if (out.bars.voices.empty()) {
        slots = BarAlignment::Slots(texts);
        positions = &slots;
    }
    BarAlignment measured;
    measured.columns = out.columns;
    for (const auto& voice : positions->voices)
        if (std::find(texts.begin(), texts.end(), voice.first) != texts.end()) measured.voices.push_back(voice);
    const std::vector<int> least = LyricRoom(measured, dc, page);
    const int floor = NarrowestColumn(dc, page);
    std::vector<int> edges = WidenColumns(least, out.columnWidth, width, floor);
    if (edges.empty()) return out;
    out.crowded = LeastLineWidth(least, std::min(floor, out.columnWidth)) > width;
    if (out.bars.voices.empty()) {
        // Every voice of the system takes the widened columns, not only those with texts.
        out.bars = BarAlignment::Slots(AllVoices(system));
        out.bars.columns = out.columns;
    }
    out.bars.edges = std::move(edges);
    return out;
}
