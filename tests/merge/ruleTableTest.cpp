#include "merge/ruleTable.h"

#include "makeRule.h"
#include "merge/rules.h"

#include <gtest/gtest.h>

namespace {

plat::Value record(plat::Value::DictionaryItems items) {
    return plat::Value::dictionary(std::move(items));
}

class RuleTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::setupRules({makeRule("Anrede", "Sex", "1=Mr.\n2=Ms.\n=none\n3=4"),
                        makeRule("NoColumn", "", "=empty")});
    }
    void TearDown() override { qv::setupRules({}); }
};

TEST_F(RuleTableTest, ValueOfARuleForARecord) {
    const struct {
        const char* label;
        const char* key;
        plat::Value record;
        std::optional<std::string> expected;
    } cases[] = {
        {"mapped", "Anrede", record({{"Sex", plat::Value("1")}}), "Mr."},
        {"a value without a replacement passes", "Anrede", record({{"Sex", plat::Value("7")}}),
         "7"},
        {"the empty value has its own entry", "Anrede", record({{"Sex", plat::Value("")}}), "none"},
        // What the placeholder fill gives for such a record: the empty text, not "none".
        {"a record without the column", "Anrede", record({{"Name", plat::Value("Ann")}}), ""},
        {"a missing record", "Anrede", plat::Value(), ""},
        {"a number value reads as its text", "Anrede", record({{"Sex", plat::Value(2)}}), "Ms."},
        {"a replacement is not mapped again", "Anrede", record({{"Sex", plat::Value("3")}}), "4"},
        {"a rule without a source column", "NoColumn", record({{"Sex", plat::Value("1")}}), ""},
        {"no such rule", "Unknown", record({{"Unknown", plat::Value("x")}}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::ruleValueForKey(c.record, c.key), c.expected);
    }
}

TEST_F(RuleTableTest, AnEmptyTableKnowsNoRule) {
    qv::setupRules({});
    EXPECT_TRUE(qv::gRules.isDictionary());
    EXPECT_EQ(qv::ruleValueForKey(record({{"Sex", plat::Value("1")}}), "Anrede"), std::nullopt);
}

} // namespace
