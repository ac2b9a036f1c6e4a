/*
 * Checks text, URL, collection and archive helpers, mostly with tables of inputs and expected
 * results that a loop runs through. Text is an optional string, so nil and the empty string are
 * different inputs and can get different answers. Strings are held as UTF-8, with most non-ASCII
 * characters written as byte escapes. The tests do not depend on each other, and bad input is
 * expected to give nil, empty or unchanged text, not an exception.
 */
#include "foundation/textUtils.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using qv::Text;

// Split in two because \x takes as many hex digits as follow, and B is one: in one piece the
// escape would read A4B.
const std::string kAUmlautB = "A\xC3\xA4"
                              "B";

TEST(TextUtils, GuessesTheEncodingOfFiles) {
    // The guess rests on the first telling byte: 0x8A is a umlaut in Mac Roman, and 0xE4 is the
    // same letter in Windows-1252. With E4 8A the E4 comes first, so the whole text is read as
    // Windows-1252. The UTF-16 case states its length, 6, because a plain literal would end at the
    // first zero byte.
    const struct {
        const char* label;
        std::string bytes;
        Text text;
    } cases[] = {
        {"mac roman mark",
         "A\x8A"
         "B",
         kAUmlautB},
        {"windows mark",
         "A\xE4"
         "B",
         kAUmlautB},
        {"windows mark first wins", "\xE4\x8A", "\xC3\xA4\xC5\xA0"}, // 8A is S caron there
        {"no mark, not utf8: mac roman", "\xE9", "\xC3\x88"},        // E9 is E grave there
        {"utf8 mark stripped",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"utf16le with mark",
         std::string("\xFF\xFE"
                     "A\0\xE4\0",
                     6),
         "A\xC3\xA4"},
        {"plain utf8", kAUmlautB, kAUmlautB},
    };
    const auto dir = qvtest::makeTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = dir / "data.txt";
        qvtest::writeFile(path, c.bytes);
        EXPECT_EQ(qv::stringWithContentsOfFile(path.string()), c.text);
    }
    EXPECT_EQ(qv::stringWithContentsOfFile((dir / "missing").string()), std::nullopt);
    EXPECT_EQ(qv::stringEncodingWithData("\xE4\x8A"), plat::Encoding::kWindows1252);
    // Mac Roman is the answer when no mark is found; plain ASCII reads the same in it.
    EXPECT_EQ(qv::stringEncodingWithData("ascii"), plat::Encoding::kMacRoman);
}

TEST(TextUtils, StringWithDataNeverGivesNil) {
    EXPECT_EQ(qv::stringWithData(std::nullopt), "");
    EXPECT_EQ(qv::stringWithData(std::string_view("A\x8A"
                                                  "B")),
              kAUmlautB);
    EXPECT_EQ(qv::stringWithData(std::string_view("plain")), "plain");
    EXPECT_EQ(qv::stringWithData(plat::Value::Data{'A', 0x8A, 'B'}), kAUmlautB);
    // Unlike stringWithData, this one answers nil for a null pointer and for bytes that are not
    // UTF-8, without guessing an encoding.
    EXPECT_EQ(qv::stringWithCString(nullptr), std::nullopt);
    EXPECT_EQ(qv::stringWithCString("\xE9"), std::nullopt);
}

