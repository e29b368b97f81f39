// Loads arbitrary bytes as an archive of a small object graph: every outcome
// must be a loaded graph or CArchiveException.
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"

#include <cstdint>

namespace {

class FuzzNode : public CObject {
    DECLARE_SERIAL(FuzzNode)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << value << text;
            ar.WriteObject(peer);
        } else {
            ar >> value >> text;
            peer = ar.ReadObjectRef(nullptr);
        }
        children.Serialize(ar);
        numbers.Serialize(ar);
        names.Serialize(ar);
    }
    int value = 0;
    CString text;
    CObject* peer = nullptr; // not owned
    CObjectArray<FuzzNode> children;
    CDWordArray numbers;
    CStringArray names;
};

IMPLEMENT_SERIAL(FuzzNode, CObject, 1)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        CArchive ar(data, size);
        FuzzNode* root = nullptr;
        ar >> root;
        delete root;
    } catch (const CArchiveException&) {
    }
    return 0;
}
