#include "framework/richtext/RtfReader.h"

#include "framework/richtext/RtfPicture.h"
#include "framework/richtext/RtfUnits.h"

#include "framework/core/CString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <iconv.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace richtext {

namespace {

enum class Dest {
    Text, // visible text
    Skip, // ignored destination
    FontTable,
    ColorTable,
    Pict,
    FieldInst,
    Object, // embedded object: only its \result is shown
    Pn,     // old-style bullet definition
};

struct CharState {
    bool bold = false, italic = false, underline = false, strike = false;
    int font = -1;      // -1: the default font
    int sizeHalf = 24;  // half-points
    int fg = 0, bg = 0; // colour table indices, 0 = automatic
    int vertical = 0;   // 1 superscript, 2 subscript
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    bool intbl = false;
    int list = 0; // 0 none, 1 bullet, 2 decimal
    std::vector<QTextOption::Tab> tabs;
    int pendingTabType = 0;
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    QString href;
};

// The font and colour tables of the text's header.
struct Styles {
    int deff = 0;
    std::map<int, QString> fonts;
    std::vector<QColor> colors{QColor()};

    QString FontFace(int font) const;
};

// Where the parser's content goes: a text document, or plain text alone.
// The parser decides what is a run, a paragraph, a picture and where a table
// begins, grows and ends; a sink only writes it.
class Sink {
public:
    virtual ~Sink() = default;
    // The reading begins (what the sink held is dropped) and ends.
    virtual void Begin() = 0;
    virtual void End() = 0;
    // After a refused read: nothing of the text is kept.
    virtual void Clear() = 0;
    // Whether no character and no paragraph was written.
    virtual bool IsEmpty() const = 0;

    virtual void Text(const QString& text, const CharState& chr, const QString& href) = 0;
    virtual void Picture(const PictureData& pict, const Group& g) = 0;
    // The current paragraph ends; mark is the group in force at its end (the
    // mark of an empty paragraph takes its formats); newBlock: another one
    // follows.
    virtual void EndParagraph(const ParaState& p, bool breakBefore, int list, const Group& mark, bool newBlock) = 0;

    // A table of one row of cols cells at the current place, its first cell
    // current. Returns whether it took the page break that was pending.
    virtual bool BeginTable(int cols, const std::vector<int>& cellx, bool pendingBreak) = 0;
    // A row of empty cells after the last, its first cell current.
    virtual void AppendRow(int row) = 0;
    // A cell at the end of every row.
    virtual void AppendColumn() = 0;
    // Content goes on at the end of that cell.
    virtual void EnterCell(int row, int cell) = 0;
    // Content goes on after the table.
    virtual void LeaveTable() = 0;
};

// How a word that opens a destination treats its group.
enum class DestWord {
    Open,        // the group becomes the destination
    FieldResult, // a field's shown text, linked when the field is a link
    Field,       // a field begins
    Result,      // an object's shown result
    ShapePict,   // a picture in its modern wrapper
};

// What a control word does where it stands: p is its parameter (0 without
// one), on its switch value (1 without a parameter).
struct WordArgs {
    Group& g;
    bool hasParam;
    int p;
    int on;
};

// Deeper groups are read in their parent's state: keeps memory bounded.
constexpr size_t kMaxDepth = 2000;

class Parser {
public:
    Parser(std::u16string_view s, RtfEnd end) : s_(s), end_(end) {}

    const Styles& Header() const { return styles_; }
    RtfReadResult Run(Sink& sink);

private:
    Group& G() { return stack_.back(); }
    void OpenGroup();
    void CloseGroup();
    void ControlWord(const std::u16string& word, bool hasParam, int param);
    // A word that opens a destination, at a group's start.
    void OpenDestination(Dest d, DestWord word);
    // The control words of each destination, each with its handler.
    using WordTable = std::unordered_map<std::u16string_view, void (*)(Parser&, const WordArgs&)>;
    static const WordTable& FontTableWords();
    static const WordTable& ColorTableWords();
    static const WordTable& PictWords();
    static const WordTable& PnWords();
    static const WordTable& TextWords();
    static void TabStop(Parser& r, const WordArgs& a);
    void ControlSymbol(char16_t c);
    void Byte(int byte);   // a character given as a code-page byte
    void Char(char16_t c); // a character already in Unicode
    bool SkippingFallback();

    void Emit(const QString& text);
    void FlushText();
    void BeginContent();
    void FinishParagraph(bool newBlock);
    void LeaveTable();
    void EndCell();
    void EndRow();
    void InsertPicture();
    void CommitFont();
    void CommitColor();

    const QString& Decode(int byte) const;

    std::u16string_view s_;
    size_t i_ = 0;
    Sink* sink_ = nullptr;
    std::vector<Group> stack_;
    size_t overflow_ = 0;
    bool groupStart_ = false;
    bool done_ = false;
    RtfEnd end_;
    bool ignorable_ = false;
    int skip_ = 0;

    // pending run
    QString text_;
    CharState textChr_;
    QString textHref_;
    bool paraHasContent_ = false;
    bool pendingBreak_ = false;
    int stickyList_ = 0;

    // tables
    std::vector<int> cellx_;
    bool inTable_ = false;
    int columns_ = 0;
    int row_ = 0, cell_ = 0;
    bool rowPending_ = false;
    bool cellPending_ = false;

    // tables of the header
    Styles styles_;
    int ansicpg_ = 1252;
    std::map<int, int> fontPages_;
    int fontNum_ = 0;
    QString fontName_;
    bool colorsStarted_ = false;
    int red_ = -1, green_ = -1, blue_ = -1;

