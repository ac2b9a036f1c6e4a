/*
 * Checks a JSON parser that refuses text nested deeper than a given limit and otherwise gives the
 * same values as nlohmann's own parser. Two tests cover the exact edge of the limit, a large
 * input, and malformed text.
 */
#include "files/jsonRead.h"

#include <gtest/gtest.h>

namespace {

using host::detail::JsonReadError;
using host::detail::parseJsonWithDepthLimit;

// The nesting begins after 2000 flat items, so a check that looks just at the start of the text
// would miss it. The final zero sits inside four arrays.
std::string flatThenDeep() {
    std::string text = "[";
    for (int i = 0; i < 2000; ++i) {
        text += "1,";
    }
    return text + "[[[0]]]]";
}

TEST(JsonRead, TheDepthLimitHoldsAtItsEdge) {
    struct Case {
        const char* label;
        std::string text;
        bool accepted;
    };
    // What counts is how many containers surround a value or key. With the limit at 2, the 1 in
    // [[1]] has two around it and passes, and in [[[1]]] it has three. An empty third container
    // passes because nothing lies inside it.
    const std::vector<Case> cases = {
        {"scalar at the limit", "[[1]]", true},
        {"scalar past the limit", "[[[1]]]", false},
        {"empty container at the limit", "[[[]]]", true},
        {"key past the limit", R"({"a":{"b":{"c":1}}})", false},
        {"object at the limit", R"({"a":{"b":{}}})", true},
        {"deep after a long flat run", flatThenDeep(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.accepted) {
            EXPECT_NO_THROW(parseJsonWithDepthLimit(c.text, 2));
        } else {
            EXPECT_THROW(parseJsonWithDepthLimit(c.text, 2), JsonReadError);
        }
    }
}

TEST(JsonRead, ValuesComeOutWholeAndBadTextThrows) {
    std::string many = "[";
    for (int i = 0; i < 50000; ++i) {
        many += (i > 0 ? ",{\"n\":" : "{\"n\":") + std::to_string(i) + ",\"s\":\"x\"}";
    }
    many += "]";
    const nlohmann::json parsed = parseJsonWithDepthLimit(many, 4);
    ASSERT_EQ(parsed.size(), 50000u);
    // The last element is checked by value, which shows that the order and the end of a long array
    // survive.
    EXPECT_EQ(parsed[49999]["n"], 49999);
    EXPECT_EQ(parseJsonWithDepthLimit(R"({"a":[1.5,true,null,"ü"]})", 4),
              nlohmann::json::parse(R"({"a":[1.5,true,null,"ü"]})"));
    // An unfinished array and stray text after a complete value are both errors of syntax, not of
    // depth.
    EXPECT_THROW(parseJsonWithDepthLimit("[1,2", 4), nlohmann::json::exception);
    EXPECT_THROW(parseJsonWithDepthLimit("[1] x", 4), nlohmann::json::exception);
}

} // namespace
