/*
 * Checks the decoders for PDF stream filters, singly and in chains, against inputs whose decoded
 * form is known. Tables of cases pair an input with the expected status and data, and there a
 * failing status goes with empty data, so a caller is not handed part of a result. decodeStream
 * runs its filters in order; JPEG and JPEG 2000 data it passes on still encoded, with the format
 * named in the result. Limits on output size and on growth stop small inputs that would expand
 * enormously.
 */
#include "platform/pdf/streamDecoders.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

using plat::DecodeLimits;
using plat::DecodeParams;
using plat::DecodeResult;
using plat::DecodeStatus;
using plat::StreamDataFormat;
using plat::StreamFilter;

// A view of a std::string keeps NUL bytes, but one made from a bare literal ends at the first.
// Inputs that contain zeros therefore carry an explicit length or the s suffix.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> fixture(const std::string& name) {
    return bytes(qvtest::readFile(std::string(QV_FIXTURE_DIR) + "/" + name));
}

struct Case {
    const char* label;
    std::string in;
    DecodeStatus status;
    std::string out;
};

// The data is compared on failure too, which catches a decoder that leaves behind what it had
// decoded before the error.
void expectCase(const Case& c, const DecodeResult& r) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.data, bytes(c.out));
}

TEST(StreamDecoders, AsciiHex) {
    // A missing last digit counts as 0: 414 is read as 41 and 40, the letters A and @. The end
    // marker may be missing, but a character that is neither digit nor whitespace spoils the whole
    // stream, even after valid digits.
    const Case cases[] = {
        {"plain", "48656c6C6f>", DecodeStatus::kOk, "Hello"},
        {"whitespace ignored", " 48 65\n6c\t6c 6f >", DecodeStatus::kOk, "Hello"},
        {"odd digit padded", "414>", DecodeStatus::kOk, "A@"},
        {"stops at end marker", "41>42", DecodeStatus::kOk, "A"},
        {"no end marker", "4142", DecodeStatus::kOk, "AB"},
        {"empty", ">", DecodeStatus::kOk, ""},
        {"bad digit", "4G>", DecodeStatus::kMalformed, ""},
    };
    for (const auto& c : cases) {
        expectCase(c, plat::decodeAsciiHex(bytes(c.in), {}));
    }
}

TEST(StreamDecoders, Ascii85) {
    // Five characters, each worth its code minus 33, form one base-85 number of four bytes. s8W-!
    // is 4294967295, the largest that fits, and raising its last digit by one gives 2^32. A final
    // group of n characters yields n - 1 bytes, so @:B gives two, while a single character cannot
    // even hold one byte. z stands for four zero bytes and is allowed only between groups.
    const Case cases[] = {
        {"two groups", "9jqo^Bla~>", DecodeStatus::kOk, "Man is"},
        {"z and partial group", "z@:E^~>", DecodeStatus::kOk, std::string("\0\0\0\0abc", 7)},
        {"largest group", "s8W-!~>", DecodeStatus::kOk, "\xFF\xFF\xFF\xFF"},
        {"whitespace", "@:\nB ~>", DecodeStatus::kOk, "ab"},
        {"no end marker", "@:B", DecodeStatus::kOk, "ab"},
        {"group above 2^32", "s8W-\"~>", DecodeStatus::kMalformed, ""},
        {"single trailing digit", "9jqo^B~>", DecodeStatus::kMalformed, ""},
        {"character out of range", "9jqo{~>", DecodeStatus::kMalformed, ""},
        {"z inside a group", "9jzqo~>", DecodeStatus::kMalformed, ""},
        {"tilde without >", "@:B~x", DecodeStatus::kMalformed, ""},
    };
    for (const auto& c : cases) {
        expectCase(c, plat::decodeAscii85(bytes(c.in), {}));
    }
}

TEST(StreamDecoders, RunLength) {
    // A length byte n below 128 is followed by n + 1 literal bytes, one above 128 repeats the next
    // byte 257 - n times, and 128 ends the data. So 02 copies abc, FD (253) gives 4 times x, and
    // 81 (129) gives the longest run, 128. The literals are split after each escape so that
    // letters such as a and b are not read as hex digits.
    const Case cases[] = {
        {"literal then repeat",
         std::string("\x02"
                     "abc"
                     "\xFD"
                     "x"
                     "\x80",
                     7),
         DecodeStatus::kOk, "abcxxxx"},
        {"longest repeat",
         std::string("\x81"
                     "y"
                     "\x80",
                     3),
         DecodeStatus::kOk, std::string(128, 'y')},
        {"no end marker",
         std::string("\x00"
                     "q",
                     2),
         DecodeStatus::kOk, "q"},
        {"stops at end marker",
         std::string("\x00"
                     "q"
                     "\x80"
                     "\x00"
                     "r",
                     5),
         DecodeStatus::kOk, "q"},
        {"literal cut short",
         std::string("\x05"
                     "ab",
                     3),
         DecodeStatus::kMalformed, ""},
        {"repeat without byte", std::string("\xFE", 1), DecodeStatus::kMalformed, ""},
    };
    for (const auto& c : cases) {
        expectCase(c, plat::decodeRunLength(bytes(c.in), {}));
    }
}

