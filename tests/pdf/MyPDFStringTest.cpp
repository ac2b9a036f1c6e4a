/*
 * Checks string objects in three ways: how their bytes are escaped when written, how the factories
 * decide where the input ends, and how the bytes turn into UTF-8 text for display. Both tables set
 * raw data on a new string and compare one result, so the written form and the display text are
 * tested apart.
 */
#include "pdf/MyPDFString.h"

#include <gtest/gtest.h>

namespace {

using qv::MyPDFString;

TEST(MyPDFString, EscapesOnlyParenthesesBackslashAndLineEnds) {
    const struct {
        const char* label;
        std::string data;
        std::string bytes;
    } cases[] = {
        {"parentheses and backslash", "a(b)c\\", "(a\\(b\\)c\\\\)"},
        {"CR LF", "\r\n", "(\\r\\n)"},
        {"tab stays", "a\tb", "(a\tb)"},
        {"NUL and high bytes stay", std::string("\0\xFF", 2), std::string("(\0\xFF)", 4)},
        {"empty", "", "()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto s = MyPDFString::create();
        s->setData(c.data);
        EXPECT_EQ(s->pdfData(), c.bytes);
    }
}

TEST(MyPDFString, Factories) {
    const char bytes[] = {'a', 'b', '\0', 'c'};
    // A length of -1 reads up to the first zero byte, which gives "ab"; a length of 4 takes the
    // zero byte along.
    EXPECT_EQ(MyPDFString::stringWithBytes(bytes, -1)->data(), "ab");
    EXPECT_EQ(MyPDFString::stringWithBytes(bytes, 4)->data(), std::string(bytes, 4));
    EXPECT_EQ(MyPDFString::stringWithBytes(nullptr, 3)->data(), "");
    EXPECT_EQ(MyPDFString::stringWithString(std::string("x\0y", 3))->data(), "x");
    EXPECT_EQ(MyPDFString::stringWithString("\xC3\xA4")->data(), "\xC3\xA4");
}

TEST(MyPDFString, DisplayTextDecodesUtf16ThenUtf8ThenMacRoman) {
    const struct {
        const char* label;
        std::string data;
        std::string text;
    } cases[] = {
        {"UTF-16 with mark", std::string("\xFE\xFF\x00\x41\x00\xE4", 6), "A\xC3\xA4"},
        {"UTF-8", "\xC3\xA4", "\xC3\xA4"},
        {"Mac OS Roman", "\x8A", "\xC3\xA4"},
        {"two bytes FE FF are no mark", "\xFE\xFF", "\xCB\x9B\xCB\x87"},
        {"Windows-1252 told by its umlaut", "Gr\xFC\xDF", "Gr\xC3\xBC\xC3\x9F"},
        {"UTF-16 cut short", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x41", 7), "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate", std::string("\xFE\xFF\xD8\x3D\x00\x41", 6),
         "\xEF\xBF\xBD"
         "A"},
    };
    // In the row cut short, D83D DE00 is one surrogate pair, U+1F600, and the odd last byte is
    // dropped. In the last row D83D has no partner and becomes U+FFFD, while the 0041 after it
    // still reads as "A".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto s = MyPDFString::create();
        s->setData(c.data);
        EXPECT_EQ(s->pdfString(), c.text);
    }
    EXPECT_EQ(MyPDFString::stringWithString("Title")->string(), "Title");
}

} // namespace
