/*
 * Holds the built-in ornament types and glyph lists, and keeps a table of 64 definitions: entries
 * 0-31 for tablature, 32-63 for notation, with the same type at the same place in both halves. A
 * note's code is searched in the first half, and the index found there is then applied to the
 * wanted row. Loading reads whatever number of records the file has, brings it to 64, assigns the
 * codes by position and, for old files, converts the glyphs. These steps depend on that order,
 * because codes are not archived and the later steps index the full table.
 */
#include "model/ornaments/OrnamentTable.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Version.h"

#include <algorithm>

IMPLEMENT_SERIAL(COrnamentProps, CObject, 0)
IMPLEMENT_SERIAL(COrnamentTable, CObject, 0)

namespace {

// The position in this table is the type index used throughout, and the place of the type within
// each row of an ornament table. Reordering the lines would give loaded definitions other codes,
// since AssignCodes goes by position.
constexpr OrnamentType kTypes[kOrnamentTypes] = {
    {1, 219, 1, 194, 1, "Asc. appogiatura"},
    {65, 220, 1, 195, 1, "Desc. appogiatura"},
    {5, 219, 1, 196, 1, "Asc. acciaccatura"},
    {69, 220, 1, 197, 1, "Desc. acciaccatura"},
    {36, 218, 1, 198, 7, "Asc. 2-note coul\u00e9"},
    {100, 98, 1, 199, 5, "Desc. 2-note coul\u00e9"},
    {6, 235, 0, 254, 1, "Asc. double appogiatura"},
    {70, 255, 1, 255, 1, "Desc. double appogiatura"},
    {2, 227, 1, 155, 4, "Asc. mordent"},
    {66, 225, 1, 156, 4, "Desc. mordent"},
    {7, 205, 1, 159, 4, "Asc. long mordent"},
    {71, 206, 1, 160, 4, "Desc. long mordent"},
    {38, 203, 1, 200, 7, "Asc. roulade"},
    {102, 204, 1, 201, 5, "Desc. roulade"},
    {4, 97, 9, 165, 9, "Asc. trill"},
    {68, 97, 9, 165, 9, "Desc. trill"},
    {33, 34, 1, 200, 1, "Asc. 3-note coul\u00e9"},
    {97, 36, 1, 201, 1, "Desc. 3-note coul\u00e9"},
    {34, 68, 9, 163, 9, "Asc. gruppetto"},
    {98, 69, 9, 164, 9, "Desc. gruppetto"},
    {22, 229, 0, 171, 9, "Asterisk"},
    {17, 221, 4, 168, 4, "Accent"},
    {18, 226, 1, 184, 9, "Vibrato"},
    {23, 233, 2, 185, 2, "Marcato"},
    {24, 83, 9, 189, 4, "Pizzicato"},
    {27, 212, 9, 261, 4, "Harmonic"},
    {87, 82, 3, 185, 2, "Staccato"},
    {88, 68, 0, 211, 4, "Legato"},
    {81, 221, 9, 167, 9, "Inverted accent"},
    {28, 282, 0, 208, 4, "Snap down"},
    {92, 283, 1, 209, 4, "Snap pull"},
    {91, 109, 1, 250, 9, "Ghost note"},
};

constexpr int kTabGlyphs[kOrnamentGlyphListSize] = {
    32,  209, 210, 211, 33,  34,  35,  36,  37,  38,  205, 206, 207, 208, 70,  71,  203, 204, 91,  92,
    93,  94,  46,  47,  198, 199, 200, 201, 95,  96,  109, 202, 97,  234, 215, 85,  86,  87,  83,  219,
    220, 218, 98,  217, 216, 255, 235, 237, 212, 228, 229, 221, 222, 213, 214, 225, 99,  227, 226, 223,
    224, 231, 232, 75,  230, 238, 66,  67,  68,  69,  233, 239, 243, 242, 246, 245, 244, 236, 100, 101,
    102, 103, 104, 105, 106, 107, 108, 63,  64,  73,  74,  247, 248, 249, 250, 72,  253, 254, 39,  40,
    41,  42,  43,  44,  257, 251, 252, 79,  80,  81,  320, 321, 322, 323, 324, 325, 326, 327, 120, 330,
    331, 332, 333, 334, 335, 336, 337, 338, 304, 256, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280,
};
// Parallel to kTabGlyphs: the kind at an index belongs to the glyph at the same index, so a change
// to one array needs the same change in the other. kNotationKinds follows kNotationGlyphs in the
// same way.
constexpr int kTabKinds[kOrnamentGlyphListSize] = {
    0, 2, 2, 1, 0, 2, 1, 1, 1, 1, 4, 4, 4, 4, 1, 0, 1, 1, 3, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, 4, 4, 3, 0, 2, 1, 2, 1, 2, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr int kNotationGlyphs[kOrnamentGlyphListSize] = {
    32,  155, 156, 227, 228, 157, 158, 159, 160, 161, 162, 225, 226, 163, 164, 165, 166, 167, 168, 169,
    170, 171, 172, 173, 174, 175, 176, 177, 181, 179, 180, 185, 182, 183, 184, 255, 186, 187, 188, 189,
    190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
    210, 212, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 67,  68,  229, 230, 231, 232, 248, 249,
    250, 120, 256, 257, 123, 124, 125, 126, 127, 128, 58,  59,  60,  61,  62,  222, 223, 224, 233, 253,
    287, 288, 289, 290, 291, 292, 293, 294, 295, 274, 286, 282, 283, 284, 285, 323, 324, 325, 326, 327,
    90,  91,  92,  93,  94,  95,  96,  97,  292, 293, 254, 255, 258, 328, 260, 261, 324, 262, 263, 264,
};
constexpr int kNotationKinds[kOrnamentGlyphListSize] = {
    0, 4, 4, 12, 13, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 4, 4, 0, 1, 0, 1, 1, 1, 3, 1, 3, 3, 1, 1, 2, 1, 4, 1, 1,
    1, 1, 1, 3,  3,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// Pairs of old and new code. The conversion must run only once on a glyph, because some new codes
// are also old ones: 117 becomes 251, and a second pass would turn that into 208.
constexpr int kOldGlyphConversion[][2] = {
    {55, 209},  {56, 235},  {57, 211},  {58, 205},  {59, 206},  {60, 207},  {61, 208},  {62, 201},  {69, 203},
    {70, 204},  {71, 84},   {96, 223},  {109, 219}, {110, 220}, {111, 93},  {112, 94},  {113, 205}, {114, 206},
    {117, 251}, {118, 252}, {119, 202}, {132, 234}, {133, 232}, {134, 238}, {135, 237}, {136, 65},  {137, 236},
    {138, 85},  {139, 86},  {149, 216}, {153, 237}, {154, 240}, {155, 230}, {156, 215}, {157, 231}, {158, 238},
    {159, 217}, {160, 228}, {161, 219}, {162, 220}, {163, 221}, {164, 222}, {165, 214}, {167, 213}, {168, 229},
    {169, 227}, {174, 95},  {175, 96},  {176, 97},  {177, 249}, {178, 250}, {179, 248}, {180, 241}, {181, 242},
    {182, 243}, {183, 244}, {184, 245}, {185, 246}, {186, 247}, {187, 89},  {188, 90},  {189, 226}, {251, 208},
};

// One insertion that brings an old table to the next layout: position,
// glyph, row and glyph kind (-1: looked up in the row's list).
struct Insertion {
    int position, glyph, row, kind;
};
// Positions count the insertions already made. Of 26 entries 13 belong to each row; two insertions
// make the first row 15 long, so position 17 is place 2 of the second row.
constexpr Insertion kGrowFrom26[] = {{2, 218, 0, -1}, {3, 98, 0, -1}, {17, 198, 1, -1}, {18, 199, 1, -1}};
constexpr Insertion kGrowFrom30[] = {{2, 216, 0, -1}, {3, 217, 0, -1}, {19, 196, 1, -1}, {20, 197, 1, -1}};
constexpr Insertion kGrowFrom34[] = {{6, 223, 0, -1},  {7, 224, 0, -1},  {10, 70, 0, -1},  {11, 71, 0, -1},
                                     {12, 230, 0, -1}, {13, 231, 0, -1}, {27, 254, 1, -1}, {28, 255, 1, -1},
                                     {31, 159, 1, -1}, {32, 160, 1, -1}, {33, 200, 1, -1}, {34, 201, 1, -1}};
// Both rows grow from 23 to 32 entries. The first nine steps fill places 23-31, after which the
// second row starts at 32 and its new entries go to 55-63.
constexpr Insertion kGrowFrom46[] = {
    {23, 233, 0, 2}, {24, 241, 0, 4}, {25, 83, 0, 4},  {26, 82, 0, 4},  {27, 68, 0, 4},  {28, 213, 0, 4},
    {29, 235, 0, 0}, {30, 255, 0, 0}, {31, 109, 0, 4}, {55, 185, 1, 4}, {56, 189, 1, 4}, {57, 213, 1, 4},
    {58, 185, 1, 4}, {59, 211, 1, 4}, {60, 167, 1, 4}, {61, 208, 1, 4}, {62, 209, 1, 4}, {63, 250, 1, 4}};

const int* KindsOfRow(int row)
{
    return row == 0 ? kTabKinds : kNotationKinds;
}

// Default definition of entry k of a new table.
COrnamentProps* MakeDefaultEntry(int entry)
{
    const int row = entry / kOrnamentTypes;
    const int i = entry % kOrnamentTypes;
    const OrnamentType& t = kTypes[i];
    // The kind is looked up from the glyph list, not taken from the kind columns of kTypes that
    // SetGlyphSet uses. The two can differ: tablature glyph 219 has kind 0 in the list but 1 in
    // the column of the first type.
    const int glyph = row == 0 ? t.tabGlyph : t.notationGlyph;
    // The type index is passed as the row value too, so m_row of a default entry does not tell its
    // table row. That is why the kind is resolved here with the real row instead of leaving it to
    // the constructor.
    auto* p = new COrnamentProps(glyph, i, i, LookupOrnamentGlyphKind(row, glyph));
    p->m_code = t.code;
    return p;
}

} // namespace

const OrnamentType& GetOrnamentType(int index)
{
    CheckIndex(index, kOrnamentTypes, "ornament type");
    return kTypes[index];
}

const int* GetOrnamentGlyphList(int row)
{
    return row == 0 ? kTabGlyphs : kNotationGlyphs;
}

const char* GetOrnamentFontName(int row)
{
    return row == 0 ? "CorvinTabFlags" : "CorvinNotation";
}

int LookupOrnamentGlyphKind(int row, int glyph)
{
    const int* list = GetOrnamentGlyphList(row);
    const int* end = list + kOrnamentGlyphListSize;
    // The first match counts where a glyph is listed twice, as 222 is in the notation list. A
    // glyph that is not found takes the kind at index 0, which is 0 in both lists.
    const int* it = std::find(list, end, glyph);
    return KindsOfRow(row)[it == end ? 0 : it - list];
}

int ConvertOldOrnamentGlyph(int glyph)
{
    for (const auto& pair : kOldGlyphConversion)
        if (pair[0] == glyph) return pair[1];
    return glyph;
}

// ---- COrnamentProps -------------------------------------------------------------

COrnamentProps::COrnamentProps() : m_label(u"0") {}

COrnamentProps::COrnamentProps(int glyph, int row, int nameIndex, int glyphKind)
    : m_glyph(glyph), m_row(row), m_nameIndex(nameIndex),
      m_glyphKind(glyphKind == -1 ? LookupOrnamentGlyphKind(row, glyph) : glyphKind),
      m_label(CString::FromNumber(glyph))
{
    // An index outside 0-31 leaves the type name empty, as happens for the entries GrowOldTable
    // inserts with -1.
    if (nameIndex >= 0 && nameIndex < kOrnamentTypes) m_typeName = CString(kTypes[nameIndex].name);
}

void COrnamentProps::SetGlyph(int glyph)
{
    m_glyph = glyph;
    // The list is chosen by m_row, so the entry should come from GetDefinitionInRow, which sets it
    // to the real row. Default entries hold their type index there and freshly loaded ones -1, and
    // any value but 0 selects the notation list.
    m_glyphKind = LookupOrnamentGlyphKind(m_row, GetGlyph());
    m_label = CString::FromNumber(glyph);
}

void COrnamentProps::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The playback kind also goes into the packed word, so that readers
        // that take it from there keep it.
        const int packed = (m_glyphKind & 0xFF) | ((m_playbackKind & 0xF) << 8) | 0x1000;
        // A row still at -1 has not been set since loading, so the value read from the file is
        // written back.
        const int row = m_row == -1 ? m_archivedRow : m_row;
        // The order and widths must match the reads below. The legacy byte is written as 0 because
        // the marker bit 0x1000 in the packed word tells the reader to use the full glyph field.
        // Glyph kind 4 with playback kind 1 packs to 0x1104.
        ar << static_cast<std::int32_t>(m_glyph) << static_cast<std::int32_t>(row) << static_cast<BYTE>(0)
           << static_cast<std::int32_t>(m_glyphKind) << static_cast<std::int32_t>(m_playbackKind)
           << static_cast<std::int32_t>(packed);
        return;
    }
    std::int32_t packed = 0;
    ar >> m_glyph >> m_row >> m_legacyGlyph >> m_glyphKind >> m_playbackKind >> packed;
    // The marker bit separates two record forms. With it, the glyph field stands and the kind
    // comes from the low byte of the packed word; without it, the glyph is in the legacy byte and
    // the kind field stands. The playback kind comes from its own field in both forms.
    if (packed & 0x1000) {
        m_glyphKind = packed & 0xFF;
        m_legacyGlyph = 0;
    } else {
        m_glyph = m_legacyGlyph;
    }
    // The stored row is set aside and m_row marked unset; GetDefinitionInRow or SetGlyphSet fills
    // it in later.
    m_archivedRow = m_row;
    m_row = -1;
    m_nameIndex = -1;
    m_label = CString::FromNumber(GetGlyph());
}