TEST(StreamDecoders, Flate) {
    // The zlib checksum at the end counts as part of the data: with its last byte changed from 46
    // to 47 the complete text is still thrown away. An empty input is malformed because even an
    // empty stream needs a header and a checksum, the 8 bytes of the second case.
    const Case cases[] = {
        {"text",
         "\x78\x9C\xF3\x48\xCD\xC9\xC9\xD7\x51\x08\x70\x71\x53\xE4\x02\x00\x18\xF1\x03\x46"s,
         DecodeStatus::kOk, "Hello, PDF!\n"},
        {"empty stream", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8), DecodeStatus::kOk, ""},
        {"truncated", "\x78\x9C\xF3\x48\xCD\xC9\xC9\xD7\x51", DecodeStatus::kMalformed, ""},
        {"bad checksum",
         "\x78\x9C\xF3\x48\xCD\xC9\xC9\xD7\x51\x08\x70\x71\x53\xE4\x02\x00\x18\xF1\x03\x47"s,
         DecodeStatus::kMalformed, ""},
        {"not zlib at all", "plain text", DecodeStatus::kMalformed, ""},
        {"empty input", "", DecodeStatus::kMalformed, ""},
    };
    for (const auto& c : cases) {
        expectCase(c, plat::decodeFlate(bytes(c.in), {}, {}));
    }
}

TEST(StreamDecoders, LzwMatchesAnEncoderForBothEarlyChanges) {
    // The encoded files come from another LZW encoder; they pass every code width and a clear.
    const auto plain = fixture("lzw/plain.bin");
    for (const int early : {0, 1}) {
        SCOPED_TRACE(early);
        DecodeParams params;
        // earlyChange decides whether codes grow by a bit one code sooner. A wrong choice goes
        // unnoticed until the first change of width, so the fixtures have to be long enough to
        // reach it.
        params.earlyChange = early;
        const auto encoded = fixture("lzw/early" + std::to_string(early) + ".lzw");
        const auto r = plat::decodeLzw(encoded, params, {});
        EXPECT_EQ(r.status, DecodeStatus::kOk);
        EXPECT_EQ(r.data, plain);
        // Read with the other code-width rule the same bytes go wrong.
        params.earlyChange = 1 - early;
        // Without this check a decoder that ignored earlyChange could pass on data that never
        // depends on it.
        EXPECT_NE(plat::decodeLzw(encoded, params, {}).data, plain);
    }
}

TEST(StreamDecoders, LzwTable) {
    // Codes start 9 bits wide, 256 clears the table, 257 ends the data and 258 is the first free
    // entry. The classic example holds 256, 45, 258, 258, 65, 259, 66, 257. The first 258 is used
    // while it is being defined, so it must be the previous string plus its own first character:
    // "-" gives "--". Dropping the last byte leaves seven whole codes and one spare bit, which is
    // ignored. These inputs are too short to reach a change of width.
    const Case cases[] = {
        {"classic example", "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", DecodeStatus::kOk,
         "-----A---B"},
        {"no end code", "\x80\x0B\x60\x50\x22\x0C\x0C\x85", DecodeStatus::kOk, "-----A---B"},
        // 9-bit codes: clear, 'A', then the code being defined (258) or one beyond it.
        {"code being defined", "\x80\x10\x60\x50\x10", DecodeStatus::kOk, "AAA"},
        {"undefined code", "\x80\x10\x60\x60", DecodeStatus::kMalformed, ""},
        // First code after a clear must be a literal: 258.
        {"string code first", "\x80\x40\x80", DecodeStatus::kMalformed, ""},
    };
    for (const auto& c : cases) {
        expectCase(c, plat::decodeLzw(bytes(c.in), {}, {}));
    }
}

struct PredictorCase {
    const char* label;
    DecodeParams params;
    std::string in;
    DecodeStatus status;
    std::string out;
};

DecodeParams tiff(int colors, int bits, int columns) {
    return {2, colors, bits, columns, 1};
}

