/*
 * Checks reading and writing of property lists in the XML and the binary form. Lists made by the
 * writers are read back and compared with the Value they came from. Cyclic, very deep or otherwise
 * unusual lists are put together by hand, the binary ones by small helpers that lay out objects,
 * offset table and trailer. The reader reports failure as a nil Value and the writers as an empty
 * result, so callers test the result and need no exception handling.
 */
#include "platform/core/plist.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::Value;

Value sample() {
    return Value::dictionary({
        {"name", Value("Müller & <Söhne>")},
        {"count", Value(-42)},
        {"big", Value(INT64_MAX)},
        {"ratio", Value(2.5)},
        {"on", Value(true)},
        {"bytes", Value(Value::Data{0, 1, 0xFE, 0xFF})},
        {"when", Value(Value::Date{1700000000})},
        {"rows", Value::array({Value::array({Value("a"), Value(1)}), Value::array(),
                               Value::dictionary({{"k", Value(0.1)}})})},
    });
}

TEST(Plist, DictionaryRoundTripsThroughXml) {
    auto xml = plat::writePlistXml(sample());
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<key>bytes</key>"), std::string::npos);
    Value back = plat::readPlist(*xml);
    EXPECT_EQ(back, sample());
    EXPECT_FALSE(back.isMutable());
    // The second argument asks for a mutable result, and that has to reach nested containers too,
    // not just the outer dictionary.
    Value editable = plat::readPlist(*xml, true);
    EXPECT_TRUE(editable.isMutable());
    EXPECT_TRUE(editable.get("rows").at(0).isMutable());
}

TEST(Plist, BinaryPlistReads) {
    auto bin = plat::writePlistBinary(sample());
    ASSERT_TRUE(bin);
    ASSERT_EQ(bin->substr(0, 8), "bplist00");
    EXPECT_EQ(plat::readPlist(*bin), sample());
    const auto path = qvtest::makeTempDir() / "s.plist";
    qvtest::writeFile(path, *bin);
    EXPECT_EQ(plat::readPlistFile(path), sample());
}

TEST(Plist, XmlDatesKeepWholeSecondsBinaryKeepsFractions) {
    // An XML date is text in whole seconds, so the half is lost. The binary form stores a double,
    // which holds 1700000000.5 exactly.
    Value d = Value::array({Value(Value::Date{1700000000.5})});
    EXPECT_EQ(plat::readPlist(*plat::writePlistXml(d)).at(0).asDate()->secondsSince1970,
              1700000000.0);
    EXPECT_EQ(plat::readPlist(*plat::writePlistBinary(d)), d);
}

TEST(Plist, AnythingElseGivesNil) {
    const std::string good = *plat::writePlistXml(sample());
    const std::string bin = *plat::writePlistBinary(sample());
    // A binary list ends in a 32-byte trailer. With 10 bytes cut off, the last 32 bytes are no
    // longer that trailer, and filled with 0xFF it claims impossible counts and offsets. Either
    // way the numbers must be checked before they are used as positions.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello"},
        {"cut XML", good.substr(0, good.size() / 2)},
        {"cut binary", bin.substr(0, bin.size() - 10)},
        {"binary header only", "bplist00"},
        {"damaged binary trailer", bin.substr(0, bin.size() - 32) + std::string(32, '\xFF')},
        {"JSON", "{\"a\": 1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(plat::readPlist(c.bytes).isNil());
    }
    EXPECT_TRUE(plat::readPlistFile("/nonexistent.plist").isNil());
}

TEST(Plist, NilInsideCannotBeWritten) {
    Value a = Value::array({Value(1)});
    EXPECT_TRUE(plat::writePlistXml(a));
    EXPECT_FALSE(plat::writePlistXml(Value()));
    // No calendar date can be written for 1e300 seconds, so the writer has to fail here and not
    // produce a wrong date.
    EXPECT_FALSE(plat::writePlistXml(Value(Value::Date{1e300})));
}

TEST(Plist, DepthLimitRefusesDeepNesting) {
    // One empty array and 20 wrappers make 21 levels, too many for the limit of 5 but within the
    // default, as the last check shows.
    Value v = Value::array();
    for (int i = 0; i < 20; ++i) {
        v = Value::array({v});
    }
    auto xml = plat::writePlistXml(v);
    ASSERT_TRUE(xml);
    plat::PlistLimits tight;
    tight.maxDepth = 5;
    EXPECT_TRUE(plat::readPlist(*xml, false, tight).isNil());
    EXPECT_EQ(plat::readPlist(*xml), v);
}