// ---- COrnamentTable -------------------------------------------------------------

COrnamentTable::COrnamentTable()
{
    SetDefaults();
}

COrnamentTable::COrnamentTable(const COrnamentTable& other) : CObjectArray()
{
    CopyFrom(other);
}

COrnamentTable& COrnamentTable::operator=(const COrnamentTable& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

void COrnamentTable::CopyFrom(const COrnamentTable& other)
{
    // Without this check a self-copy would empty the source before reading it.
    if (this == &other) return;
    RemoveAll();
    // Each definition is duplicated, so editing one table leaves the other unchanged.
    for (const COrnamentProps* p : other) Add(new COrnamentProps(*p));
    CopySettingsFrom(other);
}

void COrnamentTable::CopySettingsFrom(const COrnamentTable& other)
{
    m_entriesPerRow = other.m_entriesPerRow;
    m_rows = other.m_rows;
    std::copy(std::begin(other.m_displayColors), std::end(other.m_displayColors), m_displayColors);
    std::copy(std::begin(other.m_displayValues), std::end(other.m_displayValues), m_displayValues);
}

void COrnamentTable::SetDefaults()
{
    // Only the definitions are replaced; the display colours and values stay as they are.
    RemoveAll();
    for (int k = 0; k < kOrnamentEntries; ++k) Add(MakeDefaultEntry(k));
}

void COrnamentTable::SetGlyphSet(int row)
{
    const int r = row == 0 ? 0 : 1;
    for (int i = 0; i < kOrnamentTypes; ++i) {
        // Needs a table that already has both rows. Codes, playback kinds, colours and type names
        // of the entries are left alone.
        COrnamentProps* p = GetAt(r * kOrnamentTypes + i);
        const OrnamentType& t = kTypes[i];
        p->m_glyph = r == 0 ? t.tabGlyph : t.notationGlyph;
        p->m_glyphKind = r == 0 ? t.tabKind : t.notationKind;
        p->m_label = CString::FromNumber(p->m_glyph);
        p->m_row = i;
    }
}

int COrnamentTable::GetPlaybackKind(BYTE code) const
{
    // Only the tablature half is searched, so a playback kind set on a notation entry has no
    // effect here. The minimum keeps the loop inside a table shorter than 32.
    const int n = std::min(GetSize(), kOrnamentTypes);
    for (int i = 0; i < n; ++i)
        if (GetAt(i)->m_code == code) return GetAt(i)->m_playbackKind;
    return 0;
}

COrnamentProps& COrnamentTable::SharedDefault()
{
    // One object serves every failed search and can be modified by callers; a change made through
    // one result shows up in all later ones.
    static COrnamentProps shared;
    return shared;
}

COrnamentProps* COrnamentTable::GetDefinitionInRow(int code, int row, bool search)
{
    int i = code;
    if (search) {
        const int n = std::min(GetSize(), kOrnamentTypes);
        i = 0;
        while (i < n && GetAt(i)->m_code != code) ++i;
        // Returned without setting its row value, unlike a definition found in the table.
        if (i == n) return &SharedDefault();
    }
    CheckIndex(i, kOrnamentTypes, "ornament definition");
    // The index found in the first row is reused in the requested one: with the built-in codes, 33
    // is type 16, so row 1 gives entry 48. The row argument itself is not range-checked here.
    COrnamentProps* p = GetAt(row * kOrnamentTypes + i);
    // A lookup thus modifies the entry: from now on this row is archived instead of the one read
    // from the file.
    p->m_row = row;
    return p;
}

void COrnamentTable::GrowOldTable()
{
    auto apply = [this](const auto& steps) {
        for (const Insertion& s : steps) InsertAt(s.position, new COrnamentProps(s.glyph, s.row, -1, s.kind));
    };
    // The tests are chained on purpose, each step producing the size the next one looks for: 26,
    // 30, 34, 46, 64. A table can enter at any of these sizes and passes through the remaining
    // steps.
    if (GetSize() == 26) apply(kGrowFrom26);
    if (GetSize() == 30) apply(kGrowFrom30);
    if (GetSize() == 34) apply(kGrowFrom34);
    if (GetSize() == 46) apply(kGrowFrom46);
    // Tables of any other length: lookups index r * 32 + i, so the table
    // always ends up with exactly 64 entries.
    while (GetSize() > kOrnamentEntries) DeleteAt(GetUpperBound());
    while (GetSize() < kOrnamentEntries) Add(MakeDefaultEntry(GetSize()));
}

void COrnamentTable::AssignCodes()
{
    for (int i = 0; i < kOrnamentTypes; ++i) {
        // Codes are not part of the archived record, so they are rebuilt from the position, the
        // same code in both rows.
        GetAt(i)->m_code = kTypes[i].code;
        GetAt(kOrnamentTypes + i)->m_code = kTypes[i].code;
    }
}

void COrnamentTable::ConvertOldGlyphs()
{
    for (int i = 0; i < kOrnamentTypes; ++i) {
        COrnamentProps* p = GetAt(i);
        const int converted = ConvertOldOrnamentGlyph(p->GetGlyph());
        if (converted == p->GetGlyph()) continue;
        p->m_glyph = converted;
        // Row 0 is given outright because m_row is not a usable row right after loading.
        p->m_glyphKind = LookupOrnamentGlyphKind(0, converted);
        p->m_label = CString::FromNumber(converted);
    }
    // Notation glyphs are not converted one by one; the whole second row goes back to its
    // defaults.
    SetGlyphSet(1);
}

void COrnamentTable::Serialize(CArchive& ar)
{
    CObjectArray::Serialize(ar);
    if (ar.IsLoading()) {
        // A null reference in a damaged file would be dereferenced by every lookup.
        for (int k = 0; k < GetSize(); ++k)
            if (!GetAt(k)) SetAt(k, MakeDefaultEntry(std::min(k, kOrnamentEntries - 1)));
    }
    // The same version tests guard reading and writing, and the fields must stay in this order.
    // When a test fails on loading, the values already in the table remain.
    if (VersionAtLeast(u"9.53.1")) ar.Value(m_displayColors[0]).Value(m_displayColors[1]);
    if (VersionAtLeast(u"9.53.2")) ar.Value(m_displayColors[2]);
    if (VersionAtLeast(u"9.6.8.0"))
        for (int& v : m_displayValues) ar.Value(v);
    if (ar.IsStoring()) return;
    // Growing comes first because AssignCodes and SetGlyphSet index up to entry 63, and because an
    // entry's final position decides its code.
    GrowOldTable();
    AssignCodes();
    if (VersionBelow(u"8.46")) ConvertOldGlyphs();
}
