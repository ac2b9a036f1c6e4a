/*
 * Writes small texts, numbers and dictionaries into the labels of document objects and reads them
 * back through the qv getters or the host's own label call. Numbers are kept as text, and a whole
 * dictionary is kept as JSON on the document. The tests also count writes, to show which calls
 * leave the stored data alone.
 */
#include "document/labelStore.h"

#include "DataNodeFixture.h"
#include "foundation/dictRecords.h"

#include <cmath>

namespace {

using qv::Text;

class LabelStoreTest : public DataNodeTest {
protected:
    host::Object* object(const host::UIDRef& ref) const {
        return ref.GetDataBase()->instantiate(ref.GetUID());
    }
};

TEST_F(LabelStoreTest, TextsByKeyOnEveryOverload) {
    // Four ways to name one object: by reference, by reference with a std::string key, by pointer,
    // and by database with UID.
    qv::setStringForKey(item(), "a", Text("1"));
    qv::setStringForKey(item(), std::string("b"), Text("2"));
    qv::setStringForKey(object(item()), "c", Text("3"));
    qv::setStringForKey(item().GetDataBase(), item().GetUID(), "d", Text("4"));
    const host::Object* constObject = object(item());
    EXPECT_EQ(qv::stringForKey(item(), "a", std::nullopt), "1");
    EXPECT_EQ(qv::stringForKey(item(), std::string("b"), std::nullopt), "2");
    EXPECT_EQ(qv::stringForKey(constObject, "c", std::nullopt), "3");
    EXPECT_EQ(qv::stringForKey(item(), "d", std::nullopt), "4");
    // Reading past the getters shows that the text sits under the plain key, without a prefix.
    EXPECT_EQ(plat::toUtf8(object(item())->GetLabel("a")), "1");
    EXPECT_EQ(object(otherItem())->labels().size(), 0u);
}

TEST_F(LabelStoreTest, EmptyAndMissingTextsGiveTheDefaultAndNilStoresNothing) {
    EXPECT_EQ(qv::stringForKey(item(), "k", Text("def")), "def");
    qv::setStringForKey(item(), "k", Text(""));
    EXPECT_EQ(qv::stringForKey(item(), "k", Text("def")), "def");
    const std::size_t mark = writeMark();
    qv::setStringForKey(item(), "k", std::nullopt);
    qv::setStringForKey(static_cast<host::Object*>(nullptr), "k", Text("x"));
    qv::setStringForKey(host::UIDRef::gNull, "k", Text("x"));
    qv::setStringForKey(nullptr, 7, "k", Text("x"));
    EXPECT_EQ(writesSince(mark), 0u);
    EXPECT_EQ(qv::stringForKey(host::UIDRef::gNull, "k", Text("def")), "def");
}

TEST_F(LabelStoreTest, NumbersAsText) {
    qv::setIntForKey(item(), "i", -42);
    qv::setFloatForKey(item(), "f", 2.5);
    EXPECT_EQ(qv::stringForKey(item(), "i", std::nullopt), "-42");
    EXPECT_EQ(qv::stringForKey(item(), "f", std::nullopt), "2.5");
    EXPECT_EQ(qv::intForKey(item(), "i", 0), -42);
    EXPECT_EQ(qv::floatForKey(item(), "f", 0), 2.5);
    EXPECT_EQ(qv::intForKey(item(), "none", 7), 7);
    EXPECT_EQ(qv::floatForKey(item(), "none", 1.5), 1.5);
    qv::setStringForKey(item(), "t", Text("x1"));
    // The default covers a missing key, not unreadable text: "x1" gives 0 although 7 was passed.
    EXPECT_EQ(qv::intForKey(item(), "t", 7), 0);
    EXPECT_EQ(qv::floatForKey(item(), "t", 7), 0);
    // Beyond the 32-bit range the result is held at INT32_MAX and does not wrap.
    qv::setStringForKey(item(), "big", Text("99999999999"));
    EXPECT_EQ(qv::intForKey(item(), "big", 0), INT32_MAX);
}

TEST_F(LabelStoreTest, DictionaryUnderTheNodeKey) {
    const struct {
        const char* label;
        const char* stored;
        std::size_t entries;
    } cases[] = {
        {"nothing stored", "", 0},
        {"not JSON", "<Quorvane/>", 0},
        {"a JSON array", "[1,2]", 0},
        {"a JSON object", R"({"a":"x","b":{"c":1}})", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setLabel(doc(), c.stored);
        // Text that is no JSON object still gives an empty mutable dictionary, so callers can add
        // entries without a check.
        const plat::Value dict = qv::dictForDoc(doc());
        ASSERT_TRUE(dict.isDictionary());
        EXPECT_TRUE(dict.isMutable());
        EXPECT_EQ(dict.size(), c.entries);
    }
    plat::Value dict = qv::dictForDoc(doc());
    dict.set("new", plat::Value("y"));
    // dictForKey must hand out the entry inside dict and not a copy, since b is changed here
    // without being set again: c goes from 1, left by the last case, to 5.
    qv::dictForKey(dict, "b", false).set("c", plat::Value(std::int64_t{5}));
    qv::setDictForDoc(doc(), dict);
    const plat::Value back = qv::dictForDoc(doc());
    EXPECT_EQ(back.get("new").stringValue(), "y");
    EXPECT_EQ(back.get("b").get("c").asInteger(), 5);
    EXPECT_TRUE(back.get("b").isMutable());
    // A value that gives no JSON object stores nothing.
    const std::size_t mark = writeMark();
    qv::setDictForDoc(doc(), plat::Value());
    qv::setDictForDoc(doc(), plat::Value::array());
    // JSON has no NaN, so one such entry makes the whole dictionary unwritable.
    qv::setDictForDoc(doc(), plat::Value::dictionary({{"n", plat::Value(std::nan(""))}}));
    EXPECT_EQ(writesSince(mark), 0u);
    EXPECT_EQ(qv::dictForDoc(doc()).get("new").stringValue(), "y");
}

} // namespace
