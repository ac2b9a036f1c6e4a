/*
 * Exercises merge rules, which hold an element name, a contentOf text and a replacement list of
 * key=text lines. The list goes in as text and comes out either as the same text or as a
 * dictionary. A rule that has a name can be written as an XML element and rebuilt from it; a
 * dictionary is the other source. Wrong input is refused through the return value or read as empty
 * text.
 */
#include "merge/Rule.h"

#include <gtest/gtest.h>

namespace {

using Map = plat::Value::DictionaryItems;

Map strings(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Map out;
    for (const auto& [k, v] : entries) {
        out.emplace(k, plat::Value(v));
    }
    return out;
}

// Lines end at LF and split at their first =, so a=b=c gives the key a with the text b=c. Blanks
// and CR count as content on both sides.
TEST(Rule, ReplacementListParsing) {
    const struct {
        const char* label;
        const char* list;
        Map expected;
    } cases[] = {
        {"two entries", "1=Mr.\n2=Ms.", strings({{"1", "Mr."}, {"2", "Ms."}})},
        {"the empty value", "=none", strings({{"", "none"}})},
        {"further = belong to the text", "a=b=c", strings({{"a", "b=c"}})},
        {"a line without = is ignored", "just text\nk=v", strings({{"k", "v"}})},
        {"the later duplicate wins", "x=1\ny=0\nx=2", strings({{"x", "2"}, {"y", "0"}})},
        {"CR LF keeps the CR in the text", "1=Mr.\r\n2=Ms.\r\n",
         strings({{"1", "Mr.\r"}, {"2", "Ms.\r"}})},
        {"nothing trimmed", " a = b ", strings({{" a ", " b "}})},
        {"an empty text", "k=", strings({{"k", ""}})},
        {"an empty list", "", {}},
        {"blank lines", "\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto rule = qv::Rule::create();
        rule->setReplacements(c.list);
        const plat::Value dict = rule->replacementsDict();
        ASSERT_TRUE(dict.isDictionary());
        EXPECT_EQ(dict.entries(), c.expected);
    }
}

TEST(Rule, NamesMustBeElementNames) {
    // One literal is split before its e because a hex escape takes in every hex digit that
    // follows, so \x9F and the e would be read as one number.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Anrede", true},
        {"_x", true},
        {"a-b.c1", true},
        {"Stra\xC3\x9F"
         "e",
         true},
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xE6\x97\xA5", true},
        {"", false},
        {"a b", false},
        {" a", false},
        {"1a", false},
        {"-a", false},
        {".a", false},
        {":", false},
        {"a:b", false},
        {"a<b", false},
        {"<", false},
        {"a&b", false},
        {"\xFF", false},
        {"\xC3\x97", false}, // the multiplication sign
        {"a\tb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.name)));
        EXPECT_EQ(qv::Rule::isValidName(c.name), c.valid);
        auto rule = qv::Rule::create();
        // A valid name is set first to show that a refusal changes nothing: after setName("1a")
        // returns false, name() is still "old".
        ASSERT_TRUE(rule->setName("old"));
        EXPECT_EQ(rule->setName(c.name), c.valid);
        EXPECT_EQ(rule->name(), c.valid ? std::string(c.name) : "old");
    }
}

TEST(Rule, StoredForm) {
    auto rule = qv::Rule::create();
    EXPECT_EQ(rule->name(), "");
    EXPECT_EQ(rule->contentOf(), "");
    EXPECT_EQ(rule->replacements(), "");
    EXPECT_TRUE(rule->node().isNull()); // no name yet

    ASSERT_TRUE(rule->setName("Anrede"));
    rule->setContentOf("Sex");
    rule->setReplacements("1=Mr.\n2=Ms.");
    const qv::XmlElement node = rule->node();
    EXPECT_EQ(node.name(), "Anrede");
    EXPECT_EQ(node.attribute("contentOf"), "Sex");
    EXPECT_EQ(node.text(), "1=Mr.\n2=Ms.");

    const auto back = qv::Rule::ruleWithNode(node);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "Anrede");
    EXPECT_EQ(back->contentOf(), "Sex");
    EXPECT_EQ(back->replacements(), "1=Mr.\n2=Ms.");

    const auto bare = qv::Rule::ruleWithNode(qv::XmlElement::makeElement("Bare"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->contentOf(), "");
    EXPECT_EQ(bare->replacements(), "");
    EXPECT_FALSE(qv::Rule::ruleWithNode(qv::XmlElement()));
}

TEST(Rule, FromADictionary) {
    // Numbers are taken as text, so 3 becomes "3". The key # stands for the empty value and is
    // written as a line that starts with =, and the entries are joined by LF with none after the
    // last.
    const plat::Value dict = plat::Value::dictionary(
        {{"contentOf", plat::Value(3)},
         {"replacements",
          plat::Value::dictionary(
              {{"#", plat::Value("none")}, {"1", plat::Value("Mr.")}, {"2", plat::Value(5)}})}});
    const auto rule = qv::Rule::ruleWithName("Anrede", dict);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->contentOf(), "3");
    EXPECT_EQ(rule->replacements(), "=none\n1=Mr.\n2=5");
    EXPECT_EQ(rule->replacementsDict().get("").stringValue(), "none");

    // Values of the wrong kind do not make the call fail: an array as contentOf and a plain text
    // as replacements both leave empty text. An invalid name does, even with a usable dictionary.
    const auto plain = qv::Rule::ruleWithName(
        "R", plat::Value::dictionary(
                 {{"contentOf", plat::Value::array()}, {"replacements", plat::Value("1=a")}}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->contentOf(), "");
    EXPECT_EQ(plain->replacements(), "");
    EXPECT_FALSE(qv::Rule::ruleWithName("1 a", dict));
}

} // namespace