TEST(StreamDecoders, TiffPredictor) {
    // Each component adds the one of the same colour to its left, modulo its own width, and each
    // row starts afresh. In the RGB case red runs 0A, 0A + 05 = 0F, 0F + F6 = 05. In the 4-bit
    // case the second colour runs F, then F + 2 = 1, then 1 + 8 = 9, with no carry into its
    // neighbour. At 1 bit the sum is an exclusive or. Zero colours or columns would give rows of
    // no length, so they are refused.
    const PredictorCase cases[] = {
        {"8-bit RGB, two rows", tiff(3, 8, 3),
         std::string("\x0A\x14\x1E\x05\x05\x05\xF6\xE1\x05\x00\x00\x00\x01\x02\x03\xFE\xFD\xFC",
                     18),
         DecodeStatus::kOk,
         std::string("\x0A\x14\x1E\x0F\x19\x23\x05\xFA\x28\x00\x00\x00\x01\x02\x03\xFF\xFF\xFF",
                     18)},
        {"16-bit grey wraps", tiff(1, 16, 3), std::string("\x03\xE8\xFC\x17\x00\x03", 6),
         DecodeStatus::kOk, std::string("\x03\xE8\xFF\xFF\x00\x02", 6)},
        {"1-bit grey", tiff(1, 1, 10), std::string("\xB9\x00", 2), DecodeStatus::kOk, "\xD1\xC0"},
        {"4-bit two colours", tiff(2, 4, 3), "\x3F\x12\x58", DecodeStatus::kOk, "\x3F\x41\x99"},
        {"3 bits per component", tiff(1, 3, 8), "abc", DecodeStatus::kUnsupported, ""},
        {"no colours", tiff(0, 8, 8), "abc", DecodeStatus::kUnsupported, ""},
        {"no columns", tiff(1, 8, 0), "abc", DecodeStatus::kUnsupported, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = plat::applyPredictor(bytes(c.in), c.params, {});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.data, bytes(c.out));
    }
}

TEST(StreamDecoders, PngPredictorRows) {
    // Each row is one type byte and then three samples. In the average case the second row adds
    // half the sum of left and upper neighbour, rounded down: 1 + (0 + 10) / 2 = 6, 1 + (6 + 20) /
    // 2 = 14, 1 + (14 + 30) / 2 = 23. Sums are formed without wrapping before they are halved.
    const DecodeParams grey{10, 1, 8, 3, 1};
    const PredictorCase cases[] = {
        {"none then up", grey, std::string("\x00\x01\x02\x03\x02\x01\x01\x01", 8),
         DecodeStatus::kOk, "\x01\x02\x03\x02\x03\x04"},
        {"sub", grey, std::string("\x01\x05\x01\x01", 4), DecodeStatus::kOk, "\x05\x06\x07"},
        {"average", grey,
         std::string("\x00\x0A\x14\x1E"
                     "\x03\x01\x01\x01",
                     8),
         DecodeStatus::kOk, std::string("\x0A\x14\x1E\x06\x0E\x17", 6)},
        {"predictor value does not choose the row type", DecodeParams{15, 1, 8, 3, 1},
         std::string("\x01\x05\x01\x01", 4), DecodeStatus::kOk, "\x05\x06\x07"},
        {"partial last row", grey, std::string("\x00\x01\x02\x03\x02\x01", 6), DecodeStatus::kOk,
         "\x01\x02\x03\x02"},
        {"unknown row type", grey, std::string("\x05\x01\x02\x03", 4), DecodeStatus::kMalformed,
         ""},
        {"unknown predictor", DecodeParams{7, 1, 8, 3, 1}, "abcd", DecodeStatus::kUnsupported, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = plat::applyPredictor(bytes(c.in), c.params, {});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.data, bytes(c.out));
    }
}

