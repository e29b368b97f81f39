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

// A syllable's reach: from its chord's place towards the next chord of its
// voice, or the line's end, and the width it needs there.
struct Reach {
    double from = 0, to = 0;
    int need = 0;
};

// The syllables of the voices placed (the widest verse of each chord), each
// with a gap of half a letter of the lyric font after it.
std::vector<Reach> Syllables(const BarAlignment& places, double end, CDC& dc, const CPageDlg* page)
{
    std::vector<Reach> out;
    const PageDrawOptions opt = PageDrawOptionsFor(page, dc);
    dfLogFont font = page ? page->m_fonts[static_cast<size_t>(CPageDlg::kLyrics)] : dfLogFont();
    const float zoom = static_cast<float>(opt.draw.zoom);
    // The syllables as the lyric drawing covers them.
    const auto width = [&](const CString& text) {
        SignBoundsDC probe(dc);
        return DrawAlignedText(font, probe, text, TA_BASELINE | TA_LEFT, false, 0, 0, zoom).Width();
    };
    const int gap = std::max(1, width(CString("n")) / 2);
    for (const auto& [voice, at] : places.voices) {
        const int n = std::min(voice->GetSize(), static_cast<int>(at.size()));
        for (int i = 0; i < n; ++i) {
            const nChord* c = voice->GetAt(i);
            if (!c || !c->IsOrdinary() || !HasLyric(*c)) continue;
            int text = 0;
            for (const CMetaEvent* e : c->events.items())
                if (e && e->type == MetaType::Lyric && !e->text.IsEmpty()) text = std::max(text, width(e->text));
            Reach r{at[static_cast<size_t>(i)], end, text + gap};
            for (int j = i + 1; j < n; ++j)
                if (const nChord* next = voice->GetAt(j); next && next->IsOrdinary()) {
                    r.to = at[static_cast<size_t>(j)];
                    break;
                }
            if (r.to > r.from) out.push_back(r);
        }
    }
    return out;
}

// Sorted places, those nearer than near to the one before left out.
std::vector<double> Distinct(std::vector<double> xs, double near)
{
    std::sort(xs.begin(), xs.end());
    std::vector<double> out;
    for (double x : xs)
        if (out.empty() || x - out.back() >= near) out.push_back(x);
    return out;
}

// Runs of a line between bounds, as WidenRuns takes them: each run at least
// as wide as the syllables reaching over it need, all of a run growing
// alike; never narrower than where its closest two places stand floor apart.
struct Runs {
    std::vector<double> least, natural, floor;
    // The least widths overflow the line.
    bool Crowded(double width) const
    {
        double sum = 0;
        for (size_t k = 0; k < least.size(); ++k) sum += std::max(least[k], floor[k]);
        return sum > width;
    }
};

Runs RunsOf(const std::vector<double>& bounds, const std::vector<Reach>& reaches, const std::vector<double>& places,
            double floor)
{
    Runs r;
    const size_t n = bounds.size() < 2 ? 0 : bounds.size() - 1;
    r.least.assign(n, 0.0);
    r.natural.assign(n, 0.0);
    r.floor.assign(n, 0.0);
    for (size_t s = 0; s < n; ++s) {
        r.natural[s] = bounds[s + 1] - bounds[s];
        double closest = r.natural[s];
        double before = bounds[s];
        for (double x : places)
            if (x > bounds[s] && x < bounds[s + 1]) {
                closest = std::min(closest, x - before);
                before = x;
            }
        closest = std::min(closest, bounds[s + 1] - before);
        r.floor[s] = closest > 0 ? r.natural[s] * std::min(1.0, floor / closest) : r.natural[s];
    }
    for (const Reach& reach : reaches) {
        const double factor = reach.need / (reach.to - reach.from);
        for (size_t s = 0; s < n; ++s)
            if (bounds[s] < reach.to && bounds[s + 1] > reach.from)
                r.least[s] = std::max(r.least[s], r.natural[s] * factor);
    }
    return r;
}