    // destinations that collect data until their group closes
    size_t destDepth_ = 0;
    PictureData pict_;
    QString fieldInst_;
    QString fieldHref_;
    int pnKind_ = 0;
};

// Lengths beyond 22 inches are damage, and would make the layout page on
// for ever.
constexpr int kMaxTwips = 22 * 1440;
int Twips(int p)
{
    return std::clamp(p, -kMaxTwips, kMaxTwips);
}
int Space(int p)
{
    return std::clamp(p, 0, kMaxTwips);
}

bool IsLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}
int HexValue(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 256 characters of a single-byte Windows code page; 1252 for pages
// that are unknown or need two bytes a character.
const std::vector<QString>& CodePage(int cp)
{
    static std::map<int, std::vector<QString>> pages;
    auto it = pages.find(cp);
    if (it != pages.end()) return it->second;
    std::vector<QString> t(256);
    bool ok = false;
    if (cp != 1252) {
        iconv_t cd = iconv_open("UTF-16LE", ("CP" + std::to_string(cp)).c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            ok = true;
            for (int k = 0; k < 256; ++k) {
                char in = static_cast<char>(k);
                char16_t out[4] = {};
                char* ip = &in;
                char* op = reinterpret_cast<char*>(out);
                size_t il = 1, ol = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1))
                    t[k] = QString::fromUtf16(out, static_cast<qsizetype>((sizeof out - ol) / 2));
                else
                    t[k] = QString(QChar(0xFFFD));
            }
            iconv_close(cd);
        }
    }
    if (!ok) {
        for (int k = 0; k < 256; ++k) {
            char b = static_cast<char>(k);
            t[k] = QString::fromStdU16String(CString::FromCp1252(std::string_view(&b, 1)).str());
        }
    }
    return pages.emplace(cp, std::move(t)).first->second;
}

// The code page a font's character set stands for; 0 for the text's own.
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 238: return 1250; // Central European
    case 204: return 1251; // Cyrillic
    case 161: return 1253; // Greek
    case 162: return 1254; // Turkish
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case 186: return 1257; // Baltic
    case 163: return 1258; // Vietnamese
    case 222: return 874;  // Thai
    default: return 0;
    }
}

// The URL of a HYPERLINK field instruction; empty for other fields.
QString HyperlinkTarget(const QString& inst)
{
    QString t = inst.trimmed();
    if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
    t = t.mid(9).trimmed();
    QString anchor;
    // "\l name" names a bookmark inside the document.
    while (t.startsWith(QLatin1Char('\\'))) {
        bool local = t.size() > 1 && t[1] == QLatin1Char('l');
        int sp = t.indexOf(QLatin1Char(' '));
        t = sp < 0 ? QString() : t.mid(sp + 1).trimmed();
        if (local) anchor = QStringLiteral("#");
    }
    QString url;
    if (t.startsWith(QLatin1Char('"'))) {
        int end = t.indexOf(QLatin1Char('"'), 1);
        url = end < 0 ? t.mid(1) : t.mid(1, end - 1);
    } else {
        int sp = t.indexOf(QLatin1Char(' '));
        url = sp < 0 ? t : t.left(sp);
    }
    return anchor.isEmpty() ? url : anchor + url;
}

RtfReadResult Parser::Run(Sink& sink)
{
    size_t start = 0;
    while (start < s_.size() && (s_[start] == ' ' || s_[start] == '\r' || s_[start] == '\n' || s_[start] == '\t'))
        ++start;
    static const std::u16string_view kMagic = u"{\\rtf";
    if (s_.substr(start, kMagic.size()) != kMagic)
        return {false, QStringLiteral("The text is not RTF (it does not begin with {\\rtf).")};

    sink_ = &sink;
    sink.Begin();
    stack_.push_back(Group{});
    i_ = start;
    while (i_ < s_.size() && !done_) {
        char16_t c = s_[i_++];
        if (c == '{') {
            OpenGroup();
        } else if (c == '}') {
            CloseGroup();
        } else if (c == '\\') {
            if (i_ >= s_.size()) break;
            char16_t n = s_[i_];
            if (IsLetter(n)) {
                std::u16string word;
                while (i_ < s_.size() && IsLetter(s_[i_]) && word.size() < 32) word += s_[i_++];
                while (i_ < s_.size() && IsLetter(s_[i_])) ++i_; // over-long words are cut
                bool neg = false, hasParam = false;
                long long v = 0;
                if (i_ < s_.size() && s_[i_] == '-' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1])) {
                    neg = true;
                    ++i_;
                }
                int digits = 0;
                while (i_ < s_.size() && IsDigit(s_[i_])) {
                    if (digits++ < 10) v = v * 10 + (s_[i_] - '0');
                    ++i_;
                    hasParam = true;
                }
                if (v > 2147483647LL) v = 2147483647LL;
                if (i_ < s_.size() && s_[i_] == ' ') ++i_;
                ControlWord(word, hasParam, static_cast<int>(neg ? -v : v));
            } else {
                ++i_;
                ControlSymbol(n);
            }
        } else if (c == '\r' || c == '\n') {
            // line breaks of the file are not text
        } else {
            if (c <= 0xFF)
                Byte(c);
            else
                Char(c);
        }
    }
    // Missing closing braces: close what is open.
    const bool ended = done_;
    while (stack_.size() > 1) CloseGroup();
    sink.End();
    // Text cut before anything was read is a damaged file, not an empty text.
    if (!ended && sink.IsEmpty())
        return {false, QStringLiteral("The RTF text is truncated: it ends before any of its text.")};
    // Every writer of files closes the outermost group: a file that does not
    // was cut, and what it holds is part of a text.
    if (!ended && end_ == RtfEnd::MustClose) {
        sink.Clear();
        return {false, QStringLiteral("The RTF text is truncated: it ends before its last group is closed.")};
    }
    return {true, {}};
}

void Parser::OpenGroup()
{
    skip_ = 0;
    if (stack_.size() >= kMaxDepth) {
        ++overflow_;
        return;
    }
    stack_.push_back(stack_.back());
    groupStart_ = true;
    ignorable_ = false;
}

