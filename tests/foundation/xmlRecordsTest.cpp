/*
 * Checks helpers that use an XML element as a record, with child elements as keys and their text
 * as values. Most tests parse a short text, read or edit it through a node handle, and compare the
 * serialized result, so child order and empty elements count too. Edits act on the tree the handle
 * points into, which makes later expectations in a test depend on the earlier calls.
 */
#include "foundation/xmlRecords.h"

#include "platform/core/xml.h"

#include <gtest/gtest.h>

namespace {

using plat::XmlNode;

// No fallback text is given, so malformed input would yield a null node.
XmlNode record(std::string_view text) {
    return qv::nodeWithXMLString(std::string(text), {});
}

// With duplicate keys the first child is both read and replaced, and the second stays untouched.
// Setting a missing key appends it once; setting it again overwrites.
TEST(XmlRecords, SameNameChildrenFirstIsReadAndWritten) {
    XmlNode r = record("<r><k>one</k><k>two</k></r>");
    EXPECT_EQ(qv::stringForKey(r, "k", "def"), "one");
    qv::setStringForKey(r, "k", "new");
    EXPECT_EQ(r.toString(), "<r><k>new</k><k>two</k></r>");
    qv::setStringForKey(r, "n", "a");
    qv::setStringForKey(r, "n", "b");
    EXPECT_EQ(r.toString(), "<r><k>new</k><k>two</k><n>b</n></r>");
    // Setting no value empties the element but keeps it, so the read gives "" and not the default.
    qv::setStringForKey(r, "k", std::nullopt);
    EXPECT_EQ(qv::stringForKey(r, "k", "def"), "");
}

// The default is used only when the key is missing; text without a leading number, or an empty
// element, reads as 0. Trailing characters are ignored, so "12abc" is 12.
TEST(XmlRecords, NumbersReadLeniently) {
    XmlNode r = record("<r><a>12abc</a><b></b><c>abc</c><d> -7</d><e>1,5</e>"
                       "<f>99999999999999999999</f><g>x</g></r>");
    const struct {
        const char* key;
        std::int64_t expected;
    } cases[] = {{"a", 12}, {"b", 0}, {"c", 0}, {"d", -7}, {"missing", 42}, {"f", INT64_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(qv::integerForKey(r, c.key, 42), c.expected);
    }
    // The value is clamped to 32 bits. Plain truncation of INT64_MAX would give -1.
    EXPECT_EQ(qv::intForKey(r, "f", 0), INT32_MAX);
    EXPECT_DOUBLE_EQ(qv::floatForKey(r, "e", 0), 1.5);
    EXPECT_DOUBLE_EQ(qv::floatForKey(r, "g", 3), 0.0);
    EXPECT_DOUBLE_EQ(qv::floatForKey(r, "missing", 3), 3.0);
    qv::setIntegerForKey(r, "n", -12);
    EXPECT_EQ(qv::stringForKey(r, "n", {}), "-12");
}

// Looking up a missing key changes the record by adding the child, and the second lookup must find
// that same node rather than add another.
TEST(XmlRecords, NodeForKeyAppendsAnEmptyChild) {
    XmlNode r = record("<r/>");
    XmlNode k = qv::nodeForKey(r, "k");
    EXPECT_EQ(k.parent(), r);
    EXPECT_EQ(qv::stringForKey(r, "k", "def"), "");
    EXPECT_EQ(qv::nodeForKey(r, "k"), k);
    EXPECT_EQ(r.toString(), "<r><k/></r>");
}

TEST(XmlRecords, AttributesAndBuilding) {
    // The dictionary lists b before a, yet a is written first; attributes set later follow in call
    // order.
    XmlNode e =
        qv::nodeWithName("frame", std::string("t"),
                         plat::Value::dictionary({{"b", plat::Value(2)}, {"a", plat::Value("x")}}));
    EXPECT_EQ(e.toString(), R"(<frame a="x" b="2">t</frame>)");
    // A missing name or a missing value makes the call a no-op, as the string compared below
    // shows.
    qv::setNodeAttribute(e, std::string("c"), std::nullopt);
    qv::setNodeAttribute(e, std::nullopt, std::string("v"));
    qv::setNodeAttribute(e, "n", 5);
    qv::setNodeAttribute(e, "f", 2.5);
    EXPECT_EQ(e.toString(), R"(<frame a="x" b="2" n="5" f="2.5">t</frame>)");
    EXPECT_EQ(qv::integerForAttribute(e, "n", 0), 5);
    EXPECT_EQ(qv::integerForAttribute(e, "missing", 9), 9);
    EXPECT_FLOAT_EQ(qv::floatForAttribute(e, "f", 0), 2.5f);
    EXPECT_EQ(qv::stringForAttribute(e, "zz", std::nullopt), std::nullopt);
    EXPECT_TRUE(qv::addStringNode(e, std::nullopt, std::string("x")).isNull());
    qv::addIntegerNode(e, "i", 3);
    // This overload takes a child's name before the attribute's, so the attribute lands on the i
    // element and not on e.
    qv::setNodeAttribute(e, "i", "k", std::optional<std::string>("v"));
    EXPECT_EQ(qv::stringForAttribute(qv::xmlElementForName(e, "i"), "k", {}), "v");
    EXPECT_EQ(qv::nodeWithCDATA("any", "<b>", plat::Value()).toString(),
              "<story><![CDATA[<b>]]></story>");
}

// The second text is parsed when the first is absent or malformed; if neither helps, the result is
// null. A parsed node comes back without a parent.
TEST(XmlRecords, NodeWithXMLStringFallsBack) {
    EXPECT_EQ(qv::nodeWithXMLString(std::string("<a"), std::string("<b/>")).name(), "b");
    EXPECT_EQ(qv::nodeWithXMLString(std::nullopt, std::string("<b/>")).name(), "b");
    EXPECT_TRUE(qv::nodeWithXMLString(std::nullopt, std::nullopt).isNull());
    EXPECT_TRUE(qv::nodeWithXMLString(std::string("<a"), std::nullopt).isNull());
    EXPECT_TRUE(qv::nodeWithXMLString(std::string("<a/>"), {}).parent().isNull());
}

TEST(XmlRecords, QueriesAndNames) {
    XmlNode doc = qv::xmlDocWithString("<r><a>1</a><!--c--><b>2</b><a>3</a></r>");
    ASSERT_FALSE(doc.isNull());
    XmlNode r = doc.rootElement();
    // The comment between the elements contributes no name, and repeated names are kept in
    // document order.
    EXPECT_EQ(qv::namesForNodes(r.children()),
              plat::Value::array({plat::Value("a"), plat::Value("b"), plat::Value("a")}));
    EXPECT_EQ(qv::stringsForXPath(r, "a"),
              plat::Value::array({plat::Value("1"), plat::Value("3")}));
    EXPECT_EQ(qv::stringForXPath(r, "b"), "2");
    EXPECT_EQ(qv::stringForXPath(r, "zz"), std::nullopt);
    // A malformed expression gives an empty result instead of throwing.
    EXPECT_FALSE(qv::nodesForXPath(r, "[["));
    EXPECT_TRUE(qv::xmlDocWithString("<a").isNull());
    EXPECT_TRUE(qv::xmlDocWithResource("MyStrings_E", "xml").isNull()); // no bundle here
}

// Entities are decoded on parsing, so the printer has to escape them again for its output to
// parse. An element without children still gets separate opening and closing lines.
TEST(XmlRecords, OwnPrinterWritesFiveLinesAndEscapes) {
    XmlNode d = record("<d><a>x</a><b>y &amp; &lt;z&gt;</b></d>");
    EXPECT_EQ(qv::xmlString2(d), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<d>\n\t<a>x</a>\n\t<b>y &amp; &lt;z&gt;</b>\n</d>\n");
    EXPECT_EQ(qv::xmlString2(record("<e/>")),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<e>\n</e>\n");
    std::string error;
    EXPECT_FALSE(plat::parseXmlText(qv::xmlString2(d), &error).isNull()) << error;
}

// The walk goes depth first and counts CDATA as text but skips comments, hence "abcd". The lambda
// captures nothing, so the string it appends to travels through the void pointer.
TEST(XmlRecords, EnumXMLNodesVisitsTextInOrder) {
    XmlNode r = record("<r>a<x>b<!--no--><y>c</y></x><![CDATA[d]]></r>");
    std::string seen;
    qv::EnumXMLNodes(
        r,
        [](const XmlNode& n, void* out) {
            *static_cast<std::string*>(out) += n.text();
            return false; // does not stop the walk
        },
        &seen);
    EXPECT_EQ(seen, "abcd");
}

} // namespace
