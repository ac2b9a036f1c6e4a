/*
 * Checks the conversion between UTF-8 and a set of named encodings, in both directions, and the
 * detection of Unicode text from its bytes. Decoding and encoding return an optional: input that
 * does not fit gives nullopt for the whole text, not a partial result. The tables hold raw bytes
 * next to the expected UTF-8, and the round trip test then runs the single-byte encodings over all
 * 256 values.
 */
#include "platform/core/textEncoding.h"

#include <gtest/gtest.h>

namespace {

using plat::Encoding;

TEST(TextEncoding, DecodesEachEncoding) {
    // Literals are split after a hex escape when a hex digit follows, since "\x8AB" would be read
    // as one escape. Byte strings that contain zeros pass their length, or they would end at the
    // first zero. The surrogate pair D83D DE00 works out as 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600, and 00 11 00 00 is U+110000, one past the last code point.
    const struct {
        const char* label;
        std::string bytes;
        Encoding encoding;
        std::optional<std::string> text;
    } cases[] = {
        {"mac roman umlaut",
         "A\x8A"
         "B",
         Encoding::kMacRoman,
         "A\xC3\xA4"
         "B"},
        {"mac roman apple logo", "\xF0", Encoding::kMacRoman, "\xEF\xA3\xBF"},
        {"windows umlaut",
         "A\xE4"
         "B",
         Encoding::kWindows1252,
         "A\xC3\xA4"
         "B"},
        {"windows euro", "\x80", Encoding::kWindows1252, "\xE2\x82\xAC"},
        {"windows unassigned 81 is C1", "\x81", Encoding::kWindows1252, "\xC2\x81"},
        {"windows unassigned 9D is C1", "a\x9D", Encoding::kWindows1252, "a\xC2\x9D"},
        {"latin1", "\xE9", Encoding::kIsoLatin1, "\xC3\xA9"},
        {"ascii refuses high byte", "\xE9", Encoding::kAscii, std::nullopt},
        {"utf8 refuses lone E9", "\xE9", Encoding::kUtf8, std::nullopt},
        {"utf16le", std::string("A\0\xE4\0", 4), Encoding::kUtf16LE, "A\xC3\xA4"},
        {"utf16be pair", std::string("\xD8\x3D\xDE\x00", 4), Encoding::kUtf16BE,
         "\xF0\x9F\x98\x80"},
        {"utf16 odd length", std::string("A\0B", 3), Encoding::kUtf16LE, std::nullopt},
        {"utf16 lone high surrogate", std::string("\x3D\xD8", 2), Encoding::kUtf16LE, std::nullopt},
        {"utf16 lone low surrogate", std::string("\x00\xDC", 2), Encoding::kUtf16LE, std::nullopt},
        {"utf32le", std::string("A\0\0\0", 4), Encoding::kUtf32LE, "A"},
        {"utf32 above range", std::string("\0\x11\0\0", 4), Encoding::kUtf32BE, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::decodeText(c.bytes, c.encoding), c.text);
    }
}

TEST(TextEncoding, EncodesAndRefusesUnmappable) {
    EXPECT_EQ(plat::encodeText("A\xC3\xA4", Encoding::kMacRoman), std::string("A\x8A"));
    EXPECT_EQ(plat::encodeText("A\xC3\xA4", Encoding::kWindows1252), std::string("A\xE4"));
    // 8F has no character in Windows-1252 and maps to the control U+008F, so encoding has to
    // accept that control again.
    EXPECT_EQ(plat::encodeText("\xC2\x8F", Encoding::kWindows1252), std::string("\x8F"));
    EXPECT_EQ(plat::encodeText("\xE2\x82\xAC", Encoding::kIsoLatin1), std::nullopt);
    EXPECT_EQ(plat::encodeText("\xCF\x80", Encoding::kWindows1252), std::nullopt); // pi
    // FF cannot occur in UTF-8, so malformed input is refused even when the target is UTF-8
    // itself.
    EXPECT_EQ(plat::encodeText("\xFF", Encoding::kUtf8), std::nullopt);
    EXPECT_EQ(plat::encodeText("A\xC3\xA4", Encoding::kUtf16BE), std::string("\0A\0\xE4", 4));
}

TEST(TextEncoding, EverySingleByteRoundTrips) {
    for (Encoding e : {Encoding::kMacRoman, Encoding::kWindows1252, Encoding::kIsoLatin1}) {
        std::string all;
        // The counter is an int because an 8-bit type could not reach 256 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b) {
            all.push_back(static_cast<char>(b));
        }
        auto text = plat::decodeText(all, e);
        // Stops here if a byte was refused, because the next line dereferences the result.
        ASSERT_TRUE(text);
        EXPECT_EQ(plat::encodeText(*text, e), all);
    }
}

TEST(TextEncoding, DetectsMarksAndUtf8) {
    // The bytes FF FE 00 00 begin like a UTF-16LE mark, so the longer UTF-32LE mark has to win;
    // otherwise the result would contain zero characters and not just "h". Empty input is valid
    // text and gives an empty string, not nullopt. Input with a mark but an odd byte count is
    // refused.
    const struct {
        const char* label;
        std::string bytes;
        std::optional<std::string> text;
    } cases[] = {
        {"utf8 mark removed", "\xEF\xBB\xBFhi", "hi"},
        {"utf16le mark", std::string("\xFF\xFEh\0i\0", 6), "hi"},
        {"utf16be mark", std::string("\xFE\xFF\0h\0i", 6), "hi"},
        {"utf32le mark", std::string("\xFF\xFE\0\0h\0\0\0", 8), "h"},
        {"plain utf8", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
        {"empty", "", ""},
        {"not unicode",
         "A\x8A"
         "B",
         std::nullopt},
        {"marked but broken", std::string("\xFF\xFEh", 3), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::decodeDetectedUnicode(c.bytes), c.text);
    }
}

} // namespace