void Parser::CloseGroup()
{
    skip_ = 0;
    groupStart_ = false;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.size() <= 1) return;
    if (stack_.size() == destDepth_) {
        Dest d = G().dest;
        destDepth_ = 0;
        switch (d) {
        case Dest::FontTable: CommitFont(); break;
        case Dest::Pict:
            stack_.pop_back();
            InsertPicture();
            return;
        case Dest::FieldInst: fieldHref_ = HyperlinkTarget(fieldInst_); break;
        case Dest::Pn:
            stack_.pop_back();
            if (pnKind_) {
                G().para.list = pnKind_;
                stickyList_ = pnKind_;
            }
            return;
        default: break;
        }
    } else if (G().dest == Dest::FontTable) {
        CommitFont(); // "{\f1 Face;}" entries end with their group
    }
    if (stack_.size() == 2) {
        // The last paragraph takes the settings in force where the text ends.
        FlushText();
        FinishParagraph(false);
    }
    stack_.pop_back();
    // The text ends with the group that opened it; what follows is not read.
    if (stack_.size() == 1) done_ = true;
}

bool Parser::SkippingFallback()
{
    if (skip_ > 0) {
        --skip_;
        return true;
    }
    return false;
}

void Parser::Byte(int byte)
{
    if (SkippingFallback()) return;
    groupStart_ = false;
    Group& g = G();
    switch (g.dest) {
    case Dest::Text:
        if (byte >= 0x20 || byte == '\t') Emit(Decode(byte)); // other control bytes are not text
        break;
    case Dest::FontTable:
        if (byte == ';')
            CommitFont();
        else
            fontName_ += CodePage(ansicpg_)[byte];
        break;
    case Dest::ColorTable:
        if (byte == ';') CommitColor();
        break;
    case Dest::Pict: {
        int h = HexValue(static_cast<char16_t>(byte));
        if (h >= 0) pict_.AddNibble(h);
        break;
    }
    case Dest::FieldInst: fieldInst_ += CodePage(ansicpg_)[byte]; break;
    default: break;
    }
}

void Parser::Char(char16_t c)
{
    if (SkippingFallback()) return;
    groupStart_ = false;
    Group& g = G();
    if (g.dest == Dest::Text)
        Emit(QString(QChar(c)));
    else if (g.dest == Dest::FontTable)
        fontName_ += QChar(c);
    else if (g.dest == Dest::FieldInst)
        fieldInst_ += QChar(c);
}

void Parser::ControlSymbol(char16_t c)
{
    bool atStart = groupStart_;
    groupStart_ = false;
    switch (c) {
    case '*':
        if (atStart) {
            ignorable_ = true;
            groupStart_ = true; // the destination word follows
        }
        return;
    case '\'': {
        int h1 = i_ < s_.size() ? HexValue(s_[i_]) : -1;
        int h2 = i_ + 1 < s_.size() ? HexValue(s_[i_ + 1]) : -1;
        if (h1 < 0 || h2 < 0) return;
        i_ += 2;
        Byte(h1 * 16 + h2);
        return;
    }
    case '\\':
    case '{':
    case '}': Byte(c); return;
    case '~': Char(0x00A0); return;
    case '-': Char(0x00AD); return;
    case '_': Char(0x2011); return;
    case '\r':
    case '\n':
        if (SkippingFallback()) return;
        if (G().dest == Dest::Text) FinishParagraph(true);
        return;
    case '\t': Char('\t'); return;
    default: SkippingFallback(); return;
    }
}

struct DestEntry {
    Dest dest;
    DestWord kind;
};

const std::unordered_map<std::u16string_view, DestEntry>& DestinationWords()
{
    static const std::unordered_map<std::u16string_view, DestEntry> table = [] {
        std::unordered_map<std::u16string_view, DestEntry> t{
            {u"fonttbl", {Dest::FontTable, DestWord::Open}},   {u"colortbl", {Dest::ColorTable, DestWord::Open}},
            {u"pict", {Dest::Pict, DestWord::Open}},           {u"fldinst", {Dest::FieldInst, DestWord::Open}},
            {u"object", {Dest::Object, DestWord::Open}},       {u"pn", {Dest::Pn, DestWord::Open}},
            {u"fldrslt", {Dest::Text, DestWord::FieldResult}}, {u"result", {Dest::Text, DestWord::Result}},
            {u"field", {Dest::Text, DestWord::Field}},         {u"shppict", {Dest::Text, DestWord::ShapePict}},
        };
        // Destinations whose content is never shown, one word after another.
        static const std::u16string_view skipped =
            u"pntext listtext info stylesheet header footer headerl headerr headerf footerl footerr "
            u"footerf footnote annotation xe tc txe rxe bkmkstart bkmkend nonshppict themedata "
            u"colorschememapping datastore latentstyles listtable listoverridetable rsidtbl generator "
            u"filetbl revtbl xmlnstbl objdata objclass template author operator title";
        for (size_t at = 0; at < skipped.size();) {
            const size_t end = std::min(skipped.find(u' ', at), skipped.size());
            t.emplace(skipped.substr(at, end - at), DestEntry{Dest::Skip, DestWord::Open});
            at = end + 1;
        }
        return t;
    }();
    return table;
}

const Parser::WordTable& Parser::FontTableWords()
{
    static const WordTable table{
        {u"f",
         [](Parser& r, const WordArgs& a) {
             r.CommitFont();
             r.fontNum_ = a.p;
         }},
        {u"fcharset",
         [](Parser& r, const WordArgs& a) {
             if (int cp = CodePageOfCharset(a.p)) r.fontPages_[r.fontNum_] = cp;
         }},
    };
    return table;
}