// A binary list by hand: `objects` are the encoded objects, refs and offsets 4 bytes wide,
// object 0 the top.
std::string binaryPlist(const std::vector<std::string>& objects) {
    // Big-endian, highest byte first: 300 in 4 bytes becomes 00 00 01 2C.
    auto be = [](std::string& out, std::uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& o : objects) {
        // Offsets count from the start of the file, so object 0 sits at 8, right behind the
        // header.
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    for (auto o : offsets) {
        be(out, o, 4);
    }
    // The trailer: six zero bytes, the widths of an offset and a reference, then the object count,
    // the top object's index and the table's position in 8 bytes each, 32 in all.
    out.append(6, '\0');
    out.push_back(4);
    out.push_back(4);
    be(out, objects.size(), 8);
    be(out, 0, 8);
    be(out, table, 8);
    return out;
}

// An array object of the given references.
std::string arrayObject(std::initializer_list<std::uint32_t> refs) {
    // The low four bits hold the count, so this works for up to 14 references; 15 would announce a
    // separate length. {1, 1} gives A2 00 00 00 01 00 00 00 01.
    std::string out(1, static_cast<char>(0xA0 | refs.size()));
    for (auto r : refs) {
        for (int i = 3; i >= 0; --i) {
            out.push_back(static_cast<char>((r >> (8 * i)) & 0xFF));
        }
    }
    return out;
}

// libplist's reader recursed once per level and ran out of stack on a list of a few hundred
// kilobytes; its free did the same for deep XML.
TEST(Plist, DeeplyNestedListsAreRefusedBeforeParsing) {
    constexpr std::uint32_t kLevels = 200000;
    std::vector<std::string> objects;
    // Object i refers to i + 1 and the last array is empty, which makes a single chain 200000
    // levels deep.
    for (std::uint32_t i = 0; i + 1 < kLevels; ++i) {
        objects.push_back(arrayObject({i + 1}));
    }
    objects.push_back(arrayObject({}));
    EXPECT_TRUE(plat::readPlist(binaryPlist(objects)).isNil());

    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 1000000; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < 1000000; ++i) {
        xml += "</array>";
    }
    xml += "</plist>";
    EXPECT_TRUE(plat::readPlist(xml).isNil());
}

// Each array refers twice to the next: forty objects would expand to 2^40 nodes.
TEST(Plist, SharedObjectsExpandingBeyondTheNodeLimitAreRefused) {
    // The whole list takes 552 bytes, so neither file size nor object count gives the expansion
    // away. Nodes have to be counted as if expanded: 1 + 2 + 4 and so on up to 2^39 on the last
    // level.
    std::vector<std::string> objects;
    for (std::uint32_t i = 0; i + 1 < 40; ++i) {
        objects.push_back(arrayObject({i + 1, i + 1}));
    }
    objects.push_back(arrayObject({}));
    EXPECT_TRUE(plat::readPlist(binaryPlist(objects)).isNil());

    // Shared objects within the limit still read, each reference its own copy.
    std::vector<std::string> small = {arrayObject({1, 1}), arrayObject({})};
    EXPECT_EQ(plat::readPlist(binaryPlist(small)), Value::array({Value::array(), Value::array()}));
}

TEST(Plist, ContainerInsideItselfGivesNil) {
    // Object 0 lists itself, so following its references without a check would never end.
    EXPECT_TRUE(plat::readPlist(binaryPlist({arrayObject({0})})).isNil());
}

TEST(Plist, XmlDepthLimitCountsOnlyElements) {
    // Five wrappers around the first array make six nested arrays. A maximum of 5 still admits
    // them, so the outermost one counts as depth 0.
    Value v = Value::array();
    for (int i = 0; i < 5; ++i) {
        v = Value::array({v, Value("<not an element> & more")});
    }
    std::string xml = *plat::writePlistXml(v);
    // Comments, CDATA and markup-like text inside them are not levels.
    xml.insert(xml.find("<plist"), "<!-- <array><array><array> -->");
    plat::PlistLimits limits;
    limits.maxDepth = 5;
    EXPECT_EQ(plat::readPlist(xml, false, limits), v);
    limits.maxDepth = 4;
    EXPECT_TRUE(plat::readPlist(xml, false, limits).isNil());
}

} // namespace

namespace {

// A binary list of one object at offset 8, its offset table and trailer.
std::string oneObjectBinaryList(const std::string& object) {
    std::string bytes = "bplist00" + object;
    // The table's position has to fit into one byte, so objects must stay short. A 4-byte object
    // puts the table at 12.
    const auto table = static_cast<char>(bytes.size());
    bytes.push_back(8);
    bytes += std::string(6, '\0') + '\x01' + '\x01';
    bytes += std::string(7, '\0') + '\x01'; // one object
    bytes += std::string(8, '\0');          // the top object is 0
    bytes += std::string(7, '\0') + table;
    return bytes;
}

} // namespace

// libplist aborts on a text holding U+0000; such a list is refused as no property list.
TEST(Plist, ABinaryTextWithANulIsRefusedNotFatal) {
    struct Case {
        const char* label;
        std::string object;
        Value expected;
    };
    // The first byte gives type and length: 0x53 is ASCII text of 3 characters, 0x62 is UTF-16
    // text of 2 units. The explicit sizes keep std::string from ending at the NUL, and the literal
    // is split after \x53 because the escape would swallow the hex digit a.
    const std::vector<Case> cases = {
        {"ASCII text",
         std::string("\x53"
                     "a\0b",
                     4),
         Value()},
        {"UTF-16 text", std::string("\x62\0a\0\0", 5), Value()},
        {"plain ASCII text",
         "\x53"
         "abc",
         Value("abc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::readPlist(oneObjectBinaryList(c.object)), c.expected);
    }
}

// Texts that the binary form could not hold again make no property list in the XML form either.
TEST(Plist, XmlTextsThatAreNoUnicodeAreRefused) {
    const auto list = [](const std::string& body) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    };
    // This valid list shows that the refusals below come from the text and not from the wrapper.
    EXPECT_EQ(plat::readPlist(list("<key>a</key><string>b</string>")),
              Value::dictionary({{"a", Value("b")}}));
    // 0xC5 opens a two-byte UTF-8 sequence, which v cannot continue.
    EXPECT_TRUE(plat::readPlist(list("<key>\xC5v</key><integer>0</integer>")).isNil());
    EXPECT_TRUE(plat::readPlist(list("<key>a</key><string>\xC5v</string>")).isNil());
    // The bytes here are plain ASCII; the U+0000 appears only once the character reference is
    // resolved.
    EXPECT_TRUE(plat::readPlist(list("<key>a</key><string>b&#0;c</string>")).isNil());
}
