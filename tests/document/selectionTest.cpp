/*
 * Checks what the qv functions report about the current selection: the selected frames, the single
 * selected frame, and the text range with its story and frame. Tests build pages with DocBuilder,
 * select through the host's active selection manager and then call the qv functions, which receive
 * no selection as an argument and so depend on the host's global state. The suite that answers
 * them comes from a bundle, so the fixture attaches the plug-in manager before a test builds its
 * document and takes the document down first afterwards.
 */
#include "document/selection.h"

#include "document/IMySuite.h"
#include "document/pageItems.h"
#include "host/Application.h"
#include "host/IIntegratorTarget.h"
#include "host/ISelectionManager.h"
#include "host/PlugInManager.h"
#include "host/Types.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::UIDList;
using host::UIDRef;

// Each line is 13 characters with its return, so lines(30) gives 390 characters, enough to run
// over from a 40-high frame into the next one of its thread.
std::u16string lines(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += u"line of text\r";
    }
    return text;
}

// The selection components loaded from their bundle, as the UI plug-in brings them; a fresh
// host per test.
class SelectionSuite : public ::testing::Test {
protected:
    // A failed load ends SetUp before the manager is attached and skips the test body, with the
    // loader's own message in the output.
    void SetUp() override {
        host::testing::resetHost();
        std::string error;
        ASSERT_EQ(manager_.LoadBundle(QV_SELECTION_BUNDLE, error), host::kSuccess) << error;
        app().setPlugInManager(&manager_);
    }
    void TearDown() override {
        b.reset();
        // The windows' selections shut down while the bundle is still loaded.
        host::testing::resetHost();
    }
    static host::Application& app() { return host::GetApplication(); }
    // Dereferences the active selection unchecked, so a test must have built its document with
    // b.emplace(true) before calling this.
    host::ISelectionManager& selection() { return *host::activeSelection(); }

    // Constructed with the fixture, before SetUp, and destroyed after TearDown, so the bundle
    // outlasts the host reset there.
    host::PlugInManager manager_{app().plugInList(), app().serviceRegistry(),
                                 app().actionManager()};
    std::optional<host::testing::DocBuilder> b;
};

TEST_F(SelectionSuite, NoDocumentGivesEmptyAnswers) {
    EXPECT_TRUE(qv::getSelectedFrames().empty());
    EXPECT_EQ(qv::selectedFrame(), UIDRef::gNull);
    EXPECT_EQ(qv::selectedFrames().size(), 0u);
    const qv::TextSelection text = qv::selectedText();
    EXPECT_EQ(text.frame, UIDRef::gNull);
    EXPECT_EQ(text.story, UIDRef::gNull);
    EXPECT_EQ(text.start, 0);
    EXPECT_EQ(text.end, 0);
}

TEST_F(SelectionSuite, TwoFramesInSelectionOrder) {
    b.emplace(true);
    b->pages(1).textFrame({0, 0, 100, 100}, u"a").graphicFrame({0, 200, 100, 300});
    const UIDList items = b->items();
    // The reverse of the item order, so that an answer sorted by document position would fail.
    UIDList order(b->db());
    order.Append(items[1]);
    order.Append(items[0]);
    ASSERT_EQ(selection().Select(order, 0, 0), host::kSuccess);
    EXPECT_EQ(qv::getSelectedFrames(), order);
    EXPECT_EQ(qv::selectedFrame(), UIDRef::gNull);
    const plat::Value uids = qv::selectedFrames();
    ASSERT_EQ(uids.size(), 2u);
    EXPECT_EQ(uids.at(0).asInteger(), std::int64_t{items[1]});
    EXPECT_EQ(uids.at(1).asInteger(), std::int64_t{items[0]});
    EXPECT_EQ(qv::selectedText().story, UIDRef::gNull) << "two items are no text selection";
}

