// Reads arbitrary bytes as an XML file (or, from "PK", as a compressed
// score) and walks whatever tree results.
#include "xmltree/core/mxlfile.h"
#include "xmltree/core/xmlreader.h"
#include "xmltree/elements/factory.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace MusicXML2;

namespace {

// Visits each node twice over where it applies: the general overload adds up child counts, and the
// note overload looks up a typed child and takes 0 when there is no duration.
class everything : public visitor<Sxmlelement>, public visitor<SMARTP<musicxml<k_note>>> {
public:
    long seen = 0;
    void visitStart(Sxmlelement& e) override { seen += e->Size(); }
    void visitStart(SMARTP<musicxml<k_note>>& e) override { seen += e->GetIntValue(k_duration, 0); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Searching backwards from position 0 can match only there, so this is a prefix test that also
    // copes with input shorter than two bytes.
    if (bytes.rfind("PK", 0) == 0) {
        std::string score, error;
        if (!ReadMxlBytes(bytes, score, error)) return 0;
        bytes.swap(score);
    }
    xmlreader reader;
    SXMLFile file = reader.ReadBuffer(bytes.data(), bytes.size());
    if (!file) return 0;
    Sxmlelement root = file->Elements();
    long n = 0;
    // Keeping just the low bit adds 0 or 1 per element, so the sum cannot overflow on huge values.
    for (auto it = root->Begin(); it != root->End(); ++it) n += (*it)->ValueAsInt() & 1;
    everything v;
    tree_browser<xmlelement> browser(&v);
    browser.Browse(root);
    // The mask makes the result 0, as libFuzzer expects, while the sums still count as used.
    return int(n + v.seen) & 0;
}
