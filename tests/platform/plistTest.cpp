#include "platform/core/plist.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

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
    Value d = Value::array({Value(Value::Date{1700000000.5})});
    EXPECT_EQ(plat::readPlist(*plat::writePlistXml(d)).at(0).asDate()->secondsSince1970,
              1700000000.0);
    EXPECT_EQ(plat::readPlist(*plat::writePlistBinary(d)), d);
}

TEST(Plist, AnythingElseGivesNil) {
    const std::string good = *plat::writePlistXml(sample());
    const std::string bin = *plat::writePlistBinary(sample());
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
    EXPECT_FALSE(plat::writePlistXml(Value(Value::Date{1e300})));
}

TEST(Plist, DepthLimitRefusesDeepNesting) {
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

} // namespace
