#include "platform/core/Value.h"

#include "platform/core/TextArena.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using plat::Value;

TEST(Value, ConstructorsPickTheIntendedKind) {
    const struct {
        const char* label;
        Value value;
        Value::Type type;
    } cases[] = {
        {"default is nil", Value(), Value::Type::kNil},
        {"bool", Value(true), Value::Type::kBool},
        {"int literal is an integer", Value(3), Value::Type::kInteger},
        {"unsigned", Value(3u), Value::Type::kInteger},
        {"double", Value(2.5), Value::Type::kReal},
        {"C string is a string", Value("x"), Value::Type::kString},
        {"std::string", Value(std::string("x")), Value::Type::kString},
        {"data", Value(Value::Data{1, 2}), Value::Type::kData},
        {"date", Value(Value::Date{12.5}), Value::Type::kDate},
        {"array", Value::array(), Value::Type::kArray},
        {"dictionary", Value::dictionary(), Value::Type::kDictionary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.type(), c.type);
    }
}

TEST(Value, LargeUnsignedSaturates) {
    EXPECT_EQ(Value(UINT64_MAX).asInteger(), INT64_MAX);
}

TEST(Value, TypedReadsAnswerOnlyForTheirKind) {
    EXPECT_EQ(Value(7).asInteger(), 7);
    EXPECT_EQ(Value(7).asReal(), 7.0);
    EXPECT_FALSE(Value(7.5).asInteger());
    EXPECT_FALSE(Value("7").asInteger());
    const Value seven("7");
    ASSERT_NE(seven.asString(), nullptr);
    EXPECT_EQ(*seven.asString(), "7");
    EXPECT_EQ(Value("7").stringValue(), "7");
    EXPECT_EQ(Value(1).stringValue(), std::nullopt);
    EXPECT_FALSE(Value(1).asBool());
    EXPECT_EQ(Value(false).asBool(), false);
}

TEST(Value, ContainersAreSharedBetweenCopies) {
    Value a = Value::array();
    Value alias = a;
    alias.append(Value(1));
    EXPECT_EQ(a.size(), 1u);
    EXPECT_TRUE(a.isSameObject(alias));

    Value d = Value::dictionary();
    Value inner = Value::dictionary();
    d.set("in", inner);
    inner.set("k", Value("v"));
    EXPECT_EQ(d.get("in").get("k"), Value("v"));
}

TEST(Value, ImmutableContainersRefuseChanges) {
    Value a = Value::immutableArray({Value(1)});
    EXPECT_FALSE(a.isMutable());
    EXPECT_THROW(a.append(Value(2)), std::logic_error);
    EXPECT_THROW(a.clear(), std::logic_error);
    Value d = Value::immutableDictionary({{"k", Value(1)}});
    EXPECT_THROW(d.set("k", Value(2)), std::logic_error);
    EXPECT_EQ(d.get("k"), Value(1));
    EXPECT_THROW(Value(3).append(Value(1)), std::logic_error);
}

TEST(Value, DictionaryIteratesInKeyOrderAndNilRemoves) {
    Value d = Value::dictionary();
    d.set("b", Value(2));
    d.set("a", Value(1));
    d.set("c", Value(3));
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "b", "c"}));
    d.set("b", Value());
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(d.get("missing").isNil());
    EXPECT_TRUE(Value(1).get("x").isNil());
}

TEST(Value, ArrayEditing) {
    Value a = Value::array();
    a.append(Value(1));
    a.append(Value(3));
    a.insert(1, Value(2));
    a.insert(99, Value(4));
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a.at(1), Value(2));
    EXPECT_EQ(a.at(3), Value(4));
    EXPECT_TRUE(a.at(4).isNil());
    a.removeAt(0);
    a.removeAt(10);
    EXPECT_EQ(a.at(0), Value(2));
    a.set(0, Value("x"));
    EXPECT_EQ(a.at(0), Value("x"));
    EXPECT_THROW(a.set(5, Value(1)), std::out_of_range);
}

TEST(Value, DeepCopySharesNothing) {
    Value inner = Value::array({Value(1)});
    Value d = Value::dictionary({{"list", inner}});
    Value copy = d.deepCopy();
    EXPECT_EQ(copy, d);
    copy.get("list").append(Value(2));
    EXPECT_EQ(inner.size(), 1u);
    EXPECT_NE(copy, d);

    Value frozen = d.deepCopy(false);
    EXPECT_FALSE(frozen.isMutable());
    EXPECT_FALSE(frozen.get("list").isMutable());
    EXPECT_EQ(frozen, d);
}

