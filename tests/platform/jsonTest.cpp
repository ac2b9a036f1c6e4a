/*
 * Checks the conversion between JSON text and Value trees in both directions. Reading and writing
 * each get exact expectations, and a round trip ties the two together. The failure tests require
 * an empty result and a filled-in reason, both for values JSON can't express and for text that is
 * malformed or too deep.
 */
#include "platform/core/json.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;

TEST(Json, ReadsIntoValues) {
    auto v = plat::readJson(R"({"b": [1, 2.5, "x", true, null], "a": {"n": -3}})");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isMutable());
    // The text has "b" first; the keys come back sorted, not in the order read.
    EXPECT_EQ(v->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v->get("a").get("n"), Value(-3));
    Value b = v->get("b");
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b.at(0), Value(1));
    EXPECT_EQ(b.at(1), Value(2.5));
    EXPECT_EQ(b.at(2), Value("x"));
    EXPECT_EQ(b.at(3), Value(true));
    EXPECT_TRUE(b.at(4).isNil());
    // The second argument chooses between a mutable and an immutable result.
    EXPECT_FALSE(plat::readJson("[1]", false)->isMutable());
}

TEST(Json, WritesInKeyOrder) {
    Value d = Value::dictionary({{"z", Value(1)}, {"a", Value::array({Value("q\"")})}});
    EXPECT_EQ(plat::writeJson(d), R"({"a":["q\""],"z":1})");
    EXPECT_EQ(plat::writeJson(d, {.pretty = true}),
              "{\n  \"a\": [\n    \"q\\\"\"\n  ],\n  \"z\": 1\n}");
    // Parses the compact text again and compares whole trees, so nothing may be lost on the way
    // out or in.
    auto back = plat::readJson(*plat::writeJson(d));
    EXPECT_EQ(*back, d);
}

TEST(Json, RefusesWhatItCannotHold) {
    const struct {
        const char* label;
        Value value;
    } cases[] = {
        {"data", Value(Value::Data{1})},
        {"date", Value(Value::Date{0})},
        {"infinity", Value(1.0 / 0.0)},
        {"bad UTF-8", Value("\xFF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        // The value sits inside an array, so the refusal has to come from a nested element and
        // still fail the whole write.
        EXPECT_FALSE(plat::writeJson(Value::array({c.value}), {}, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Json, BadTextGivesNulloptWithAReason) {
    const char* cases[] = {"", "{", "[1,]", "{\"a\" 1}", "nul"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(plat::readJson(text, true, &error));
        EXPECT_FALSE(error.empty());
    }
    plat::JsonLimits tight;
    tight.maxDepth = 3;
    std::string error;
    // Five nested arrays against a limit of three. The text is otherwise valid, so only the depth
    // can be the reason.
    EXPECT_FALSE(plat::readJson("[[[[[1]]]]]", true, &error, tight));
    EXPECT_EQ(error, "JSON text is nested too deeply");
}

} // namespace