TEST(TextUtils, ComparesCanonically) {
    const struct {
        const char* label;
        Text a;
        Text b;
        bool equal;
    } cases[] = {
        {"composed equals decomposed", "\xC3\xA9", "e\xCC\x81", true},
        {"nil and nil", std::nullopt, std::nullopt, true},
        {"nil and empty", std::nullopt, "", false},
        {"case counts", "a", "A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::stringsAreEqual(c.a, c.b), c.equal);
    }
    EXPECT_TRUE(qv::stringsAreEqual(Text("b"), std::vector<std::string>{"a", "b"}));
}

TEST(TextUtils, PrefixesAndSuffixes) {
    // The two functions are not mirror images: an empty affix is a suffix but no prefix. Prefixes
    // are compared canonically, so e plus U+0301 begins a text that starts with the composed
    // U+00E9; suffixes are compared literally, and the same pair does not end one.
    const struct {
        const char* label;
        Text text;
        Text affix;
        bool starts;
        bool ends;
    } cases[] = {
        {"empty affix", "abc", "", false, true},
        {"longer affix", "ab", "abc", false, false},
        {"nil text", std::nullopt, "a", false, false},
        {"nil affix", "a", std::nullopt, false, false},
        {"match", "abc", "abc", true, true},
        {"suffix is literal", "caf\xC3\xA9", "e\xCC\x81", false, false},
        {"prefix is canonical", "\xC3\xA9t\xC3\xA9", "e\xCC\x81", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::stringStartsWith(c.text, c.affix), c.starts);
        EXPECT_EQ(qv::stringEndsWith(c.text, c.affix), c.ends);
    }
    // The answer is the first suffix in the list that fits: "f" would fit too but comes later.
    EXPECT_EQ(qv::stringEndsWith(Text("a.pdf"), std::vector<std::string>{".txt", ".pdf", "f"}),
              Text(".pdf"));
    EXPECT_TRUE(qv::stringContainsString(Text("Hello"), Text("ELL"),
                                         plat::CompareOptions::kCaseInsensitive));
}

TEST(TextUtils, NumbersAndCharacters) {
    EXPECT_EQ(qv::stringByTrimmingTrailingZeros("1.500"), "1.5");
    EXPECT_EQ(qv::stringByTrimmingTrailingZeros("2.000"), "2");
    EXPECT_EQ(qv::stringByTrimmingTrailingZeros("100"), "100");
    EXPECT_EQ(qv::stringWithFloat(2.5), "2.5");
    EXPECT_EQ(qv::stringWithFloat(1.0), "1");
    EXPECT_EQ(qv::numberWithInteger(7), plat::Value(7));
    EXPECT_EQ(qv::getBCD(0x1A5, 0), u'5');
    // Digits count from the low end, four bits each. Digit 1 of 0x1A5 is A, and '0' + 10 is a
    // colon, not a letter. Digit 40 lies beyond the number and must read as 0, though a plain
    // shift by 160 bits would be undefined.
    EXPECT_EQ(qv::getBCD(0x1A5, 1), u':');
    EXPECT_EQ(qv::getBCD(0x1A5, 40), u'0');
    EXPECT_EQ(qv::stringWithOSType(0x54455854), "TEXT");
    // The first character sits in the highest byte, 0x54 0x45 0x58 0x54 for TEXT; characters after
    // the fourth are ignored.
    EXPECT_EQ(qv::OSTypeWithString(Text("TEXTfile")), 0x54455854u);
    EXPECT_EQ(qv::stringWithPascalString(std::string_view("\x09"
                                                          "ab",
                                                          3)),
              "ab")
        << "a length past the buffer is clamped";
    // The result is one UTF-16 unit, so U+1F600, which is D83D DE00, gives just its high
    // surrogate.
    EXPECT_EQ(qv::firstCharacter(Text("\xF0\x9F\x98\x80")), 0xD83D);
    EXPECT_EQ(qv::secondCharacter(Text("a")), 0);
    EXPECT_EQ(qv::lastCharacter(std::nullopt), 0);
}

TEST(TextUtils, ReshapesText) {
    EXPECT_EQ(qv::stringsWithCSVLine("a, b ,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(qv::stringsWithCSVLine(""), std::nullopt);
    EXPECT_EQ(qv::stringByRemovingLineBreaks("a\r\nb\n"), "ab");
    // Cells are joined by tabs in spite of the name, and no line break follows the last row.
    EXPECT_EQ(qv::csvStringWithLines({{"a", "b"}, {"c"}}), "a\tb\nc");
    // One entry that is no array empties the whole result; the good row before it is not kept.
    auto rows = plat::Value::array(
        {plat::Value::array({plat::Value("x"), plat::Value(1)}), plat::Value("not a row")});
    EXPECT_EQ(qv::csvStringWithLines(rows), "");
    // Digits are taken in pairs, 48 and 69 for "Hi", and the odd 0 at the end is dropped.
    EXPECT_EQ(qv::hex2bin("48690"), Text("Hi"));
    EXPECT_EQ(qv::hex2bin("4g"), std::nullopt);
    std::u16string copy = u"junk";
    // The view holds five units, but copying stops at the zero after two, and the old contents are
    // replaced.
    EXPECT_EQ(qv::wstrcpy(copy, std::u16string_view(u"ab\0cd", 5)), 2u);
    EXPECT_EQ(copy, u"ab");
    EXPECT_EQ(qv::wstrlen(nullptr), 0u);
}

TEST(TextUtils, UrlEscapesStayInsideTheirBuffers) {
    EXPECT_EQ(qv::encodeURL("a b~"), "a%20b%7E");
    // An escape needs two hex digits after the percent sign; otherwise its characters stay as they
    // are. The returning and the in-place form must agree.
    const struct {
        const char* label;
        std::string in;
        std::string out;
    } cases[] = {
        {"lower case", "%2f", "/"},         {"upper case", "%2F", "/"},
        {"percent at the end", "a%", "a%"}, {"one digit at the end", "a%2", "a%2"},
        {"not hex", "%zz", "%zz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::decodeURL(std::string_view(c.in)), c.out);
        std::string inPlace = c.in;
        qv::decodeURL(inPlace);
        EXPECT_EQ(inPlace, c.out);
    }
    EXPECT_EQ(qv::stringByAddingPercentEscapes("a b#?"), "a%20b%23?");
    EXPECT_EQ(qv::urlWithString(Text("http://x/a b")), Text("http://x/a%20b"));
    EXPECT_EQ(qv::urlWithString(Text("1x:y")), std::nullopt);
}

TEST(TextUtils, CollectionsOfValues) {
    using plat::Value;
    Value array = Value::array({Value(1), Value(2), Value(3), Value(4), Value(2), Value(1)});
    EXPECT_EQ(qv::firstObject(array), Value(1));
    EXPECT_TRUE(qv::lastObject(Value::array()).isNil());
    // The last argument is the length of the blocks: 1 2 and 3 4 change places.
    qv::exchangeEntries(array, 0, 2, 2);
    EXPECT_EQ(array.at(0), Value(3));
    EXPECT_EQ(array.at(3), Value(2));
    qv::exchangeEntries(array, 4, 100, 1); // out of range: nothing
    EXPECT_EQ(array.at(4), Value(2));
    // Now 3 4 1 2 2 1.
    EXPECT_EQ(qv::arrayWithDuplicates(array), Value::array({Value(1), Value(2)}));

    Value people = Value::array({Value::dictionary({{"name", Value("a")}}),
                                 Value::dictionary({{"name", Value("b")}}), Value::dictionary({}),
                                 Value::dictionary({{"name", Value("c")}})});
    // Collecting ends at the first entry without the key, so "c" is left out even though it has a
    // name.
    EXPECT_EQ(qv::stringsForKey(people, "name"), Value::array({Value("a"), Value("b")}));
    EXPECT_EQ(qv::arrayWithIndexRange({3, 2}), Value::array({Value(3), Value(4)}));
    // The values come out in ascending order, not in the order given.
    EXPECT_EQ(qv::arrayWithIndexSet({5, 1}), Value::array({Value(1), Value(5)}));
    EXPECT_TRUE(qv::isNumber(Value(1.5)));
    EXPECT_FALSE(qv::isString(Value(1)));
    EXPECT_TRUE(qv::isEven(-4));
}

TEST(TextUtils, ArchivesRoundTripAndFallBackToXml) {
    using plat::Value;
    const Value object =
        Value::dictionary({{"name", Value("Zoë")},
                           {"rows", Value::array({Value(1), Value(2.5), Value(true)})},
                           {"raw", Value(Value::Data{0x00, 0xFF})}});
    const auto archive = qv::archivedDataWithObj(object);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->substr(0, 8), "bplist00");
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>n</key><integer>7</integer></dict></plist>
)";
    const Value fromXml = Value::dictionary({{"n", Value(7)}});

    // Blank lines before the XML declaration have to be skipped, as a strict parser accepts
    // nothing in front of it. The ten characters cut from the broken XML are the line break, the
    // closing plist tag and the last character of the closing dict tag.
    const struct {
        const char* label;
        std::optional<std::string> data;
        Value expected;
    } cases[] = {
        {"our archive", *archive, object},
        {"older XML form", xml, fromXml},
        {"XML after blank lines", "\n  \n" + xml, fromXml},
        {"nil data", std::nullopt, Value()},
        {"empty data", std::string(), Value()},
        {"garbage", std::string("not an archive"), Value()},
        {"truncated archive", archive->substr(0, archive->size() / 2), Value()},
        {"archive mark only", std::string("bplist00"), Value()},
        {"broken XML", xml.substr(0, xml.size() - 10), Value()},
        {"JSON is no archive", std::string(R"({"n": 7})"), Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The view points into c.data, which lives as long as the table.
        const auto data = c.data ? std::optional<std::string_view>(*c.data) : std::nullopt;
        EXPECT_EQ(qv::objWithArchivedData(data), c.expected);
    }

    EXPECT_EQ(qv::archivedDataWithObj(Value()), std::nullopt);
    EXPECT_EQ(qv::archivedDataWithObj(Value::array({Value(1), Value()})), std::nullopt)
        << "nil inside cannot be archived";
}

TEST(TextUtils, WalksAttributedRuns) {
    plat::AttributedString text;
    // Appended apart from the "c" below but with an equal style, so both are visited as one run,
    // "abc". The callback gets the value stored under "style", or nil where there is none.
    text.append("ab", plat::Value::dictionary({{"style", plat::Value("Bold")}}));
    text.append("c", plat::Value::dictionary({{"style", plat::Value("Bold")}}));
    text.append("d");
    std::vector<std::string> seen;
    auto record = [](const std::string& run, const plat::Value& style, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(
            run + "=" + (style.isNil() ? "nil" : *style.asString()));
        return true;
    };
    EXPECT_TRUE(qv::EnumAttributedString(text, record, &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"abc=Bold", "d=nil"}));
    // A false answer from the callback becomes the result of the walk.
    EXPECT_FALSE(qv::EnumAttributedString(
        text, [](const std::string&, const plat::Value&, void*) { return false; }, nullptr));
}

} // namespace