TEST(StreamDecoders, FlatePngImageDecodesToItsPixels) {
    // A 4x3 RGB image, each file using other PNG row types (Sub, Up, Average, Paeth, None).
    const std::string pixels =
        "\x01\x02\x00\x0B\x02\x00\x15\x02\x00\x1F\x02\x00\x01\x16\x00\x0B\x16\x25\x15\x16\x4A\x1F"
        "\x16\x6F\x01\x2A\x00\x0B\x2A\x4A\x15\x2A\x94\x1F\x2A\xDE"s;
    const struct {
        const char* label;
        std::string flate;
    } cases[] = {
        {"sub, up, paeth",
         "\x78\x9C\x63\x64\x64\x62\xE0\x62\x80\x22\x26\x06\x11\x06\x06\x11\x55\x06\x11\x2F\x06\x91"
         "\x7C\x16\x10\x87\x41\x95\x81\xC1\x0B\x88\x00\x1C\x2F\x02\x24"s},
        {"none, average, paeth",
         "\x78\x9C\x63\x60\x64\x62\xE0\x66\x62\x10\x65\x62\x90\x67\x62\x60\x66\x14\x65\x60\xE5\x52"
         "\x65\xE5\xB2\x60\xE5\xF2\x62\x61\x10\x61\x60\x60\x50\x65\x60\xF0\x02\x22\x00\x1C\xBA\x02"
         "\x07"s},
        {"paeth, paeth, up",
         "\x78\x9C\x63\x61\x64\x62\xE0\x62\x80\x22\x16\x06\x11\x06\x06\x06\x55\x08\x62\x02\x71\x44"
         "\x54\x19\x44\xBC\x18\x44\xF2\x01\x13\x56\x01\xDD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Four columns of three 8-bit colours make rows of 12 bytes plus the type byte, so 39
        // inflated bytes become 36 pixel bytes. The leading slash shows that a name may be given
        // as it stands in the PDF.
        const StreamFilter filters[] = {{"/FlateDecode", DecodeParams{15, 3, 8, 4, 1}}};
        const auto r = plat::decodeStream(bytes(c.flate), filters, {});
        EXPECT_EQ(r.status, DecodeStatus::kOk);
        EXPECT_EQ(r.data, bytes(pixels));
        EXPECT_EQ(r.format, StreamDataFormat::kDecoded);
    }
}

TEST(StreamDecoders, FlateBombStaysUnderTheCap) {
    // About 1 KB deflated twice, standing for some 580 MB of zeros.
    const auto bomb = fixture("flate-bomb.bin");
    ASSERT_LT(bomb.size(), 1100u);
    // Deflate shrinks data by little more than a thousand to one, so it takes two layers to get
    // from 1 KB to hundreds of megabytes. The chain also covers the short name Fl.
    const StreamFilter filters[] = {{"FlateDecode", {}}, {"Fl", {}}};
    const auto r = plat::decodeStream(bomb, filters, {});
    EXPECT_EQ(r.status, DecodeStatus::kTooLarge);
    // Whatever was decoded before the limit struck must be dropped as well.
    EXPECT_TRUE(r.data.empty());

    // The ratio decides, not only the absolute size: a large allowance still stops it.
    DecodeLimits generous;
    generous.maxOutputBytes = std::size_t{1} << 40;
    EXPECT_EQ(plat::decodeStream(bomb, filters, generous).status, DecodeStatus::kTooLarge);

    // The first layer alone is a harmless megabyte.
    const auto once = plat::decodeFlate(bomb, {}, {});
    EXPECT_EQ(once.status, DecodeStatus::kOk);
}

TEST(StreamDecoders, LimitsApplyToEveryFilter) {
    // With ratioFreeBytes at 0 no first stretch of output is exempt from the ratio. The inputs
    // would decode to 4, 6, 4 and, for LZW, 10 bytes, each above the cap of 3.
    DecodeLimits tiny;
    tiny.maxOutputBytes = 3;
    tiny.ratioFreeBytes = 0;
    const Case cases[] = {
        {"hex", "41424344>", DecodeStatus::kTooLarge, ""},
        {"ascii85", "9jqo^Bla~>", DecodeStatus::kTooLarge, ""},
        {"run length",
         std::string("\xFD"
                     "x",
                     2),
         DecodeStatus::kTooLarge, ""},
    };
    expectCase(cases[0], plat::decodeAsciiHex(bytes(cases[0].in), tiny));
    expectCase(cases[1], plat::decodeAscii85(bytes(cases[1].in), tiny));
    expectCase(cases[2], plat::decodeRunLength(bytes(cases[2].in), tiny));
    const auto lzw = plat::decodeLzw(bytes("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01"), {}, tiny);
    EXPECT_EQ(lzw.status, DecodeStatus::kTooLarge);

    // A ratio of 2 lets 4 hex digits through (2 bytes from 5) but not a 4-fold run.
    DecodeLimits ratio;
    ratio.maxRatio = 2;
    ratio.ratioFreeBytes = 0;
    EXPECT_EQ(plat::decodeAsciiHex(bytes("4142>"), ratio).status, DecodeStatus::kOk);
    // FB is 251 and asks for 257 - 251 = 6 copies, while two input bytes at a ratio of 2 allow
    // only 4.
    EXPECT_EQ(plat::decodeRunLength(bytes("\xFB"
                                          "x"),
                                    ratio)
                  .status,
              DecodeStatus::kTooLarge);
}

TEST(StreamDecoders, ChainAppliesFiltersInOrderAndStopsAtImages) {
    // "Hello" as hex, then that hex text as ASCII85.
    const std::string a85OfHex = "1cRBN2FBAi2F]k~>";
    // An image filter has to come last, because its output stays encoded and a later filter would
    // have nothing usable to read. In the case with bad data the first filter succeeds and turns
    // 5A5A into ZZ; the second finds no hex digits there, and its failure becomes that of the
    // whole chain. A chain that fails reports kDecoded as its format.
    const struct {
        const char* label;
        std::vector<StreamFilter> filters;
        std::string in;
        DecodeStatus status;
        std::string out;
        StreamDataFormat format;
    } cases[] = {
        {"no filter", {}, "raw", DecodeStatus::kOk, "raw", StreamDataFormat::kDecoded},
        {"two text filters",
         {{"A85", {}}, {"AHx", {}}},
         a85OfHex,
         DecodeStatus::kOk,
         "Hello",
         StreamDataFormat::kDecoded},
        {"JPEG behind hex",
         {{"ASCIIHexDecode", {}}, {"DCTDecode", {}}},
         "FFD8FF>",
         DecodeStatus::kOk,
         "\xFF\xD8\xFF",
         StreamDataFormat::kJpeg},
        {"JPEG alone",
         {{"/DCTDecode", {}}},
         "\xFF\xD8",
         DecodeStatus::kOk,
         "\xFF\xD8",
         StreamDataFormat::kJpeg},
        {"JPEG 2000", {{"JPXDecode", {}}}, "jp2", DecodeStatus::kOk, "jp2", StreamDataFormat::kJpx},
        {"CCITT",
         {{"CCITTFaxDecode", {}}},
         "fax",
         DecodeStatus::kUnsupported,
         "",
         StreamDataFormat::kDecoded},
        {"JBIG2 behind hex",
         {{"AHx", {}}, {"JBIG2Decode", {}}},
         "41>",
         DecodeStatus::kUnsupported,
         "",
         StreamDataFormat::kDecoded},
        {"unknown name",
         {{"Rot13Decode", {}}},
         "x",
         DecodeStatus::kUnsupported,
         "",
         StreamDataFormat::kDecoded},
        {"filter after JPEG",
         {{"DCTDecode", {}}, {"AHx", {}}},
         "41>",
         DecodeStatus::kUnsupported,
         "",
         StreamDataFormat::kDecoded},
        {"bad data in second filter",
         {{"AHx", {}}, {"AHx", {}}},
         "5A5A>",
         DecodeStatus::kMalformed,
         "",
         StreamDataFormat::kDecoded},
        {"run length abbreviation",
         {{"RL", {}}},
         std::string("\xFE"
                     "k"
                     "\x80",
                     3),
         DecodeStatus::kOk,
         "kkk",
         StreamDataFormat::kDecoded},
        {"LZW abbreviation",
         {{"LZW", {}}},
         "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01",
         DecodeStatus::kOk,
         "-----A---B",
         StreamDataFormat::kDecoded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = plat::decodeStream(bytes(c.in), c.filters, {});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.data, bytes(c.out));
        EXPECT_EQ(r.format, c.format);
    }
}

TEST(StreamDecoders, PredictorsOnlyFollowFlateAndLzw) {
    const std::string hello = "\x78\x9C\xF3\x48\xCD\xC9\xC9\xD7\x51\x08\x70\x71\x53\xE4\x02\x00"
                              "\x18\xF1\x03\x46"s;
    // TIFF over one 12-column grey row: every byte adds its left neighbour.
    const auto flate = plat::decodeFlate(bytes(hello), tiff(1, 8, 12), {});
    ASSERT_EQ(flate.status, DecodeStatus::kOk);
    std::string expected = "Hello, PDF!\n";
    // The loop goes upwards so that expected[i - 1] is already summed, as in the decoder. H is 72
    // and e is 101, so the second byte becomes 173; larger sums wrap when cast back to one byte.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        expected[i] = static_cast<char>(expected[i] + expected[i - 1]);
    }
    EXPECT_EQ(flate.data, bytes(expected));
    // An unknown predictor fails the decode even though the compressed data itself is sound.
    EXPECT_EQ(plat::decodeFlate(bytes(hello), DecodeParams{9, 1, 8, 1, 1}, {}).status,
              DecodeStatus::kUnsupported);

    const StreamFilter hex[] = {{"AHx", tiff(1, 8, 2)}};
    // Had the predictor been applied to the hex filter, the second byte would be 01 + 01 = 02.
    EXPECT_EQ(plat::decodeStream(bytes("0101>"), hex, {}).data, bytes("\x01\x01"));
}

} // namespace