// The rows share one document and run in order, each replacing the selection left by the row
// before it.
TEST_F(SelectionSuite, TextSelectionsAndSingleFrames) {
    b.emplace(true);
    b->pages(1)
        .textFrame({0, 0, 200, 40}, lines(30))
        .textFrame({0, 100, 200, 140})
        .thread()
        .graphicFrame({0, 300, 100, 400});
    const UIDList items = b->items();
    const UIDRef first = items.GetRef(0);
    const UIDRef second = items.GetRef(1);
    const UIDRef graphic = items.GetRef(2);
    int start = 0;
    int end = 0;
    // Fills start and end with the part of the story that the second frame holds. Both are needed:
    // the assertion that end exceeds start proves that text really flowed over, so start + 1 lies
    // in the second frame.
    const UIDRef story = qv::storyForFrame(second, start, end);
    ASSERT_NE(story, UIDRef::gNull);
    ASSERT_GT(end, start);

    struct Row {
        const char* label;
        std::function<void()> select;
        UIDRef frame;
        UIDRef story;
        int32_t start;
        int32_t end;
        UIDRef single;
    };
    const int32_t caret = start + 1;
    // A text selection is reported with the first frame of the thread, even for a caret whose
    // position belongs to the second. A frame selected as an object is reported as itself, with
    // its story and the range 0 to 0. A graphic frame has no text answer but still counts as the
    // single frame.
    const Row rows[] = {
        {"a caret in the second frame of a thread",
         [&] { selection().SelectText(story, caret, caret); }, first, story, caret, caret, first},
        {"a range", [&] { selection().SelectText(story, 2, 7); }, first, story, 2, 7, first},
        {"a text frame",
         [&] {
             // Clears the text selection of the earlier rows before a frame is selected as an
             // object.
             selection().DeselectAll();
             selection().Select(UIDList(second), 0, 0);
         },
         second, story, 0, 0, second},
        {"a graphic frame",
         [&] {
             selection().DeselectAll();
             selection().Select(UIDList(graphic), 0, 0);
         },
         UIDRef::gNull, UIDRef::gNull, 0, 0, graphic},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        row.select();
        const qv::TextSelection text = qv::selectedText();
        EXPECT_EQ(text.frame, row.frame);
        EXPECT_EQ(text.story, row.story);
        EXPECT_EQ(text.start, row.start);
        EXPECT_EQ(text.end, row.end);
        EXPECT_EQ(qv::selectedFrame(), row.single);
        EXPECT_EQ(qv::getSelectedFrames(), UIDList(row.single));
    }
}

TEST_F(SelectionSuite, TwoConcreteSelectionsAnswerWithTheFirst) {
    b.emplace(true);
    b->pages(1)
        .textFrame({0, 0, 100, 100}, u"one")
        .textFrame({0, 200, 100, 300}, u"two")
        .graphicFrame({200, 0, 300, 100});
    const UIDList items = b->items();
    // Adds a second concrete selection beside the first. It is filled before the first one, yet
    // the frames are expected from the first: position decides, not which was filled earlier.
    host::ISelectionManager& added = selection().addConcreteSelectionForTesting();
    ASSERT_EQ(added.Select(UIDList(items.GetRef(2)), 0, 0), host::kSuccess);
    ASSERT_EQ(selection().Select(UIDList(items.GetRef(0)), 0, 0), host::kSuccess);

    {
        host::InterfacePtr<qv::IMySuite> suite(
            static_cast<qv::IMySuite*>(selection().QueryInterface(qv::IMySuite::kDefaultIID)));
        ASSERT_TRUE(suite);
        host::InterfacePtr<host::IIntegratorTarget> target(suite.get(),
                                                           host::IIntegratorTarget::kDefaultIID);
        ASSERT_TRUE(target);
        // One suite for each concrete selection. The block ends here so that both interface
        // pointers are released before the selection changes again.
        EXPECT_EQ(target->concreteSuites<qv::IMySuite>().size(), 2u);
    }
    EXPECT_EQ(qv::getSelectedFrames(), UIDList(items.GetRef(0)));

    // A text focus in the added selection only: the first suite's text target is missing, so
    // the text comes from the second, while the frames still come from the first.
    const UIDRef story = qv::storyForFrame(items.GetRef(1));
    // The first selection still holds items[0], a text frame, which alone would give its own story
    // with the range 0 to 0. A real text focus in a later suite takes precedence over that.
    ASSERT_EQ(added.SelectText(story, 1, 2), host::kSuccess);
    const qv::TextSelection text = qv::selectedText();
    EXPECT_EQ(text.story, story);
    EXPECT_EQ(text.frame, items.GetRef(1));
    EXPECT_EQ(text.start, 1);
    EXPECT_EQ(qv::selectedFrame(), items.GetRef(0));
}

TEST_F(SelectionSuite, ForwardingLeavesTheGlobalErrorCodeAtZero) {
    b.emplace(true);
    b->pages(1).textFrame({0, 0, 100, 100}, u"one");
    // Starts from a failure code, so that the zero at the end must come from the calls in between
    // and not from the initial state.
    host::SetGlobalErrorCode(host::kFailure);
    selection().Select(b->items(), 0, 0);
    EXPECT_EQ(qv::getSelectedFrames(), b->items());
    EXPECT_EQ(host::GetGlobalErrorCode(), host::kSuccess);
}

TEST_F(SelectionSuite, WithoutTheBundleTheSelectionHasNoSuite) {
    b.emplace(true);
    b->pages(1).textFrame({0, 0, 100, 100}, u"one");
    app().setPlugInManager(nullptr);
    selection().Select(b->items(), 0, 0);
    EXPECT_EQ(selection().QueryInterface(qv::IMySuite::kDefaultIID), nullptr);
    EXPECT_TRUE(qv::getSelectedFrames().empty());
    // Attached again so that TearDown resets the host in the same state as after the other tests.
    // The checks above are EXPECTs, which do not return early, so this line is reached even when
    // one fails.
    app().setPlugInManager(&manager_);
}

} // namespace