const Parser::WordTable& Parser::ColorTableWords()
{
    static const WordTable table{
        {u"red", [](Parser& r, const WordArgs& a) { r.red_ = std::clamp(a.p, 0, 255); }},
        {u"green", [](Parser& r, const WordArgs& a) { r.green_ = std::clamp(a.p, 0, 255); }},
        {u"blue", [](Parser& r, const WordArgs& a) { r.blue_ = std::clamp(a.p, 0, 255); }},
    };
    return table;
}

const Parser::WordTable& Parser::PictWords()
{
    static const WordTable table{
        {u"pngblip", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Png; }},
        {u"jpegblip", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Jpeg; }},
        {u"dibitem", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Dib; }},
        {u"wbitmap", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Ddb; }},
        {u"wmetafile", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Wmf; }},
        {u"emfblip", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Emf; }},
        {u"macpict", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Other; }},
        {u"pmmetafile", [](Parser& r, const WordArgs&) { r.pict_.kind = PictureKind::Other; }},
        {u"picw", [](Parser& r, const WordArgs& a) { r.pict_.picw = a.p; }},
        {u"pich", [](Parser& r, const WordArgs& a) { r.pict_.pich = a.p; }},
        {u"picwgoal", [](Parser& r, const WordArgs& a) { r.pict_.goalw = a.p; }},
        {u"pichgoal", [](Parser& r, const WordArgs& a) { r.pict_.goalh = a.p; }},
        {u"picscalex", [](Parser& r, const WordArgs& a) { r.pict_.scalex = a.p; }},
        {u"picscaley", [](Parser& r, const WordArgs& a) { r.pict_.scaley = a.p; }},
        {u"bin",
         [](Parser& r, const WordArgs& a) {
             if (a.p <= 0) return;
             // Raw bytes follow; never past the end of the text.
             size_t n = std::min(static_cast<size_t>(a.p), r.s_.size() - r.i_);
             for (size_t k = 0; k < n; ++k) r.pict_.AddByte(static_cast<unsigned char>(r.s_[r.i_ + k] & 0xFF));
             r.i_ += n;
         }},
    };
    return table;
}

const Parser::WordTable& Parser::PnWords()
{
    static const WordTable table{
        {u"pnlvlblt", [](Parser& r, const WordArgs&) { r.pnKind_ = 1; }},
        {u"pndec", [](Parser& r, const WordArgs&) { r.pnKind_ = r.pnKind_ == 1 ? 1 : 2; }},
        {u"pnlvlbody", [](Parser& r, const WordArgs&) { r.pnKind_ = r.pnKind_ == 1 ? 1 : 2; }},
    };
    return table;
}

// Words that stand for one character of the text.
const std::unordered_map<std::u16string_view, char16_t>& CharacterWords()
{
    static const std::unordered_map<std::u16string_view, char16_t> table{
        {u"emdash", 0x2014},    {u"endash", 0x2013},    {u"bullet", 0x2022},  {u"lquote", 0x2018},  {u"rquote", 0x2019},
        {u"ldblquote", 0x201C}, {u"rdblquote", 0x201D}, {u"emspace", 0x2003}, {u"enspace", 0x2002},
    };
    return table;
}

const Parser::WordTable& Parser::TextWords()
{
    static const WordTable table = [] {
        WordTable t{
            {u"par", [](Parser& r, const WordArgs&) { r.FinishParagraph(true); }},
            {u"line", [](Parser& r, const WordArgs&) { r.Char(0x2028); }},
            {u"tab", [](Parser& r, const WordArgs&) { r.Char('\t'); }},
            {u"page",
             [](Parser& r, const WordArgs&) {
                 if (r.paraHasContent_ || !r.text_.isEmpty()) r.FinishParagraph(true);
                 r.pendingBreak_ = true;
             }},
            {u"cell", [](Parser& r, const WordArgs&) { r.EndCell(); }},
            {u"nestcell", [](Parser& r, const WordArgs&) { r.EndCell(); }},
            {u"row", [](Parser& r, const WordArgs&) { r.EndRow(); }},
            {u"nestrow", [](Parser& r, const WordArgs&) { r.EndRow(); }},
            {u"trowd", [](Parser& r, const WordArgs&) { r.cellx_.clear(); }},
            {u"cellx",
             [](Parser& r, const WordArgs& a) {
                 if (r.cellx_.size() < 64) r.cellx_.push_back(Space(a.p));
             }},
            {u"intbl", [](Parser&, const WordArgs& a) { a.g.para.intbl = true; }},
            {u"pard", [](Parser&, const WordArgs& a) { a.g.para = ParaState{}; }},
            {u"plain", [](Parser&, const WordArgs& a) { a.g.chr = CharState{}; }},
            {u"ql", [](Parser&, const WordArgs& a) { a.g.para.align = 0; }},
            {u"qc", [](Parser&, const WordArgs& a) { a.g.para.align = 1; }},
            {u"qr", [](Parser&, const WordArgs& a) { a.g.para.align = 2; }},
            {u"qj", [](Parser&, const WordArgs& a) { a.g.para.align = 3; }},
            {u"qd", [](Parser&, const WordArgs& a) { a.g.para.align = 3; }},
            {u"li", [](Parser&, const WordArgs& a) { a.g.para.li = Twips(a.p); }},
            {u"ri", [](Parser&, const WordArgs& a) { a.g.para.ri = Twips(a.p); }},
            {u"fi", [](Parser&, const WordArgs& a) { a.g.para.fi = Twips(a.p); }},
            {u"sb", [](Parser&, const WordArgs& a) { a.g.para.sb = Space(a.p); }},
            {u"sa", [](Parser&, const WordArgs& a) { a.g.para.sa = Space(a.p); }},
            {u"tqr", [](Parser&, const WordArgs& a) { a.g.para.pendingTabType = 2; }},
            {u"tqc", [](Parser&, const WordArgs& a) { a.g.para.pendingTabType = 1; }},
            {u"tqdec", [](Parser&, const WordArgs& a) { a.g.para.pendingTabType = 3; }},
            {u"tx", &Parser::TabStop},
            {u"tb", &Parser::TabStop},
            {u"ls", [](Parser&, const WordArgs& a) { a.g.para.list = 1; }},
            {u"b", [](Parser&, const WordArgs& a) { a.g.chr.bold = a.on != 0; }},
            {u"i", [](Parser&, const WordArgs& a) { a.g.chr.italic = a.on != 0; }},
            {u"ulnone", [](Parser&, const WordArgs& a) { a.g.chr.underline = false; }},
            {u"strike", [](Parser&, const WordArgs& a) { a.g.chr.strike = a.on != 0; }},
            {u"striked", [](Parser&, const WordArgs& a) { a.g.chr.strike = a.on != 0; }},
            {u"f", [](Parser&, const WordArgs& a) { a.g.chr.font = a.p; }},
            {u"fs",
             [](Parser&, const WordArgs& a) { a.g.chr.sizeHalf = a.hasParam && a.p > 0 ? std::min(a.p, 3276) : 24; }},
            {u"cf", [](Parser&, const WordArgs& a) { a.g.chr.fg = std::max(a.p, 0); }},
            {u"super", [](Parser&, const WordArgs& a) { a.g.chr.vertical = 1; }},
            {u"sub", [](Parser&, const WordArgs& a) { a.g.chr.vertical = 2; }},
            {u"nosupersub", [](Parser&, const WordArgs& a) { a.g.chr.vertical = 0; }},
            {u"uc", [](Parser&, const WordArgs& a) { a.g.uc = std::clamp(a.p, 0, 16); }},
            {u"deff", [](Parser& r, const WordArgs& a) { r.styles_.deff = a.p; }},
            {u"ansicpg",
             [](Parser& r, const WordArgs& a) {
                 // Single-byte pages only; the others keep 1252.
                 if (a.p == 874 || (a.p >= 1250 && a.p <= 1258)) r.ansicpg_ = a.p;
             }},
        };
        for (std::u16string_view w : {u"ul", u"uld", u"uldb", u"ulw", u"uldash", u"ulth", u"ulwave"})
            t.emplace(w, [](Parser&, const WordArgs& a) { a.g.chr.underline = a.on != 0; });
        for (std::u16string_view w : {u"highlight", u"cb", u"chcbpat"})
            t.emplace(w, [](Parser&, const WordArgs& a) { a.g.chr.bg = std::max(a.p, 0); });
        return t;
    }();
    return table;
}

