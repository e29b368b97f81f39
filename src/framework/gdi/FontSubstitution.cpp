#include "framework/gdi/FontSubstitution.h"

#include "framework/gdi/GlyphService.h"

#include "framework/core/LoadedLibrary.h"

#include <fontconfig/fontconfig.h>

namespace {
struct Substitute {
    const char* stored;
    const char* drawn;
    int stretch = 100;
};
// Metric-compatible stand-ins where one exists, otherwise a face of the same kind.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    // No narrow stand-in is installed; the narrow face is the regular one at 82 %.
    {"Arial Narrow", "Liberation Sans", 82},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    // The font theme's faces: Debian installs them with an "O" in the name.
    {"Linux Libertine", "Linux Libertine O"},
    {"Linux Biolinum", "Linux Biolinum O"},
    {"Tahoma", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Georgia", "DejaVu Serif"},
    {"Garamond", "Linux Libertine O"},
    {"Book Antiqua", "Linux Libertine O"},
    {"Palatino Linotype", "Linux Libertine O"},
    // The tablature letter face has no free equivalent; a book face is closest.
    {"Dizerove", "Linux Libertine O"},
    {"TabDefault", "Linux Libertine O"},
    {"CV_Orlevant", "Linux Libertine O"},
};

const Substitute* Find(const CString& storedFace)
{
    CString face = storedFace;
    face.Trim();
    for (const auto& s : kSubstitutes)
        if (face.CompareNoCase(CString(s.stored)) == 0) return &s;
    return nullptr;
}
} // namespace

CString SubstituteFace(const CString& storedFace)
{
    const Substitute* s = Find(storedFace);
    return s ? CString(s->drawn) : storedFace;
}

int SubstituteStretch(const CString& storedFace)
{
    const Substitute* s = Find(storedFace);
    return s ? s->stretch : 100;
}

int DrawnWeight(int lfWeight)
{
    if (lfWeight <= 0 || lfWeight == 300) return 400;
    if (lfWeight > 1000) return 1000;
    return lfWeight;
}

namespace {

// The font library is loaded when a face is first looked up: the commands
// that only read and write documents never do.
// clang-format off
#define CORVIN_FC_FUNCTIONS(X)                                                                                 \
    X(FcInit) X(FcPatternCreate) X(FcPatternAddString) X(FcObjectSetBuild) X(FcFontList) X(FcFontSetDestroy) \
    X(FcObjectSetDestroy) X(FcPatternDestroy)
// clang-format on

struct FontconfigLibrary {
    CORVIN_FC_FUNCTIONS(CORVIN_LIBRARY_POINTER)
};

// Null when the library cannot be loaded or lacks a function.
const FontconfigLibrary* Fontconfig()
{
    static const FontconfigLibrary* const library = []() -> const FontconfigLibrary* {
        try {
            static const FontconfigLibrary api = CORVIN_LIBRARY_LOAD(FontconfigLibrary, CORVIN_FC_FUNCTIONS,
                                                                     CORVIN_FONTCONFIG_SONAME, "the font library");
            return &api;
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return library;
}

} // namespace

bool IsFaceInstalled(const CString& storedFace)
{
    if (MusicFontFromFace(storedFace)) return true;
    CString face = SubstituteFace(storedFace);
    face.Trim();
    if (face.IsEmpty()) return false;
    const FontconfigLibrary* fc = Fontconfig();
    if (!fc || !fc->FcInit()) return false;
    const std::string family = face.ToUtf8();
    FcPattern* pattern = fc->FcPatternCreate();
    fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* properties = fc->FcObjectSetBuild(FC_FAMILY, nullptr);
    // Listing matches the family exactly (ignoring case), unlike matching,
    // which always finds some face.
    FcFontSet* fonts = fc->FcFontList(nullptr, pattern, properties);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) fc->FcFontSetDestroy(fonts);
    fc->FcObjectSetDestroy(properties);
    fc->FcPatternDestroy(pattern);
    return found;
}