TEST(Value, EqualityIsDeepAndKindStrict) {
    const struct {
        const char* label;
        Value a, b;
        bool equal;
    } cases[] = {
        {"integer is not real", Value(1), Value(1.0), false},
        {"integer is not bool", Value(1), Value(true), false},
        {"string", Value("a"), Value("a"), true},
        {"data", Value(Value::Data{1}), Value(Value::Data{2}), false},
        {"nested equal", Value::array({Value::dictionary({{"k", Value(1)}})}),
         Value::array({Value::dictionary({{"k", Value(1)}})}), true},
        {"nested differs", Value::array({Value::dictionary({{"k", Value(1)}})}),
         Value::array({Value::dictionary({{"k", Value(2)}})}), false},
        {"mutability is not compared", Value::array({Value(1)}), Value::immutableArray({Value(1)}),
         true},
        {"key differs", Value::dictionary({{"a", Value(1)}}), Value::dictionary({{"b", Value(1)}}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(Value, SelfContainingContainerIsRefusedNotRecursedForever) {
    Value a = Value::array();
    a.append(a);
    EXPECT_THROW((void)a.deepCopy(), std::logic_error);
    a.clear(); // breaks the cycle so the container is freed
}

} // namespace

// A dictionary of texts over shared keys reads as an ordinary dictionary of those texts, and a
// change to it touches neither the shared keys nor another dictionary made from them.
TEST(Value, TextDictionaryReadsAsADictionaryAndChangesAlone) {
    const auto keys = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"Name", "Ort", "Zeile"});
    const std::vector<std::string_view> texts = {"M\xC3\xBCller", "", "a long text past SSO size"};
    plat::Value a = plat::Value::textDictionary(keys, texts);
    plat::Value b = plat::Value::textDictionary(keys, texts);
    plat::Value plain = plat::Value::dictionary();
    plain.set("Name", plat::Value("M\xC3\xBCller"));
    plain.set("Ort", plat::Value(""));
    plain.set("Zeile", plat::Value("a long text past SSO size"));

    EXPECT_TRUE(a.isDictionary());
    EXPECT_TRUE(a.isMutable());
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.get("Name"), plat::Value("M\xC3\xBCller"));
    EXPECT_EQ(a.get("Ort"), plat::Value(""));
    EXPECT_TRUE(a.get("Nam").isNil());
    EXPECT_TRUE(a.contains("Zeile"));
    EXPECT_FALSE(a.contains("Zeilen"));
    EXPECT_EQ(a.keys(), *keys);
    EXPECT_EQ(a, plain);
    EXPECT_EQ(plain, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.entries(), plain.entries());
    std::vector<std::string> visited;
    a.forEachEntry([&](const std::string& key, const plat::Value& value) {
        visited.push_back(key + "=" + value.stringValue().value_or("?"));
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"Name=M\xC3\xBCller",
                                                 "Ort=", "Zeile=a long text past SSO size"}));

    const plat::Value copy = a.deepCopy(false);
    a.set("Ort", plat::Value("K\xC3\xB6ln"));
    a.set("Neu", plat::Value("1"));
    a.remove("Name");
    EXPECT_EQ(a.keys(), (std::vector<std::string>{"Neu", "Ort", "Zeile"}));
    EXPECT_EQ(a.get("Ort"), plat::Value("K\xC3\xB6ln"));
    EXPECT_EQ(b, plain);
    EXPECT_EQ(copy, plain);
    EXPECT_FALSE(copy.isMutable());
    EXPECT_THROW(plat::Value(copy).set("Ort", plat::Value("x")), std::logic_error);
    EXPECT_EQ(keys->size(), 3u);
    EXPECT_NE(a, b);
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(b.get("Name").isNil());

    EXPECT_THROW(plat::Value::textDictionary(keys, std::vector<std::string_view>{"one"}),
                 std::invalid_argument);
}

// Text dictionaries cut from an arena read like those made alone, also after the arena is gone,
// and a text larger than a chunk gets room of its own.
TEST(Value, TextDictionariesFromAnArenaOutliveIt) {
    const auto keys =
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Name", "Text"});
    const std::string large(plat::TextArena::kLargestChunkBytes + 5, 'x');
    std::vector<plat::Value> records;
    std::vector<plat::Value> alone;
    {
        plat::TextArena arena;
        // Enough records to fill several chunks of every size.
        for (int i = 0; i < 20000; ++i) {
            const std::string name = "Name " + std::to_string(i);
            const std::string text =
                i == 7 ? large : std::string(static_cast<std::size_t>(i % 300), 'a');
            const std::vector<std::string_view> texts = {name, text};
            records.push_back(plat::Value::textDictionary(keys, texts, arena));
            alone.push_back(plat::Value::textDictionary(keys, texts));
        }
    }
    ASSERT_EQ(records.size(), alone.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i], alone[i]) << i;
    }
    EXPECT_EQ(records[7].get("Text").stringValue(), large);
    records[3].set("Name", plat::Value("changed"));
    EXPECT_EQ(records[3].get("Name"), plat::Value("changed"));
    EXPECT_EQ(records[4].get("Name"), plat::Value("Name 4"));
    plat::TextArena arena;
    EXPECT_THROW(plat::Value::textDictionary(keys, std::vector<std::string_view>{"one"}, arena),
                 std::invalid_argument);
}