// Moves every place from the runs between bounds to runs of the widths.
void Remap(BarAlignment& a, const std::vector<double>& bounds, const std::vector<double>& widths)
{
    std::vector<double> to(1, bounds.front());
    for (double w : widths) to.push_back(to.back() + w);
    for (auto& [voice, at] : a.voices)
        for (double& x : at) {
            if (x < bounds.front()) continue;
            if (x >= bounds.back()) {
                x = to.back() + (x - bounds.back());
                continue;
            }
            const size_t s =
                static_cast<size_t>(std::upper_bound(bounds.begin(), bounds.end(), x) - bounds.begin()) - 1;
            const double natural = bounds[s + 1] - bounds[s];
            x = to[s] + (natural > 0 ? (x - bounds[s]) * widths[s] / natural : 0.0);
        }
}

// The places of every voice of the system as proportional spacing puts
// them on a staff of the width, each from the staff's left edge.
std::vector<BarAlignment::Natural> ProportionalPlaces(const CStaveArray& system, int width, int columns,
                                                      ULONGLONG positionWord, const PageDrawOptions& opt, int dpi)
{
    std::vector<BarAlignment::Natural> voices;
    std::vector<int> table;
    for (const CInstrument* part : system.items()) {
        if (!part) continue;
        const std::optional<ProportionalSpacing> p =
            ProportionalSpacing::For(part->m_voices, part->m_definition, width, columns, positionWord << 32, opt, dpi);
        if (!p) continue;
        for (const nChordArray* v : part->m_voices.voices) {
            if (!v) continue;
            StaffPainter::LayoutColumns(*v, 0, width, p->columnWidth, true, p->pixelsPerTick, p->barSpacing, table,
                                        p->baseTick);
            voices.push_back({v, std::vector<double>(table.begin(), table.end())});
        }
    }
    return voices;
}

} // namespace

std::vector<int> LyricRoom(const BarAlignment& columns, CDC& dc, const CPageDlg* page)
{
    std::vector<int> least(static_cast<size_t>(std::max(0, columns.columns)), 0);
    if (least.empty()) return least;
    for (const Reach& r : Syllables(columns, columns.columns, dc, page)) {
        const int need = static_cast<int>(std::ceil(r.need / (r.to - r.from)));
        const int first = std::max(0, static_cast<int>(std::floor(r.from)));
        const int last = std::min(static_cast<int>(least.size()), static_cast<int>(std::ceil(r.to)));
        for (int k = first; k < last; ++k)
            least[static_cast<size_t>(k)] = std::max(least[static_cast<size_t>(k)], need);
    }
    return least;
}

long long LeastLineWidth(const std::vector<int>& least, int floor)
{
    long long sum = 0;
    for (int w : least) sum += std::max(w, floor);
    return sum;
}

std::vector<double> WidenRuns(const std::vector<double>& least, const std::vector<double>& natural,
                              const std::vector<double>& floor, double width)
{
    const size_t n = std::min({least.size(), natural.size(), floor.size()});
    bool wider = false;
    for (size_t k = 0; k < n; ++k) wider = wider || least[k] > natural[k];
    if (!wider) return {};
    const auto widths = [&](double t) {
        std::vector<double> w(n);
        for (size_t k = 0; k < n; ++k) w[k] = std::max(least[k], std::max(floor[k], natural[k] * t));
        return w;
    };
    const auto sum = [](const std::vector<double>& w) {
        double s = 0;
        for (double v : w) s += v;
        return s;
    };
    std::vector<double> w = widths(1);
    if (sum(w) > width) {
        if (sum(widths(0)) >= width) {
            // More text than line: every run gives up room alike.
            w = widths(0);
            const double scale = width / sum(w);
            for (double& v : w) v *= scale;
        } else {
            // The runs without text narrow alike to the share that fills the line.
            double lo = 0, hi = 1;
            for (int k = 0; k < 40; ++k) {
                const double t = (lo + hi) / 2;
                (sum(widths(t)) > width ? hi : lo) = t;
            }
            w = widths(lo);
        }
    }
    return w;
}

