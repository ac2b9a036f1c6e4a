// Filling a story's placeholders from records: text, styles and the fit result.

#include "merge/placeholderFill.h"

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IHierarchy.h"
#include "host/IMultiColumnItem.h"
#include "host/ITextModel.h"
#include "host/IWorkspace.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "host/textUtils.h"
#include "merge/MyTextModel.h"
#include "merge/ruleTable.h"
#include "platform/core/utf.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Record = std::map<std::string, std::string>;

plat::Value recordsOf(const std::vector<Record>& records) {
    plat::Value rows = plat::Value::array();
    for (const Record& record : records) {
        plat::Value dict = plat::Value::dictionary();
        for (const auto& [key, value] : record) {
            dict.set(key, plat::Value(value));
        }
        rows.append(dict);
    }
    return rows;
}

class PlaceholderFill : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        savedRules_ = qv::gRules;
        qv::gRules = plat::Value::dictionary();
    }
    void TearDown() override {
        qv::gRules = savedRules_;
        host::testing::resetHost();
    }

    // A page with one text frame holding the text; its story.
    host::UIDRef storyWithText(const std::u16string& text,
                               const host::PMRect& frame = {36, 36, 576, 756}) {
        host::testing::DocBuilder builder(false);
        builder.pages(1).textFrame(frame, text);
        host::IDataBase* db = builder.db();
        const auto* holder = db->instantiate<host::IMultiColumnItem>(
            db->instantiate(builder.last().GetUID())->hierarchy()->GetChildUID(0));
        return host::UIDRef(db, holder->GetStoryUID());
    }

    static std::u16string textOf(const host::UIDRef& story) {
        return story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text();
    }

    plat::Value savedRules_;
};

struct FillCase {
    const char* label;
    std::u16string text;
    std::vector<Record> records;
    long row;
    bool rmvEmptyLines;
    std::u16string expected;
    bool result = true;
};

