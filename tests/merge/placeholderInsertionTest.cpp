// Placeholder insertion where the user edits, and the check for placeholders without a column.

#include "merge/placeholderInsertion.h"

#include "document/dataNode.h"
#include "host/IDataBase.h"
#include "host/ITextModel.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using host::UIDRef;
using Names = std::vector<std::string>;

class PlaceholderInsertion : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        b.emplace(false);
    }
    void TearDown() override {
        b.reset();
        host::testing::resetHost();
    }
    static std::u16string textOf(const UIDRef& story) {
        return story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text();
    }
    std::optional<host::testing::DocBuilder> b;
};

TEST_F(PlaceholderInsertion, MissingPlaceHoldersFollowTheCheckRules) {
    struct Row {
        const char* label;
        std::vector<std::u16string> stories;
        Names columns;
        Names missing;
    };
    const Row rows[] = {
        {"a key that is no column", {u"<<First>> <<Nome>>"}, {"First", "Last"}, {"Nome"}},
        {"duplicates kept", {u"<<Nome>> <<Nome>>\r<<Nome>>"}, {"First"}, {"Nome", "Nome", "Nome"}},
        {"the next-record marker is part of the key", {u"<<Name#>>"}, {"Name"}, {"Name#"}},
        {"a column carrying the marker", {u"<<Name#>>"}, {"Name#"}, {}},
        {"blanks around the key are ignored", {u"<< Name>> <<Name  >>"}, {"Name"}, {}},
        {"an empty placeholder is skipped, not matched across",
         {u"<<>> <<First>> <<>><<Nome>>"},
         {"First"},
         {"Nome"}},
        {"only blanks inside gives the empty key", {u"<<   >>"}, {"First"}, {""}},
        {"no match crosses a return", {u"<<Nome\r>> <<First>>"}, {"First"}, {}},
        {"no match crosses a line separator", {u"<<Nome\u2028>>"}, {}, {}},
        {"no match crosses a line feed", {u"<<No\nme>>"}, {}, {}},
        {"the next opening after a broken one still matches", {u"<<a\r<<Nome>>"}, {}, {"Nome"}},
        {"matches end at the first closing", {u"<<a>>b>>"}, {}, {"a"}},
        {"exact comparison", {u"<<first>>"}, {"First"}, {"first"}},
        {"story order, then text order", {u"<<B>> <<A>>", u"<<C>>"}, {}, {"B", "A", "C"}},
        {"non-ASCII keys", {u"<<Straße>> <<Name>>"}, {"Name"}, {"Straße"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        b.reset();
        host::testing::resetHost();
        b.emplace(false);
        b->pages(1);
        for (const auto& text : row.stories) {
            b->story(text);
        }
        EXPECT_EQ(qv::missingPlaceHolders(b->doc(), row.columns), row.missing);
    }
}

TEST_F(PlaceholderInsertion, CollectorAppendsAndGoesOn) {
    b->pages(1).story(u"<<X>>");
    const Names columns;
    qv::MissingPlaceHoldersContext context{.columns = &columns, .missing = {"before"}};
    auto* story = b->db()->instantiate<host::ITextModel>(b->currentStory().GetUID());
    EXPECT_TRUE(qv::collectMissingPlaceHolders(story, &context));
    EXPECT_EQ(context.missing, (Names{"before", "X"}));
    EXPECT_TRUE(qv::collectMissingPlaceHolders(nullptr, &context));
}

TEST_F(PlaceholderInsertion, InsertsAtTheSelectionEndAndNumbersTheFrame) {
    struct Row {
        const char* label;
        bool addSpace;
        std::int64_t frameNumber;
        std::u16string text;
        std::int64_t frameNumberAfter;
    };
    const Row rows[] = {
        {"with a blank, unnumbered frame", true, 0, u"Dear reader,<<Name >> welcome\r", 1},
        {"without a blank, frame numbered 3", false, 3, u"Dear reader,<<Name>> welcome\r", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        b.reset();
        host::testing::resetHost();
        b.emplace(false);
        b->pages(1).textFrame({36, 36, 400, 200}, u"Dear reader, welcome");
        if (row.frameNumber != 0) {
            qv::setFrameNumberForFrame(b->last(), row.frameNumber);
        }
        qv::TextSelection selection{
            .frame = b->last(), .story = b->currentStory(), .start = 5, .end = 12};
        qv::insertPlaceholder(selection, "Name", row.addSpace);
        EXPECT_EQ(plat::toUtf8(textOf(b->currentStory())), plat::toUtf8(row.text));
        EXPECT_EQ(selection.start, 5);
        EXPECT_EQ(selection.end, 12);
        EXPECT_EQ(qv::frameNumberForFrame(b->last()), row.frameNumberAfter);
    }
}

TEST_F(PlaceholderInsertion, FramelessSelectionInsertsOnly) {
    b->pages(1).story(u"abc");
    qv::TextSelection selection{
        .frame = UIDRef::gNull, .story = b->currentStory(), .start = 1, .end = 1};
    qv::insertPlaceholder(selection, "K", false);
    EXPECT_EQ(plat::toUtf8(textOf(b->currentStory())), "a<<K>>bc\r");
}

} // namespace