void Parser::TabStop(Parser&, const WordArgs& a)
{
    ParaState& para = a.g.para;
    if (para.tabs.size() < 64) {
        QTextOption::TabType t = para.pendingTabType == 2   ? QTextOption::RightTab
                                 : para.pendingTabType == 1 ? QTextOption::CenterTab
                                 : para.pendingTabType == 3 ? QTextOption::DelimiterTab
                                                            : QTextOption::LeftTab;
        para.tabs.emplace_back(TwipsToPx(Space(a.p)), t, t == QTextOption::DelimiterTab ? QChar('.') : QChar());
    }
    para.pendingTabType = 0;
}

void Parser::OpenDestination(Dest d, DestWord word)
{
    Group& g = G();
    if (g.dest == Dest::Skip) return; // nothing inside a skipped group comes back
    if (g.dest == Dest::Object && word != DestWord::Result) {
        g.dest = Dest::Skip;
        return;
    }
    switch (word) {
    case DestWord::FieldResult:
        FlushText();
        g.dest = Dest::Text;
        if (!fieldHref_.isEmpty()) g.href = fieldHref_;
        fieldHref_.clear();
        return;
    case DestWord::Field: fieldHref_.clear(); return;
    case DestWord::Result:
    case DestWord::ShapePict: g.dest = Dest::Text; return;
    case DestWord::Open: break;
    }
    FlushText();
    g.dest = d;
    switch (d) {
    case Dest::FontTable:
        fontName_.clear();
        destDepth_ = stack_.size();
        break;
    case Dest::ColorTable:
        styles_.colors.assign(1, QColor());
        colorsStarted_ = false;
        break;
    case Dest::Pict:
        pict_ = PictureData{};
        destDepth_ = stack_.size();
        break;
    case Dest::FieldInst:
        fieldInst_.clear();
        destDepth_ = stack_.size();
        break;
    case Dest::Pn:
        pnKind_ = 0;
        destDepth_ = stack_.size();
        break;
    default: break;
    }
}

void Parser::ControlWord(const std::u16string& w, bool hasParam, int p)
{
    bool atStart = groupStart_;
    bool ignorable = ignorable_ && atStart;
    groupStart_ = false;
    ignorable_ = false;
    Group& g = G();

    if (w == u"u") {
        if (SkippingFallback()) return;
        int v = p;
        if (v < 0) v += 65536;
        char16_t ch = static_cast<char16_t>(v & 0xFFFF);
        // Fallback characters are counted from here, not including \u itself.
        Char(ch);
        skip_ = g.uc;
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }

    // Destinations: only at the start of a group.
    if (atStart && overflow_ == 0) {
        const auto& destinations = DestinationWords();
        const auto d = destinations.find(w);
        if (d != destinations.end()) {
            OpenDestination(d->second.dest, d->second.kind);
            return;
        }
        if (ignorable) {
            OpenDestination(Dest::Skip, DestWord::Open);
            return;
        }
    }

    if (w == u"bin" && g.dest != Dest::Pict) {
        // Raw bytes that are nobody's text.
        i_ += std::min(static_cast<size_t>(std::max(p, 0)), s_.size() - i_);
        return;
    }
    const WordTable* table = nullptr;
    switch (g.dest) {
    case Dest::Skip:
    case Dest::Object:
    case Dest::FieldInst: return;
    case Dest::FontTable: table = &FontTableWords(); break;
    case Dest::ColorTable: table = &ColorTableWords(); break;
    case Dest::Pict: table = &PictWords(); break;
    case Dest::Pn: table = &PnWords(); break;
    case Dest::Text: {
        const auto& characters = CharacterWords();
        if (const auto c = characters.find(w); c != characters.end()) {
            Char(c->second);
            return;
        }
        table = &TextWords();
        break;
    }
    }
    // Words of no table (\viewkind, \lang, \margl, \sectd, \sect, ...)
    // change nothing that is shown.
    const auto it = table->find(w);
    if (it == table->end()) return;
    it->second(*this, WordArgs{g, hasParam, p, hasParam ? p : 1});
}

