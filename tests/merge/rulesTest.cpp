#include "merge/rules.h"

#include "document/DataNodeFixture.h"
#include "makeRule.h"
#include "merge/ruleTable.h"

namespace {

struct Stored {
    std::string name, contentOf, replacements;
    bool operator==(const Stored&) const = default;
};

std::vector<Stored> described(const qv::RuleList& rules) {
    std::vector<Stored> out;
    for (const auto& r : rules) {
        out.push_back({r->name(), r->contentOf(), r->replacements()});
    }
    return out;
}

class RulesTest : public DataNodeTest {
protected:
    void TearDown() override {
        qv::setupRules({});
        DataNodeTest::TearDown();
    }
};

TEST_F(RulesTest, RoundTripThroughTheDocumentNode) {
    qv::setDataPathForDoc(doc(), qv::Text("/data/a.txt"));
    const qv::RuleList rules = {
        makeRule("Anrede", "Sex", "1=Mr.\n2=Ms.\n=none"),
        makeRule("Crlf", "Col", "a=b\r\nc=d\r\n"),
        makeRule("Blank", "", " "),
        makeRule("Marks", "C<&>\"'", "<<x>>=&amp;\n\tt=\r"),
        makeRule("Anrede", "Other", ""), // a second of one name is kept in the list
    };
    const auto result = qv::saveRules(rules, doc());
    EXPECT_TRUE(result);
    EXPECT_EQ(result.invalidName, "");
    EXPECT_EQ(described(qv::rulesForDoc(doc())), described(rules));
    // The other entries stay, "Rules" is one entry of the node.
    const Entries entries = storedEntries(doc());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>("path", "/data/a.txt")));
    EXPECT_EQ(entries[1].first, "Rules");
    EXPECT_EQ(qv::dataPathForDoc(doc()), "/data/a.txt");
}

TEST_F(RulesTest, SavingReplacesEveryStoredRule) {
    ASSERT_TRUE(qv::saveRules({makeRule("A", "a", ""), makeRule("B", "b", "")}, doc()));
    ASSERT_TRUE(qv::saveRules({makeRule("C", "c", "1=x")}, doc()));
    EXPECT_EQ(described(qv::rulesForDoc(doc())), (std::vector<Stored>{{"C", "c", "1=x"}}));
    ASSERT_TRUE(qv::saveRules({}, doc()));
    EXPECT_TRUE(qv::rulesForDoc(doc()).empty());
    EXPECT_EQ(storedEntries(doc()), (Entries{{"Rules", ""}}));
    EXPECT_TRUE(qv::nodeForDoc(doc()).firstChildElement("Rules").childElements().empty());
}

TEST_F(RulesTest, AnInvalidNameIsRefusedAndTheNodeStaysReadable) {
    ASSERT_TRUE(qv::saveRules({makeRule("Anrede", "Sex", "1=Mr.")}, doc()));
    const std::string before = label(doc());
    // Rules whose names only a lenient reader or no setter at all let through.
    const auto named = [](const char* name) {
        return qv::Rule::ruleWithNode(qv::XmlElement::makeElement(name));
    };
    const struct {
        const char* label;
        std::shared_ptr<qv::Rule> rule;
        std::string invalidName;
    } cases[] = {
        {"never named", qv::Rule::create(), ""},   {"a blank", named("x y"), "x y"},
        {"a leading digit", named("1a"), "1a"},    {"a colon", named("a:b"), "a:b"},
        {"a less-than sign", named("a<b"), "a<b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.rule);
        const std::size_t mark = writeMark();
        const auto result = qv::saveRules({makeRule("Fine", "f", ""), c.rule}, doc());
        EXPECT_FALSE(result);
        EXPECT_EQ(result.invalidName, c.invalidName);
        EXPECT_EQ(writesSince(mark), 0u);
        EXPECT_EQ(label(doc()), before);
        EXPECT_EQ(described(qv::rulesForDoc(doc())),
                  (std::vector<Stored>{{"Anrede", "Sex", "1=Mr."}}));
    }
}

TEST_F(RulesTest, ReadingStoredRules) {
    // No "Rules": none, and reading stores nothing.
    std::size_t mark = writeMark();
    EXPECT_TRUE(qv::rulesForDoc(doc()).empty());
    EXPECT_EQ(writesSince(mark), 0u);

    setLabel(doc(), "<Quorvane><Rules>text<!-- note --><A contentOf=\"a\">1=x</A>"
                    "<B>2=<i>y</i></B><?pi?></Rules></Quorvane>");
    mark = writeMark();
    EXPECT_EQ(described(qv::rulesForDoc(doc())),
              (std::vector<Stored>{{"A", "a", "1=x"}, {"B", "", "2=y"}}));
    EXPECT_EQ(writesSince(mark), 0u);
}

TEST_F(RulesTest, SetupRulesFillsTheTableFromTheDocument) {
    ASSERT_TRUE(
        qv::saveRules({makeRule("Anrede", "Sex", "1=Mr.\r\n2=Ms.\r\n=none"),
                       makeRule("Land", "C", "D=Deutschland"), makeRule("Land", "C", "D=Germany")},
                      doc()));
    qv::setupRules(qv::rulesForDoc(doc()));
    EXPECT_EQ(qv::gRules.keys(), (std::vector<std::string>{"Anrede", "Land"}));
    const plat::Value anrede = qv::gRules.get("Anrede");
    EXPECT_EQ(anrede.get("contentOf").stringValue(), "Sex");
    EXPECT_EQ(anrede.get("replacements").entries(),
              (plat::Value::DictionaryItems{{"", plat::Value("none")},
                                            {"1", plat::Value("Mr.\r")},
                                            {"2", plat::Value("Ms.\r")}}));
    EXPECT_EQ(qv::gRules.get("Land").get("replacements").get("D").stringValue(), "Germany");

    // A new setup replaces the whole table.
    qv::setupRules({makeRule("Other", "o", "")});
    EXPECT_EQ(qv::gRules.keys(), std::vector<std::string>{"Other"});
}

} // namespace