std::vector<int> WidenColumns(const std::vector<int>& least, int columnWidth, int width, int floor)
{
    floor = std::clamp(floor, 1, std::max(1, columnWidth));
    const std::vector<double> w =
        WidenRuns(std::vector<double>(least.begin(), least.end()), std::vector<double>(least.size(), columnWidth),
                  std::vector<double>(least.size(), floor), width);
    if (w.empty()) return {};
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

namespace {

// Proportional places widened where syllables reach further than the room
// to the next chord of their voice; false when none does. crowded: the line
// cannot hold them even so, and they are squeezed.
bool WidenForSyllables(BarAlignment& places, const std::vector<const nChordArray*>& texts, double width, CDC& dc,
                       const CPageDlg* page, bool& crowded)
{
    crowded = false;
    BarAlignment measured;
    for (const auto& voice : places.voices)
        if (std::find(texts.begin(), texts.end(), voice.first) != texts.end()) measured.voices.push_back(voice);
    const std::vector<Reach> reaches = Syllables(measured, width, dc, page);
    if (std::none_of(reaches.begin(), reaches.end(), [](const Reach& r) { return r.need > r.to - r.from; }))
        return false;
    std::vector<double> all{0.0, width}, bars{0.0, width};
    for (const auto& [voice, at] : places.voices)
        for (size_t i = 0; i < at.size(); ++i) {
            if (at[i] <= 0 || at[i] >= width) continue;
            all.push_back(at[i]);
            const nChord* c = voice->GetAt(static_cast<int>(i));
            if (c && c->IsBarLine()) bars.push_back(at[i]);
        }
    all = Distinct(std::move(all), 0.5);
    const double floor = NarrowestColumn(dc, page);
    // Whole bars first, so that their chords keep their proportions; where
    // the line cannot hold that, each stretch between two places on its own.
    std::vector<double> bounds = Distinct(std::move(bars), 1.0);
    Runs runs = RunsOf(bounds, reaches, all, floor);
    if (runs.Crowded(width)) {
        bounds = all;
        runs = RunsOf(bounds, reaches, all, floor);
        crowded = runs.Crowded(width);
    }
    const std::vector<double> widths = WidenRuns(runs.least, runs.natural, runs.floor, width);
    if (widths.empty()) return false;
    Remap(places, bounds, widths);
    return true;
}

} // namespace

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
    }
    // Each voice first where its staff's own proportional spacing puts it.
    const auto natural = [&] {
        return ProportionalPlaces(system, width, out.columns, positionWord, opt, gu.LogPixelsX());
    };
    if (proportional && system.GetSize() >= 2) out.bars = BarAlignment::Of(natural(), true);
    int columnWidth = MulDiv(MulDiv(opt.fixedColumnWidth, gu.LogPixelsX(), 254), opt.draw.zoom, 100);
    if (out.columns > 0 && static_cast<long long>(out.columns) * columnWidth > width) columnWidth = width / out.columns;
    out.columnWidth = std::max(1, columnWidth);
    if (out.columns <= 0) return out;

    // Lyrics wider than their columns widen them.
    std::vector<const nChordArray*> texts;
    for (const CInstrument* part : system.items())
        if (part)
            for (const nChordArray* v : VoicesWithTexts(*part)) texts.push_back(v);
    const auto sung = [](const nChordArray* v) {
        return std::any_of(v->begin(), v->end(), [](const nChord* c) { return c && HasLyric(*c); });
    };
    if (std::none_of(texts.begin(), texts.end(), sung)) return out;
    if (proportional) {
        // A part alone lays its staff out itself unless its syllables need room.
        BarAlignment places = out.bars.voices.empty() ? BarAlignment::Of(natural(), true) : out.bars;
        if (WidenForSyllables(places, texts, width, dc, page, out.crowded)) out.bars = std::move(places);
        return out;
    }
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
