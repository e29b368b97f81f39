#include "framework/ui/QtStrings.h"

#include <gtest/gtest.h>

// A text keeps every UTF-16 unit into Qt and back: accents, a character
// beyond the basic plane (two units), CJK, the documents' line breaks.
TEST(QtStrings, ATextKeepsEveryUnitIntoQtAndBack)
{
    const std::u16string texts[] = {u"", u"Lute", u"Laúd en sol", u"\U0001D11E clef", u"琵琶", u"two\r\nlines"};
    for (const std::u16string& text : texts) {
        const CString s(text);
        const QString q = ToQString(s);
        EXPECT_EQ(q, QString::fromStdU16String(text)) << s.ToUtf8();
        EXPECT_EQ(ToCString(q), s) << s.ToUtf8();
    }
}
