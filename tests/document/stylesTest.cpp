#include "document/styles.h"

#include "document/MyDoc.h"
#include "foundation/hostConversions.h"
#include "host/IDataBase.h"
#include "host/ISwatch.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include <gtest/gtest.h>

namespace {

class StylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        b.emplace(false);
        b->pages(1).paraStyle("Body", {}).charStyle("Strong", {});
    }
    void TearDown() override {
        b.reset();
        host::testing::resetHost();
    }
    host::IDataBase* db() const { return b->doc().GetDataBase(); }
    std::optional<host::testing::DocBuilder> b;
};

TEST_F(StylesTest, OnlyTheFourManagersFindStyles) {
    const host::UID body = qv::getParaStyle(db(), "Body");
    ASSERT_NE(body, host::kInvalidUID);
    EXPECT_EQ(qv::getStyle(db(), qv::kParaStyleManagerIID, "Body"), body);
    EXPECT_EQ(qv::getStyle(db(), 0x1B924, "Body"), host::kInvalidUID);
    EXPECT_EQ(qv::getCharStyle(db(), "Body"), host::kInvalidUID);
    const qv::MyDoc my(b->doc());
    EXPECT_EQ(my.getParaStyle("Body"), body);
    EXPECT_NE(my.getCharStyle("Strong"), host::kInvalidUID);
    EXPECT_EQ(qv::getParaStyle(db(), "body"), host::kInvalidUID);
    EXPECT_EQ(qv::getParaStyle(nullptr, "Body"), host::kInvalidUID);
    EXPECT_EQ(qv::getTableStyle(db(), "Body"), host::kInvalidUID);
    EXPECT_EQ(qv::getCellStyle(db(), std::nullopt), host::kInvalidUID);
}

TEST_F(StylesTest, ObjectStylesInOrder) {
    b->objectStyle("Frame A").objectStyle("Frame B");
    const std::vector<std::string> names = qv::objectStyles(qv::MyDoc(b->doc()).doc());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Frame A");
    EXPECT_EQ(names.back(), "Frame B");
    EXPECT_TRUE(qv::objectStyles(nullptr).empty());
}

TEST_F(StylesTest, StockSwatches) {
    const qv::MyDoc my(b->doc());
    const host::UID black = my.stockColorUID(2);
    ASSERT_NE(black, host::kInvalidUID);
    EXPECT_EQ(qv::stringWithPMString(db()->instantiate<host::ISwatch>(black)->GetName()), "Black");
    EXPECT_TRUE(qv::isBlackColor(db(), black));
    EXPECT_FALSE(qv::isNoneColor(db(), black));
    EXPECT_TRUE(qv::isNoneColor(db(), my.stockColorUID(0)));
    EXPECT_FALSE(qv::isBlackColor(nullptr, black));
    EXPECT_FALSE(qv::isNoneColor(db(), host::kInvalidUID));
}

} // namespace