TEST_F(PlaceholderFill, FillsTextFromRecords) {
    const std::vector<FillCase> cases = {
        {"two columns",
         u"Dear <<First>> <<Last>>,",
         {{{"First", "Ann"}, {"Last", "Lee"}}},
         0,
         true,
         u"Dear Ann Lee,\r"},
        {"end character appended, blank removed",
         u"City <<,>>",
         {{{"City", "x"}}},
         0,
         true,
         u"City,\r"},
        {"end character is a column", u"City <<,>>", {{{",", ";"}}}, 0, true, u"City ;\r"},
        {"end character in a later paragraph, every blank removed",
         u"A\rCity   <<,>>\rB",
         {{{"City", "x"}}},
         0,
         true,
         u"A\rCity,\rB\r"},
        {"end character after an emoji",
         u"\U0001F600 <<.>>",
         {{{"x", "v"}}},
         0,
         true,
         u"\U0001F600.\r"},
        {"end character, blanks from index 1 only", u"  <<,>>", {{{"x", "v"}}}, 0, true, u" ,\r"},
        {"end character on an empty line kept", u"<<,>>\rB", {{{"x", "v"}}}, 0, false, u",\rB\r"},
        {"end character on an empty line removed", u"<<,>>\rB", {{{"x", "v"}}}, 0, true, u"B\r"},
        {"advance to the next record",
         u"<<Name#>> <<Name>>\r<<Name>>",
         {{{"Name", "A"}}, {{"Name", "B"}}},
         0,
         true,
         u"A B\rB\r"},
        {"advance past the last record",
         u"<<Name#>> <<Name>>\r<<Name>>.",
         {{{"Name", "A"}}, {{"Name", "B"}}},
         1,
         true,
         u"B \r.\r"},
        {"empty line removed", u"A\r<<x>>\rB", {{{"x", ""}}}, 0, true, u"A\rB\r"},
        {"empty line kept", u"A\r<<x>>\rB", {{{"x", ""}}}, 0, false, u"A\r\rB\r"},
        {"empty last line removed, flag on", u"A\r<<x>><<y>>", {{{"x", ""}}}, 0, true, u"A\r"},
        {"empty last line removed, flag off", u"A\r<<x>>", {{{"x", ""}}}, 0, false, u"A\r"},
        {"trailing empty paragraphs", u"<<x>>\r\r\r", {{{"x", "v"}}}, 0, false, u"v\r"},
        {"value with placeholder marks",
         u"[<<v>>]",
         {{{"v", "<<x>>"}, {"x", "no"}}},
         0,
         true,
         u"[<<x>>]\r"},
        {"row = count", u"<<x>>", {{{"x", "v"}}}, 1, true, u"<<x>>\r"},
        {"row = -1", u"<<x>>", {{{"x", "v"}}}, -1, true, u"<<x>>\r"},
        {"emoji before placeholders",
         u"\U0001F600<<First>> <<Last>>!",
         {{{"First", "Ann"}, {"Last", "Lee"}}},
         0,
         true,
         u"\U0001F600Ann Lee!\r"},
        {"trailing blank after a value", u"<<Name >>x", {{{"Name", "N"}}}, 0, true, u"N x\r"},
        {"trailing blank after nothing", u"<<Name >>x", {{{"Name", ""}}}, 0, true, u"x\r"},
        {"missing column", u"a<<nope>>b", {{{"x", "v"}}}, 0, true, u"ab\r"},
        {"empty key", u"a<<>>b", {{{"x", "v"}}}, 0, true, u"ab\r"},
        {"hash alone advances", u"<<#>><<x>>", {{{"x", "1"}}, {{"x", "2"}}}, 0, true, u"2\r"},
        {"key holding an opening mark", u"<<a<<b>>", {{{"a<<b", "v"}}}, 0, true, u"v\r"},
        {"unclosed mark stays", u"<<x>> <<y", {{{"x", "v"}}}, 0, true, u"v <<y\r"},
        {"several paragraphs",
         u"<<a>>\rmid\r<<b>> <<a>>",
         {{{"a", "1"}, {"b", "22"}}},
         0,
         true,
         u"1\rmid\r22 1\r"},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.label);
        host::testing::resetHost();
        const host::UIDRef story = storyWithText(c.text);
        EXPECT_EQ(qv::processTextModel(story, recordsOf(c.records), c.row, c.rmvEmptyLines),
                  c.result);
        EXPECT_EQ(plat::toUtf8(textOf(story)), plat::toUtf8(c.expected));
    }
}

TEST_F(PlaceholderFill, RowOutsideTheRecordsAnswersTrue) {
    const host::UIDRef story = storyWithText(u"<<x>>");
    EXPECT_TRUE(qv::processTextModel(story, recordsOf({{{"x", "v"}}}), 1, true));
    EXPECT_TRUE(qv::processTextModel(story, recordsOf({{{"x", "v"}}}), -1, true));
    EXPECT_TRUE(qv::processTextModel(story, plat::Value(), 0, true));
    EXPECT_EQ(textOf(story), u"<<x>>\r");
}

TEST_F(PlaceholderFill, StoryWithoutTextModelAnswersFalse) {
    EXPECT_FALSE(qv::processTextModel(host::UIDRef(), recordsOf({{{"x", "v"}}}), 0, true));
    EXPECT_FALSE(qv::processTextModel(nullptr, recordsOf({{{"x", "v"}}}), 0, true));
}

TEST_F(PlaceholderFill, RulesMapColumnValues) {
    plat::Value rule = plat::Value::dictionary();
    rule.set("contentOf", plat::Value("g"));
    plat::Value replacements = plat::Value::dictionary();
    replacements.set("1", plat::Value("Mr."));
    replacements.set("2", plat::Value("Ms."));
    rule.set("replacements", replacements);
    qv::gRules.set("Title", rule);
    qv::gRules.set("Both", rule);

    struct Case {
        const char* label;
        Record record;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"replaced", {{"g", "1"}}, "Mr.|"},
        {"passes unchanged", {{"g", "3"}}, "3|"},
        {"no source column", {{"x", "1"}}, "|"},
        {"column wins over rule", {{"g", "2"}, {"Both", "col"}}, "Ms.|col"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const plat::Value record = recordsOf({c.record}).at(0);
        EXPECT_EQ(qv::MyTextModel::stringForMapping("Title", record) + "|" +
                      (c.record.contains("Both") ? qv::MyTextModel::stringForMapping("Both", record)
                                                 : std::string()),
                  c.expected);
    }
}

