/*
 * Covers typed reads and writes on dictionaries and their conversion to and from JSON and XML.
 * Writes treat a dot in a key as a path, while reads and removals use the key as it stands. Reads
 * fall back to the caller's default, or to nil for containers, when the entry is missing or of an
 * unsuitable kind. Values holding dictionaries share them, so the tests keep a handle to an inner
 * dictionary and check it after writing through the outer one.
 */
#include "foundation/dictRecords.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;

TEST(DictRecords, KeyPathWritesNeedTheIntermediateDictionary) {
    Value d = Value::dictionary();
    // There is no dictionary at "a", so the write is dropped silently; no level is created on the
    // way.
    qv::setStringForKey(d, "a.b", "x");
    EXPECT_EQ(d.size(), 0u);
    Value a = Value::dictionary();
    d.set("a", a);
    qv::setStringForKey(d, "a.b", "x");
    EXPECT_EQ(a.get("b"), Value("x"));
    EXPECT_EQ(qv::stringForKey(d, "a.b", "def"), "def"); // reads take the plain key
    d.set("frozen", Value::immutableDictionary({}));
    // An immutable dictionary on the path also swallows the write.
    qv::setStringForKey(d, "frozen.b", "x");
    EXPECT_EQ(d.get("frozen").size(), 0u);
}

TEST(DictRecords, NilRemovesThePlainKeyOnly) {
    Value a = Value::dictionary({{"b", Value("keep")}});
    Value d = Value::dictionary({{"a", a}, {"a.b", Value("go")}});
    // An absent value removes the entry literally named "a.b" and does not follow the path to "b"
    // inside "a".
    qv::setStringForKey(d, "a.b", std::nullopt);
    EXPECT_FALSE(d.contains("a.b"));
    EXPECT_EQ(a.get("b"), Value("keep"));
}

TEST(DictRecords, ReadsByKind) {
    Value d = Value::dictionary({{"n", Value(3)},
                                 {"r", Value(2.5)},
                                 {"s", Value("12abc")},
                                 {"list", Value::array()},
                                 {"comma", Value("1,5")}});
    EXPECT_EQ(qv::stringForKey(d, "n", "def"), "3");
    EXPECT_EQ(qv::stringForKey(d, "r", "def"), "2.5");
    EXPECT_EQ(qv::stringForKey(d, "list", "def"), "def");
    EXPECT_EQ(qv::integerForKey(d, "s", 9), 12);
    EXPECT_EQ(qv::integerForKey(d, "list", 9), 9);
    EXPECT_EQ(qv::integerForKey(d, "missing", 9), 9);
    // The fraction is cut off: 2.5 reads as 2.
    EXPECT_EQ(qv::integerForKey(d, "r", 9), 2);
    EXPECT_DOUBLE_EQ(qv::floatForKey(d, "comma", 0), 1.5);
    EXPECT_EQ(qv::stringForKey(Value("not a dict"), "n", "def"), "def");
    qv::setIntegerForKey(d, "i", 7);
    qv::setFloatForKey(d, "f", 1.0);
    // Numbers are stored as text, so the entry compares equal to the string "7" and not to a
    // number.
    EXPECT_EQ(d.get("i"), Value("7"));
    EXPECT_EQ(d.get("f"), Value("1"));
}

TEST(DictRecords, NestedContainers) {
    Value d =
        Value::dictionary({{"frozen", Value::immutableArray({Value(1)})}, {"text", Value("x")}});
    // The create flag does not replace an existing entry. An immutable array gives nil, because
    // the caller expects something it can change.
    EXPECT_TRUE(qv::arrayForKey(d, "frozen", true).isNil());
    EXPECT_EQ(d.get("frozen").size(), 1u);
    EXPECT_TRUE(qv::arrayForKey(d, "text", true).isNil());
    EXPECT_TRUE(qv::arrayForKey(d, "new", false).isNil());
    Value made = qv::arrayForKey(d, "new", true);
    // The created array is the very object stored in the dictionary, so later additions reach it
    // without another write.
    EXPECT_TRUE(made.isSameObject(d.get("new")));
    EXPECT_TRUE(qv::arrayForKey(d, "frozen", Value::array({Value(0)})).at(0) == Value(0));
    Value sub = qv::dictForKey(d, "sub", true);
    EXPECT_TRUE(sub.isSameObject(d.get("sub")));
    EXPECT_TRUE(qv::dictForKey(d, "text", true).isNil());
    EXPECT_TRUE(qv::dictForKey(Value::immutableDictionary({}), "x", true).isNil());
}

TEST(DictRecords, JsonAndXmlConversions) {
    EXPECT_TRUE(qv::dictWithJsonData("[1, 2]").isNil());
    EXPECT_TRUE(qv::dictWithJsonData("{bad").isNil());
    Value d = qv::dictWithJsonData(R"({"a": [1], "b": "x"})");
    ASSERT_TRUE(d.isMutable());
    EXPECT_TRUE(d.get("a").isMutable());
    EXPECT_EQ(qv::jsonString(d, 0), R"({"a":[1],"b":"x"})");
    EXPECT_FALSE(qv::jsonString(Value::array({Value(Value::Data{1})}), 0));

    Value x = qv::dictWithXMLString(std::string("<r><a>1</a><b>2</b><a>3</a>t</r>"));
    // The later of two elements with the same name wins, so "a" is 3, and the loose text "t" is
    // ignored.
    EXPECT_EQ(x, Value::dictionary({{"a", Value("3")}, {"b", Value("2")}}));
    EXPECT_EQ(qv::dictWithXMLString(std::string("<r")).size(), 0u);
    // Keys come out sorted and the markup character is escaped. The number under "n" is left out,
    // since only text entries are written here.
    EXPECT_EQ(qv::xmlStringWithDict(
                  Value::dictionary({{"z", Value("1 < 2")}, {"a", Value("x")}, {"n", Value(5)}})),
              "<d><a>x</a><z>1 &lt; 2</z></d>");

    const auto dir = qvtest::makeTempDir();
    qvtest::writeFile(dir / "data.json", R"({"k": true})");
    // The path asked for ends in .txt but the file read is data.json: the extension is replaced
    // before reading.
    EXPECT_EQ(qv::jsonObjWithPath((dir / "data.txt").string()),
              Value::dictionary({{"k", Value(true)}}));
    EXPECT_TRUE(qv::jsonObjWithPath((dir / "none.txt").string()).isNil());
}

} // namespace
