#include "framework/gdi/FontSubstitution.h"

namespace {
struct Substitute {
    const char* stored;
    const char* drawn;
};
// Metric-compatible stand-ins where one exists, otherwise a face of the same kind.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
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
}  // namespace

CString SubstituteFace(const CString& storedFace)
{
    CString face = storedFace;
    face.Trim();
    for (const auto& s : kSubstitutes)
        if (face.CompareNoCase(CString(s.stored)) == 0)
            return CString(s.drawn);
    return storedFace;
}

int DrawnWeight(int lfWeight)
{
    if (lfWeight <= 0 || lfWeight == 300)
        return 400;
    if (lfWeight > 1000)
        return 1000;
    return lfWeight;
}
