// A stored voice from any release, then the operations that walk and rebuild
// voices: none may crash, hang or leak on damaged data.
#include "framework/core/Archive.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"
#include "model/chords/ChordArray.h"

#include <cstddef>
#include <cstdint>

namespace {

// A minimal key for ApplyPattern that never alters a note. Integer division maps twelve semitones
// onto seven steps: pitch 4 gives 28 / 12 = 2, and pitch 12 gives 7.
struct FlatKey : nKeySpelling {
    int PitchToStep(int pitch) const override { return pitch * 7 / 12; }
    int AlterationForDegree(int) const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first two bytes choose the version and the metre; the voice itself starts at the third.
    if (size < 2) return 0;
    static const char16_t* const versions[] = {u"6.1",     u"6.45", u"6.52",    u"7.8",   u"8.45",  u"8.5",
                                               u"9.15",    u"9.16", u"9.4",     u"9.6.1", u"9.7.2", u"9.7.4",
                                               u"9.7.5.4", u"10.0", u"9.7.3.0", u"7.86"};
    // The masks 15 and 7 match the sizes of the two tables, so a table that changes size needs its
    // mask changed too. Zero denominators are among the metres tried.
    const int metres[][2] = {{4, 4}, {3, 4}, {6, 8}, {2, 2}, {0, 0}, {5, 0}, {7, 1024}, {1, 1}};
    const int numerator = metres[data[1] & 7][0];
    const int denominator = metres[data[1] & 7][1];
    nChordArray voice;
    try {
        // The scope must outlive Serialize, so that the voice is read under the chosen version.
        ArchiveVersionScope scope(versions[data[0] & 15]);
        CArchive ar(data + 2, size - 2);
        voice.Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    } catch (const CInvalidArgException&) {
        return 0;
    }
    // From here on no exception is caught, so one thrown by these operations ends the run as a
    // failure.
    voice.RebuildTiming(numerator, denominator);
    voice.FitTicks(numerator, denominator);
    voice.FindRangeMarkers();
    voice.EnterLyricWords(0, CString("la li  lo"));
    std::vector<nBarRecord> bars;
    voice.NumberBars(0, bars);

    nChordArray first, second;
    voice.SplitIntoVoices(first, second, numerator, denominator);
    // Holds the addresses of two locals declared before it, which therefore outlive it.
    CVoicesArray both;
    both.Add(&first);
    both.Add(&second);
    both.AlignVoices();
    second.MergeIntoVoice(first, numerator, denominator);

    FlatKey key;
    const std::vector<nTransformStep> steps{{1, 1}, {6, -3}, {7, 2}, {13, 2}, {11, 1}, {12, 0}, {2, 7}};
    nChordArray::ApplyPattern(first, steps, key);
    first.SplitRests();
    first.RetimeAndResetBarLines(numerator, denominator);
    return 0;
}