void Parser::CommitFont()
{
    QString name = fontName_.trimmed();
    if (!name.isEmpty()) styles_.fonts[fontNum_] = name;
    fontName_.clear();
}

void Parser::CommitColor()
{
    if (red_ < 0 && green_ < 0 && blue_ < 0) {
        if (colorsStarted_) styles_.colors.push_back(QColor()); // an automatic entry
    } else {
        styles_.colors.push_back(QColor(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0)));
    }
    colorsStarted_ = true;
    red_ = green_ = blue_ = -1;
}

// A byte of text in the code page of the current font, else the text's own.
const QString& Parser::Decode(int byte) const
{
    int font = stack_.back().chr.font < 0 ? styles_.deff : stack_.back().chr.font;
    auto it = fontPages_.find(font);
    return CodePage(it != fontPages_.end() ? it->second : ansicpg_)[byte & 0xFF];
}

QString Styles::FontFace(int font) const
{
    auto it = fonts.find(font < 0 ? deff : font);
    if (it == fonts.end()) it = fonts.find(deff);
    return it == fonts.end() ? QString() : it->second;
}

void Parser::Emit(const QString& text)
{
    const Group& g = G();
    if (!text_.isEmpty() && (!(textChr_ == g.chr) || textHref_ != g.href)) FlushText();
    if (text_.isEmpty()) {
        textChr_ = g.chr;
        textHref_ = g.href;
    }
    text_ += text;
}

void Parser::FlushText()
{
    if (text_.isEmpty()) return;
    BeginContent();
    sink_->Text(text_, textChr_, textHref_);
    text_.clear();
    paraHasContent_ = true;
}

// Takes the content of the current paragraph where it belongs: into a table
// (begun, grown by a row or a cell) or after one.
void Parser::BeginContent()
{
    const ParaState& p = G().para;
    if (p.intbl) {
        if (!inTable_) {
            columns_ = std::clamp(static_cast<int>(cellx_.size()), 1, 64);
            if (sink_->BeginTable(columns_, cellx_, pendingBreak_)) pendingBreak_ = false;
            inTable_ = true;
            row_ = cell_ = 0;
            rowPending_ = false;
        } else if (rowPending_) {
            ++row_;
            sink_->AppendRow(row_);
            cell_ = 0;
            rowPending_ = cellPending_ = false;
        } else if (cellPending_) {
            cellPending_ = false;
            if (cell_ >= columns_) {
                if (columns_ < 64) {
                    sink_->AppendColumn();
                    ++columns_;
                }
                cell_ = columns_ - 1;
            }
            sink_->EnterCell(row_, cell_);
        }
    } else if (inTable_) {
        LeaveTable();
    }
}

void Parser::LeaveTable()
{
    sink_->LeaveTable();
    inTable_ = false;
    rowPending_ = cellPending_ = false;
}

void Parser::FinishParagraph(bool newBlock)
{
    FlushText();
    BeginContent();
    // No page break inside a table cell (Qt's table layout fails on one); it
    // waits for the first paragraph after the table.
    const bool breakBefore = pendingBreak_ && !inTable_;
    if (breakBefore) pendingBreak_ = false;
    const ParaState& p = G().para;
    sink_->EndParagraph(p, breakBefore, p.list ? p.list : stickyList_, G(), newBlock);
    stickyList_ = 0;
    paraHasContent_ = false;
}

void Parser::EndCell()
{
    FlushText();
    if (!inTable_) {
        // \cell without a table: treat the text so far as one cell.
        G().para.intbl = true;
        BeginContent();
    }
    FinishParagraph(false);
    if (!inTable_) return;
    // The next cell is entered only when content arrives for it.
    ++cell_;
    cellPending_ = true;
}

void Parser::EndRow()
{
    FlushText();
    if (!inTable_) return;
    rowPending_ = true;
    cellPending_ = false;
    cell_ = 0;
}

void Parser::InsertPicture()
{
    FlushText();
    BeginContent();
    sink_->Picture(pict_, G());
    paraHasContent_ = true;
}

QTextBlockFormat BlockFormat(const ParaState& p)
{
    QTextBlockFormat f;
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    f.setAlignment(kAlign[p.align]);
    f.setLeftMargin(TwipsToPx(p.li));
    f.setRightMargin(TwipsToPx(p.ri));
    f.setTextIndent(TwipsToPx(p.fi));
    f.setTopMargin(TwipsToPx(p.sb));
    f.setBottomMargin(TwipsToPx(p.sa));
    if (!p.tabs.empty()) f.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
    return f;
}

// Writes into a QTextDocument through a cursor, as one edit with undo off.
class DocumentSink : public Sink {
public:
    DocumentSink(QTextDocument& doc, const Styles& styles) : doc_(doc), styles_(styles), cur_(&doc) {}

