/*
 * Checks CString's conversions, searching, editing, parsing and formatting, and then
 * CCompactString, which is filled from a CString and gives it back. Lengths and positions count
 * UTF-16 code units. Invalid UTF-8 turns into U+FFFD and substring ranges are clamped, while GetAt
 * throws outside the text.
 */
#include "framework/core/CString.h"
#include "framework/core/CompactString.h"
#include "framework/core/Exceptions.h"

#include <gtest/gtest.h>

TEST(CString, Utf8RoundTripIncludingSurrogatesAndBadBytes)
{
    const std::string text = "Laute \xC3\xA4 \xD0\x9B \xF0\x9D\x84\x9E";
    CString s(text);
    EXPECT_EQ(s.GetLength(), 12); // the clef is two code units
    EXPECT_EQ(s.ToUtf8(), text);
    // The literal is split because "\xFFa" would be read as one hex escape. The stray FF and the
    // cut-off C3 each give one U+FFFD, and the letter between them survives.
    EXPECT_EQ(CString("\xFF"
                      "a\xC3")
                  .str(),
              u"\uFFFDa\uFFFD");
    EXPECT_EQ(CString("\xE0\x80\x80").str(), u"\uFFFD"); // overlong
    // Where wchar_t has 32 bits, the clef is a single wide character and has to be split into a
    // surrogate pair.
    EXPECT_EQ(CString(L"\u00E9\U0001D11E").str(), u"\u00E9\U0001D11E");
}

TEST(CString, Cp1252Conversions)
{
    EXPECT_EQ(CString::FromCp1252("\x80\x93\xE9\x81").str(), u"\u20AC\u201C\u00E9\u0081");
    EXPECT_EQ(CString(u"\u20AC\u00E9\u4E2D").ToCp1252(), "\x80\xE9?");
    // Every byte comes back as it was, the five unassigned ones included.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The text begins with a zero byte, so both conversions must go by the string's length and not
    // stop at a terminator.
    EXPECT_EQ(CString::FromCp1252(all).ToCp1252(), all);
}

TEST(CString, Substrings)
{
    CString s("Pellark");
    EXPECT_EQ(s.Left(3), "Pel");
    EXPECT_EQ(s.Left(99), "Pellark");
    EXPECT_EQ(s.Right(4), "lark");
    EXPECT_EQ(s.Mid(2), "llark");
    EXPECT_EQ(s.Mid(2, 2), "ll");
    EXPECT_EQ(s.Mid(9, 2), "");
    // A negative start is moved to 0 and the count stays 2, so the result is "Pe" and not an empty
    // string.
    EXPECT_EQ(s.Mid(-3, 2), "Pe");
    EXPECT_EQ(s.Find('l'), 2);
    EXPECT_EQ(s.Find('l', 4), -1);
    EXPECT_EQ(s.Find(CString("ark")), 4);
    EXPECT_EQ(s.ReverseFind('l'), 3);
    EXPECT_EQ(s.FindOneOf(CString("xyr")), 5);
    EXPECT_EQ(s.GetAt(0), u'P');
    EXPECT_THROW(s.GetAt(7), CInvalidArgException);
    EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
}

TEST(CString, EditingOperations)
{
    // Each step edits the result of the one before. Replace returns the number of replacements and
    // Remove the number of characters taken out: two separators widened to "--" give four.
    CString s("a-b-c");
    EXPECT_EQ(s.Replace('-', '+'), 2);
    EXPECT_EQ(s, "a+b+c");
    EXPECT_EQ(s.Replace(CString("+"), CString("--")), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_EQ(s, "abc");
    s.Insert(1, CString("XY"));
    EXPECT_EQ(s, "aXYbc");
    s.Delete(1, 2);
    EXPECT_EQ(s, "abc");
    CString t("  \tLute \n");
    // Each call trims a copy, so t keeps its blanks for the next check.
    EXPECT_EQ(CString(t).Trim(), "Lute");
    EXPECT_EQ(CString(t).TrimLeft(), "Lute \n");
    EXPECT_EQ(CString("xxLutex").Trim(CString("x")), "Lute");
    EXPECT_EQ(CString("G\u00e9g").MakeUpper(), CString("G\u00c9G"));
    EXPECT_EQ(CString("ABC").CompareNoCase(CString("abc")), 0);
    EXPECT_LT(CString("abc").Compare(CString("abd")), 0);
}

TEST(CString, TokenizeAndNumbers)
{
    CString s("  G, c,,f ");
    int pos = 0;
    std::vector<std::string> tokens;
    // Tokenize reports the end through pos, which turns negative when no token is left, so pos is
    // tested after each call. Runs of delimiters count as one, and ",," yields no empty token.
    for (CString t = s.Tokenize(CString(" ,"), pos); pos >= 0; t = s.Tokenize(CString(" ,"), pos))
        tokens.push_back(t.ToUtf8());
    EXPECT_EQ(tokens, (std::vector<std::string>{"G", "c", "f"}));
    EXPECT_EQ(CString(" -42x").ToInt(), -42);
    EXPECT_EQ(CString("x").ToInt(), 0);
    // The value exceeds 2147483647 and is held at that limit instead of wrapping.
    EXPECT_EQ(CString("99999999999").ToInt(), INT32_MAX);
    CString f;
    f.Format("%d/%s", 3, "4");
    EXPECT_EQ(f, "3/4");
    f.AppendFormat(" %05.1f", 2.5);
    EXPECT_EQ(f, "3/4 002.5");
    EXPECT_EQ(CString::Formatted("%s", std::string(600, 'x').c_str()).GetLength(), 600);
}

// Texts in turn: each reads back, an empty one leaves nothing held, and
// copies and moves keep the text apart from the one they came from.
TEST(CompactString, HoldsATextOnlyWhileItHasOne)
{
    // One object takes the texts in turn, so each assignment meets what the previous text left:
    // short to long, long to empty, and empty to text again.
    const CString texts[] = {CString(),
                             CString("a"),
                             CString("a text longer than any string keeps in place"),
                             CString(),
                             CString("Laute \xC3\xA4"),
                             CString("a")};
    CCompactString s;
    EXPECT_TRUE(s.IsEmpty());
    for (const CString& t : texts) {
        SCOPED_TRACE(t.ToUtf8());
        s = t;
        EXPECT_EQ(s.Get(), t);
        EXPECT_EQ(s.IsEmpty(), t.IsEmpty());
        EXPECT_EQ(s.GetLength(), t.GetLength());
        EXPECT_EQ(s.ToUtf8(), t.ToUtf8());
        EXPECT_TRUE(s == t);
        CCompactString copy(s);
        copy = CString("changed");
        EXPECT_EQ(s.Get(), t);
        copy = s;
        EXPECT_TRUE(copy == s);
        CCompactString moved(std::move(copy));
        EXPECT_EQ(moved.Get(), t);
        // A moved-from object must be empty here, which is more than the unspecified state that
        // standard library types usually promise.
        EXPECT_TRUE(copy.IsEmpty());
    }
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s == "");
}