TEST_F(PlaceholderFill, NumbersGiveDecimalTextAndMissingRecordsNothing) {
    plat::Value record = plat::Value::dictionary();
    record.set("n", plat::Value(42));
    EXPECT_EQ(qv::MyTextModel::stringForMapping("n", record), "42");
    EXPECT_EQ(qv::MyTextModel::stringForMapping("n", plat::Value()), "");
}

TEST_F(PlaceholderFill, ScanBindsPlaceholdersAndAdvancesRecords) {
    const host::UIDRef story = storyWithText(u"<<a#>><<b>>\r\U0001F600 <<c>>");
    qv::MyTextModel model(story);
    model.setRows(recordsOf({{{"r", "0"}}, {{"r", "1"}}}));
    model.setRow(0);
    const auto lines = model.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pos, 0);
    EXPECT_EQ(lines[0].len, 12);
    EXPECT_EQ(lines[1].pos, 12);
    EXPECT_EQ(lines[1].len, 9);
    ASSERT_EQ(lines[0].phs.size(), 2u);
    ASSERT_EQ(lines[1].phs.size(), 1u);
    EXPECT_EQ(lines[0].phs[0]->pos1(), 0);
    EXPECT_EQ(lines[0].phs[0]->pos2(), 4);
    EXPECT_EQ(lines[1].phs[0]->pos1(), 15);
    EXPECT_EQ(lines[1].phs[0]->key(model.mirror()), u"c");
    EXPECT_EQ(lines[0].phs[0]->mapping().get("r").stringValue(), "0");
    EXPECT_EQ(lines[0].phs[1]->mapping().get("r").stringValue(), "1");
    EXPECT_EQ(lines[1].phs[0]->mapping().get("r").stringValue(), "1");
    EXPECT_EQ(lines[0].phs[0]->description(), "pos1: 0, pos2: 4, mapping: {\n    r = 0;\n}");
}

TEST_F(PlaceholderFill, DeletionKeepsTheFinalReturn) {
    const host::UIDRef story = storyWithText(u"ab");
    qv::MyTextModel model(story);
    model.setLineLength(3);
    model.deleteTextAt(1, 2); // reaches the final return: mirror only
    EXPECT_EQ(textOf(story), u"ab\r");
    EXPECT_EQ(model.mirror(), u"a");
    EXPECT_EQ(model.lineLength(), 3);
    model.deleteTextAt(0, 1);
    EXPECT_EQ(textOf(story), u"b\r");
    EXPECT_EQ(model.lineLength(), 2);
}

TEST_F(PlaceholderFill, CharactersAndBlankRemoval) {
    const host::UIDRef story = storyWithText(u"  a   \U0001F600");
    qv::MyTextModel model(story);
    EXPECT_EQ(model.charAt(6), u'\xD83D');
    EXPECT_EQ(model.charAt(8), u'\r');
    EXPECT_EQ(model.charAt(9), 0);
    EXPECT_EQ(model.charAt(-1), 0);
    EXPECT_EQ(model.lastChar(), u'\xDE00');
    EXPECT_EQ(model.length(), 8);
    model.rmvSpacesBackwards(5); // the three blanks after "a"
    EXPECT_EQ(textOf(story), u"  a\U0001F600\r");
    model.rmvSpacesBackwards(1); // index 0 is never examined
    EXPECT_EQ(textOf(story), u" a\U0001F600\r");
    model.addCR();
    EXPECT_EQ(textOf(story), u" a\U0001F600\r\r");
    EXPECT_EQ(model.substringWithRange(1, 3), u"a\U0001F600");
    model.clear();
    EXPECT_EQ(textOf(story), u"\r");
    EXPECT_EQ(model.lastChar(), 0);
}