    void Begin() override
    {
        doc_.clear();
        // Reading is not something to undo.
        undo_ = doc_.isUndoRedoEnabled();
        doc_.setUndoRedoEnabled(false);
        cur_ = QTextCursor(&doc_);
        // One edit for the whole text: the document tells its layout of the
        // change once, at the end, instead of once a paragraph (which lays
        // the text out again and again), and cursors skip their bookkeeping.
        edit_ = QTextCursor(&doc_);
        edit_.beginEditBlock();
    }
    void End() override
    {
        edit_.endEditBlock();
        doc_.setUndoRedoEnabled(undo_);
    }
    void Clear() override { doc_.clear(); }
    bool IsEmpty() const override { return doc_.isEmpty(); }

    void Text(const QString& text, const CharState& chr, const QString& href) override
    {
        cur_.insertText(text, CharFormat(chr, href));
    }

    void Picture(const PictureData& pict, const Group& g) override
    {
        QImage image = pict.Decode();
        QSizeF size = pict.DisplaySizePx(image);
        if (image.isNull()) image = PlaceholderImage(size);
        QUrl name(QStringLiteral("rtfpict:%1").arg(++pictures_));
        doc_.addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat f;
        f.merge(CharFormat(g.chr, g.href));
        f.setName(name.toString());
        f.setWidth(size.width());
        f.setHeight(size.height());
        cur_.insertImage(f);
    }

    void EndParagraph(const ParaState& p, bool breakBefore, int list, const Group& mark, bool newBlock) override
    {
        QTextBlockFormat bf = BlockFormat(p);
        if (breakBefore) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cur_.setBlockFormat(bf);
        // Found once: every walk to a block costs a logarithm of the document.
        const QTextBlock block = cur_.block();
        // An empty paragraph keeps the size of its mark.
        if (block.length() <= 1) cur_.setBlockCharFormat(CharFormat(mark.chr, mark.href));
        if (list) {
            QTextListFormat::Style style = list == 1 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
            QTextBlock prev = block.previous();
            QTextList* l = prev.isValid() ? prev.textList() : nullptr;
            if (l && l->format().style() == style)
                l->add(block);
            else {
                QTextListFormat lf;
                lf.setStyle(style);
                lf.setIndent(1);
                cur_.createList(lf);
            }
        }
        // The next paragraph begins in this one's format, list included.
        if (newBlock) cur_.insertBlock(block.blockFormat());
    }

