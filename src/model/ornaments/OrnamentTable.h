#pragma once
// Ornament definitions of an instrument: 32 for tablature (row 0) and 32 for
// staff notation (row 1). A note's one-byte ornament code selects a
// definition, which gives the glyph to draw, its placement kind and how the
// ornament is played.
#include "framework/core/Archive.h"
#include "framework/core/Arrays.h"
#include "framework/core/BlockPool.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

inline constexpr int kOrnamentTypes = 32; // definitions per row
inline constexpr int kOrnamentRows = 2;
inline constexpr int kOrnamentEntries = 64;
inline constexpr int kOrnamentGlyphListSize = 140;

// The 32 ornament types: code, default glyphs and kinds of both rows, name.
struct OrnamentType {
    BYTE code;
    int tabGlyph;
    int tabKind;
    int notationGlyph;
    int notationKind;
    const char* name;
};
const OrnamentType& GetOrnamentType(int index); // 0-31, else CInvalidArgException

// Glyph codes of the tablature font ("CorvinTabFlags", row 0) or the notation
// font ("CorvinNotation", any other row), in picker order.
const int* GetOrnamentGlyphList(int row);
// Glyph kind at the glyph's position in the row's list; the first position's
// kind when the glyph is not in the list.
int LookupOrnamentGlyphKind(int row, int glyph);
// Glyph codes of files before "8.46"; codes not in the list stay as they are.
int ConvertOldOrnamentGlyph(int glyph);
const char* GetOrnamentFontName(int row);

class COrnamentProps : public CObject {
    DECLARE_SERIAL(COrnamentProps)

public:
    COrnamentProps();
    static void* operator new(size_t n) { return CBlockPool::New<COrnamentProps>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<COrnamentProps>(p, n); }
    // glyphKind -1: looked up in the list of the row's font.
    COrnamentProps(int glyph, int row, int nameIndex, int glyphKind);
    COrnamentProps(const COrnamentProps&) = default;
    COrnamentProps& operator=(const COrnamentProps&) = default;

    int GetGlyph() const { return m_glyph & 0xFFFF; }
    // The glyph and its kind from the row's list; the label follows the glyph.
    void SetGlyph(int glyph);

    // One record: glyph, row, legacy byte, glyph kind, playback kind, packed word.
    void Serialize(CArchive& ar) override;

    int m_glyph = 0;     // low 16 bits significant
    int m_row = 0;       // 0 tablature, otherwise notation
    int m_nameIndex = 0; // ornament type shown by the dialog
    int m_glyphKind = 0;
    int m_playbackKind = 1;
    CString m_label;
    CString m_typeName;
    BYTE m_code = 0;        // matched against a note's ornament code
    BYTE m_legacyGlyph = 0; // archive only
    COLORREF m_color = 0;   // copied with the table, not archived
    // The row value as read; written back while the row is still unset (-1),
    // so that a loaded definition stores the bytes it came from.
    int m_archivedRow = -1;
};

class COrnamentTable : public CObjectArray<COrnamentProps> {
    DECLARE_SERIAL(COrnamentTable)

public:
    COrnamentTable();
    // No records: the read gives them.
    explicit COrnamentTable(ForLoading) {}
    COrnamentTable(const COrnamentTable& other);
    COrnamentTable& operator=(const COrnamentTable& other);

    // Deep copy of definitions (colours included) and display values.
    void CopyFrom(const COrnamentTable& other);
    // Everything but the definitions.
    void CopySettingsFrom(const COrnamentTable& other);
    // 64 default definitions.
    void SetDefaults();
    // Restores the default glyphs and kinds of one row (0 tablature, else notation);
    // each definition's row value becomes its index.
    void SetGlyphSet(int row);

    // Playback kind of the first of entries 0-31 with this code; 0 when none.
    int GetPlaybackKind(BYTE code) const;
    // With search, the first of entries 0-31 carrying code; otherwise code is
    // the index. The entry row * 32 + i, its row value set to row; the shared
    // default definition when no entry carries the code.
    COrnamentProps* GetDefinitionInRow(int code, int row, bool search);
    COrnamentProps* GetDefinition(int entry) const { return GetAt(entry); }
    static COrnamentProps& SharedDefault();

    void Serialize(CArchive& ar) override;

    int m_entriesPerRow = kOrnamentTypes;
    int m_rows = kOrnamentRows;
    // Display values of staff drawing: three colours, then four integers.
    COLORREF m_displayColors[3] = {0x507D00, 0x50007D, 0x1E0A00};
    int m_displayValues[4] = {200, 50, 0, 0};

private:
    void GrowOldTable();
    void AssignCodes();
    void ConvertOldGlyphs();
};