host::StyleAttributes boldStyle() {
    host::StyleAttributes attrs;
    attrs.fontStyle = "Bold";
    return attrs;
}

host::UID charStyleNamed(const host::UIDRef& story, std::u16string_view name) {
    return story.GetDataBase()->document()->workspace()->FindStyleByName(
        host::StyleKind::kCharacter, name);
}

TEST_F(PlaceholderFill, HashColumnNamesTheValuesCharacterStyle) {
    host::testing::DocBuilder builder(false);
    builder.pages(1)
        .charStyle("Strong", boldStyle())
        .textFrame({36, 36, 576, 756}, u"Dear <<First>> <<Last>>,");
    const host::UIDRef story = builder.currentStory();
    const host::UID strong = charStyleNamed(story, u"Strong");
    ASSERT_NE(strong, host::kInvalidUID);
    const plat::Value rows = recordsOf(
        {{{"First", "Ann"}, {"Last", "Lee"}, {"#First", "Strong"}, {"#Last", "Missing"}}});
    EXPECT_TRUE(qv::processTextModel(story, rows, 0, true));
    const host::ITextModel* text = host::textModelOf(story);
    ASSERT_EQ(text->text(), u"Dear Ann Lee,\r");
    for (int32_t i = 0; i < text->TotalLength(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text->charStyleAt(i) == strong, i >= 5 && i < 8);
    }
}

TEST_F(PlaceholderFill, TextTypedAfterAStyledValueIsUnstyled) {
    host::testing::DocBuilder builder(false);
    builder.pages(1).charStyle("Strong", boldStyle()).textFrame({36, 36, 576, 756});
    const host::UIDRef story = builder.currentStory();
    const host::UID strong = charStyleNamed(story, u"Strong");
    qv::MyTextModel model(story);
    EXPECT_EQ(model.insertTextAt(0, u"Ann", std::string("Strong")), 3);
    EXPECT_EQ(model.insertTextAt(3, u"x", std::nullopt), 4);
    EXPECT_EQ(model.insertTextAt(2, u"", std::string("Strong")), 2);
    const host::ITextModel* text = host::textModelOf(story);
    EXPECT_EQ(text->text(), u"Annx\r");
    EXPECT_EQ(model.mirror(), u"Annx\r");
    EXPECT_EQ(text->charStyleAt(2), strong);
    EXPECT_NE(text->charStyleAt(3), strong);
    EXPECT_EQ(model.lineLength(), 4);
}

TEST_F(PlaceholderFill, OversetAfterTheFill) {
    // Four short lines fit the frame; a value that wraps over three lines does not, unless the
    // two empty paragraphs go.
    const std::u16string tmpl = u"<<a>>\r<<b>>\r<<c>>\r<<d>>";
    const plat::Value rows = recordsOf({{{"a", "one two three four five six seven eight nine ten "
                                               "eleven twelve thirteen fourteen fifteen"},
                                         {"b", ""},
                                         {"c", ""},
                                         {"d", "end"}}});
    const host::PMRect frame{36, 36, 236, 100};
    struct Case {
        const char* label;
        bool rmvEmptyLines;
        bool noComposer;
        bool result;
    };
    const std::vector<Case> cases = {
        {"empty lines kept: overset", false, false, false},
        {"empty lines removed: fits", true, false, true},
        {"no composer", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host::testing::resetHost();
        const host::UIDRef story = storyWithText(tmpl, frame);
        qv::MyTextModel before(story);
        ASSERT_FALSE(before.isOverset());
        host::testing::faults().noComposer = c.noComposer;
        EXPECT_EQ(qv::processTextModel(story, rows, 0, c.rmvEmptyLines), c.result);
    }
}

TEST_F(PlaceholderFill, FramelessStoryCountsAsOverset) {
    host::testing::DocBuilder builder(false);
    builder.story(u"<<x>>");
    const host::UIDRef story = builder.currentStory();
    EXPECT_FALSE(qv::processTextModel(story, recordsOf({{{"x", "v"}}}), 0, true));
    EXPECT_EQ(textOf(story), u"v\r");
}

} // namespace