    bool BeginTable(int cols, const std::vector<int>& cellx, bool pendingBreak) override
    {
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setBorder(0);
        tf.setCellSpacing(0);
        QList<QTextLength> widths;
        int left = 0;
        for (int c = 0; c < cols && c < static_cast<int>(cellx.size()); ++c) {
            widths.append(QTextLength(QTextLength::FixedLength, TwipsToPx(std::max(cellx[c] - left, 15))));
            left = cellx[c];
        }
        if (static_cast<int>(widths.size()) == cols) tf.setColumnWidthConstraints(widths);
        // The table replaces an empty paragraph rather than following it.
        SyncFrames();
        bool emptyBlock = cur_.block().length() <= 1 && !cur_.currentTable();
        // A break meant for this paragraph goes to the table itself.
        bool tookBreak = false;
        QTextBlockFormat here = cur_.blockFormat();
        if (emptyBlock && (pendingBreak || (here.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))) {
            tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            here.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            cur_.setBlockFormat(here);
            tookBreak = true;
        }
        table_ = cur_.insertTable(1, cols, tf);
        SyncFrames();
        if (emptyBlock) {
            // Joined to the paragraph before it, but only where no frame
            // lies between the two.
            QTextCursor c(table_->firstCursorPosition());
            c.movePosition(QTextCursor::PreviousBlock);
            QTextBlock empty = c.block(), prev = empty.previous();
            if (empty.length() <= 1 && !c.currentTable() && prev.isValid() &&
                prev.position() + prev.length() == empty.position() &&
                QTextCursor(prev).currentFrame() == doc_.rootFrame()) {
                c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
        }
        cur_ = table_->cellAt(0, 0).firstCursorPosition();
        return tookBreak;
    }
    void AppendRow(int row) override
    {
        table_->appendRows(1);
        cur_ = table_->cellAt(row, 0).firstCursorPosition();
    }
    void AppendColumn() override { table_->appendColumns(1); }
    void EnterCell(int row, int cell) override { cur_ = table_->cellAt(row, cell).lastCursorPosition(); }
    void LeaveTable() override
    {
        cur_ = table_->lastCursorPosition();
        cur_.movePosition(QTextCursor::NextBlock);
        table_ = nullptr;
    }

private:
    // Inside an edit the document finds its frames again only when the edit
    // ends: end it and go on in a new one before asking where a frame is.
    void SyncFrames()
    {
        edit_.endEditBlock();
        edit_.beginEditBlock();
    }

    QTextCharFormat CharFormat(const CharState& c, const QString& href) const
    {
        QTextCharFormat f;
        QString face = styles_.FontFace(c.font);
        if (!face.isEmpty()) f.setFontFamilies({face});
        f.setFontPointSize(c.sizeHalf / 2.0);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        const std::vector<QColor>& colors = styles_.colors;
        if (c.fg > 0 && c.fg < static_cast<int>(colors.size()) && colors[c.fg].isValid()) f.setForeground(colors[c.fg]);
        if (c.bg > 0 && c.bg < static_cast<int>(colors.size()) && colors[c.bg].isValid()) f.setBackground(colors[c.bg]);
        if (c.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (c.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (!href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(href);
        }
        return f;
    }

    QTextDocument& doc_;
    const Styles& styles_;
    QTextCursor cur_;
    QTextCursor edit_; // holds the one edit of the whole text
    bool undo_ = false;
    QTextTable* table_ = nullptr;
    int pictures_ = 0;
};

// The text alone, as PlainText gives it of the document the same RTF makes
// (paragraphs, line breaks and table cells on lines of their own, no
// pictures), written straight into a string: its work grows with the text,
// where a document's grows with the logarithm of its size a paragraph.
class TextSink : public Sink {
public:
    // expected: the length the text will about have (a reservation of
    // address space more than of memory, which pages are only when written).
    TextSink(QString& out, qsizetype expected) : out_(out), expected_(expected) {}

    void Begin() override
    {
        Clear();
        out_.reserve(expected_);
    }
    void End() override
    {
        if (inTable_) LeaveTable();
    }
    void Clear() override
    {
        out_.clear();
        any_ = false;
        blockEmpty_ = true;
        before_ = Before::Nothing;
        inTable_ = false;
        cells_.clear();
    }
    bool IsEmpty() const override { return !any_; }

    void Text(const QString& text, const CharState&, const QString&) override
    {
        QString& to = Here();
        any_ = true;
        // A document makes a paragraph of every line end inside a run (a
        // CR LF pair is one), and its plain text shows line separators as
        // line ends, no-break spaces as spaces and no object characters.
        const qsizetype n = text.size();
        qsizetype from = 0;
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t c = text[k].unicode();
            if (!IsSpecial(c)) continue;
            if (k > from) {
                to.append(QStringView(text).mid(from, k - from));
                blockEmpty_ = false;
            }
            from = k + 1;
            switch (c) {
            case u'\r':
                if (k + 1 < n && text[k + 1] == u'\n') from = ++k + 1;
                NewBlock(to);
                break;
            case u'\n':
            case 0x2029:
            case 0xFDD0:
            case 0xFDD1: NewBlock(to); break;
            case 0x2028:
                to += u'\n';
                blockEmpty_ = false;
                break;
            case 0x00A0:
                to += u' ';
                blockEmpty_ = false;
                break;
            default: blockEmpty_ = false; break; // the object character
            }
        }
        if (from < n) {
            to.append(QStringView(text).mid(from));
            blockEmpty_ = false;
        }
    }

    void Picture(const PictureData&, const Group&) override
    {
        any_ = true;
        blockEmpty_ = false;
    }

    void EndParagraph(const ParaState&, bool, int, const Group&, bool newBlock) override
    {
        if (!newBlock) return;
        any_ = true;
        NewBlock(Here());
    }

    bool BeginTable(int cols, const std::vector<int>&, bool) override
    {
        // The table takes the place of an empty paragraph after another one
        // (not after a table): the end of that other one goes.
        if (blockEmpty_ && before_ == Before::Paragraph) out_.chop(1);
        any_ = true;
        inTable_ = true;
        cells_.assign(1, std::vector<QString>(static_cast<size_t>(cols)));
        row_ = cell_ = 0;
        return false; // page breaks are no text
    }
    void AppendRow(int row) override
    {
        cells_.emplace_back(cells_.front().size());
        row_ = row;
        cell_ = 0;
    }
    void AppendColumn() override
    {
        for (auto& r : cells_) r.emplace_back();
    }
    void EnterCell(int row, int cell) override
    {
        row_ = row;
        cell_ = cell;
    }
    // Every cell begins a line, and the table's end ends one.
    void LeaveTable() override
    {
        for (const auto& r : cells_)
            for (const QString& c : r) {
                out_ += u'\n';
                out_ += c;
            }
        out_ += u'\n';
        cells_.clear();
        inTable_ = false;
        before_ = Before::Table;
        blockEmpty_ = true;
    }

private:
    enum class Before { Nothing, Paragraph, Table }; // what the current paragraph follows

    static bool IsSpecial(char16_t c)
    {
        return c == u'\r' || c == u'\n' || c == 0x2029 || c == 0x2028 || c == 0x00A0 || c == 0xFDD0 || c == 0xFDD1 ||
               c == 0xFFFC;
    }
    QString& Here() { return inTable_ ? cells_[static_cast<size_t>(row_)][static_cast<size_t>(cell_)] : out_; }
    void NewBlock(QString& to)
    {
        to += u'\n';
        blockEmpty_ = true;
        if (!inTable_) before_ = Before::Paragraph;
    }

    QString& out_;
    qsizetype expected_;
    bool any_ = false;
    bool blockEmpty_ = true;
    Before before_ = Before::Nothing;
    bool inTable_ = false;
    std::vector<std::vector<QString>> cells_;
    int row_ = 0, cell_ = 0;
};

} // namespace

RtfReadResult ReadRtf(std::u16string_view text, QTextDocument& doc, RtfEnd end)
{
    Parser p(text, end);
    DocumentSink sink(doc, p.Header());
    return p.Run(sink);
}

RtfReadResult ReadRtfText(std::u16string_view text, QString& plain, RtfEnd end)
{
    Parser p(text, end);
    // The text is rarely longer than its RTF.
    TextSink sink(plain, static_cast<qsizetype>(text.size()));
    RtfReadResult r = p.Run(sink);
    if (!r.ok) plain.clear();
    return r;
}

std::u16string RtfFromBytes(std::string_view bytes)
{
    std::u16string wide(bytes.size(), u'\0');
    for (size_t k = 0; k < bytes.size(); ++k) wide[k] = static_cast<unsigned char>(bytes[k]);
    return wide;
}

RtfReadResult ReadRtfBytes(std::string_view bytes, QTextDocument& doc)
{
    return ReadRtf(RtfFromBytes(bytes), doc, RtfEnd::MustClose);
}

RtfReadResult ReadRtfBytesText(std::string_view bytes, QString& plain)
{
    return ReadRtfText(RtfFromBytes(bytes), plain, RtfEnd::MustClose);
}

QString PlainText(const QTextDocument& doc)
{
    QString t = doc.toPlainText();
    t.remove(QChar::ObjectReplacementCharacter);
    return t;
}

} // namespace richtext
