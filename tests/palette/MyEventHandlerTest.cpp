/*
 * Sends key presses to the palette's event handler and checks which ones it takes and what they do
 * to the selected items' numbers. Most tests call KeyDown directly through type(); the last one
 * goes through the host's dispatcher, with the handler pushed onto its stack and removed again.
 * Log output is caught by a sink that fills one string, which logged() turns into bare messages
 * and empties. The handler sits in a boss made in SetUp, beside a document with three frames.
 */
#include "palette/MyEventHandler.h"

#include "PaletteFixture.h"
#include "document/dataNode.h"
#include "foundation/log.h"
#include "host/ExecutionContext.h"
#include "host/HostBoss.h"
#include "host/IEventDispatcher.h"
#include "host/IEventUtils.h"
#include "host/ISelectionManager.h"

#include <memory>
#include <regex>

namespace {

// Called by the boss for the pointer released to it in SetUp; the cast restores the type that was
// allocated, so that the right object is deleted.
void destroyHandler(host::IPMUnknown* component) {
    std::unique_ptr<qv::MyEventHandler> owned(static_cast<qv::MyEventHandler*>(component));
}

class MyEventHandlerTest : public PaletteFixture {
protected:
    void SetUp() override {
        PaletteFixture::SetUp();
        qv::setLogging(true, true);
        // The sink captures this fixture, so TearDown has to take it out again before the fixture
        // is gone.
        qv::setLogEchoSinkForTesting([this](std::string_view s) { echoed += s; });
        boss = host::HostBoss::create(0x7F02);
        auto* hostBoss = static_cast<host::HostBoss*>(boss.get());
        hostBoss->addImplementation(host::kIID::kEventHandler,
                                    std::make_unique<qv::MyEventHandler>(boss.get()).release(),
                                    &destroyHandler);
        handler = host::InterfacePtr<host::IEventHandler>(boss.get());
        builder.emplace(true);
        builder->pages(1)
            .textFrame({0, 0, 100, 100}, u"Dear")
            .graphicFrame({0, 200, 100, 300})
            .graphicFrame({200, 200, 300, 300});
    }
    void TearDown() override {
        qv::setLogging(false, false);
        qv::setLogEchoSinkForTesting(nullptr);
        handler.reset();
        boss.reset();
        PaletteFixture::TearDown();
    }
    host::UIDRef item(size_t i) const { return builder->items().GetRef(i); }
    // Replaces the selection. An empty list leaves nothing selected, which is how the tests ask
    // for the case without a target.
    void select(std::vector<size_t> which) {
        host::ISelectionManager* selection = host::activeSelection();
        ASSERT_NE(selection, nullptr);
        selection->DeselectAll();
        host::UIDList list(builder->db());
        for (size_t i : which) {
            list.Append(builder->items()[i]);
        }
        if (!which.empty()) {
            ASSERT_EQ(selection->Select(list, 0, 0), host::kSuccess);
        }
    }
    bool type(char16_t c) {
        host::IEvent event(c, host::kModifier::kNone);
        return handler->KeyDown(&event);
    }
    // The messages of the log lines echoed since the last call.
    std::vector<std::string> logged() {
        // The time differs from run to run, so only the text behind the prefix is kept. The
        // pattern is compiled once for all calls, and anything that does not match it is dropped.
        static const std::regex line(R"(\d\d:\d\d:\d\d\.\d\d\d: Quorvane::(.*)\n)");
        std::vector<std::string> out;
        for (auto it = std::sregex_iterator(echoed.begin(), echoed.end(), line);
             it != std::sregex_iterator(); ++it) {
            out.push_back((*it)[1]);
        }
        echoed.clear();
        return out;
    }

    host::InterfacePtr<host::IPMUnknown> boss;
    host::InterfacePtr<host::IEventHandler> handler;
    std::string echoed;
};

TEST_F(MyEventHandlerTest, ADigitNumbersEverySelectedItem) {
    qv::setOmrNumberForFrame(item(2), 5);
    const std::string line = "\tsetFrameNumber: 3";
    // The cases build on each other: numbers are not reset in between. The last two expect {0, 2,
    // 0} because the third case left item 1 at 2 and their own keys must change nothing. Item 2's
    // OMR number goes from 5 to 3 and then to 0 along with its frame number.
    const struct {
        const char* label;
        std::vector<size_t> selected;
        std::u16string keys;
        std::vector<std::int64_t> frameNums; // of items 0, 1, 2 afterwards
        bool handled;                        // for the last key
        std::vector<std::string> log;
        std::int64_t omr; // of item 2 afterwards
    } cases[] = {
        {"three items and 3: all three", {0, 1, 2}, u"3", {3, 3, 3}, true, {line, line, line}, 3},
        {"0 makes them static, the OMR item's omr follows",
         {0, 1, 2},
         u"0",
         {0, 0, 0},
         true,
         {"\tsetFrameNumber: 0", "\tsetFrameNumber: 0", "\tsetFrameNumber: 0"},
         0},
        {"1 then 2 gives 2, one digit per key",
         {1},
         u"12",
         {0, 2, 0},
         true,
         {"\tsetFrameNumber: 1", "\tsetFrameNumber: 2"},
         0},
        {"no selection: passed on", {}, u"4", {0, 2, 0}, false, {}, 0},
        {"a letter: passed on", {0}, u"a", {0, 2, 0}, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        select(c.selected);
        bool handled = false;
        for (char16_t k : c.keys) {
            // Overwritten with each key, so only the last answer is checked. For "12" both keys
            // are handled singly, and the 2 replaces the 1 instead of making 12.
            handled = type(k);
        }
        EXPECT_EQ(handled, c.handled);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(qv::frameNumberForFrame(item(i)), c.frameNums[i]) << "item " << i;
        }
        EXPECT_EQ(logged(), c.log);
        EXPECT_EQ(qv::omrNumberForFrame(item(2)), c.omr);
    }
}

TEST_F(MyEventHandlerTest, KeysTheHostKeepsOrThatGoElsewhereAreNotOurs) {
    select({0, 1});
    // Items are selected throughout, so a refused digit can only be due to the condition of the
    // case. Without the event utility there is nobody to object and the key is taken.
    const struct {
        const char* label;
        bool utilityYes;
        bool focusInPanel;
        bool noUtility;
        bool handled;
    } cases[] = {
        {"the event utility says yes", true, false, false, false},
        {"the focus is in the palette", false, true, false, false},
        {"no event utility: the digit is ours", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        host::testing::faults().noEventUtils = c.noUtility;
        if (host::IEventUtils* utils = host::GetEventUtils()) {
            utils->SetAnswer(c.utilityYes);
        }
        host::GetExecutionContext().SetFocusInPanel(c.focusInPanel);
        EXPECT_EQ(type(u'7'), c.handled);
        EXPECT_EQ(qv::frameNumberForFrame(item(0)), c.handled ? 7 : 0);
        // Back to 0, so that the next case can tell a digit that was refused from a 7 left over
        // here. The log is drained for the same reason.
        qv::setFrameNumberForFrame(item(0), 0);
        logged();
    }
}

// The dispatcher offers the key to the handler on its stack and, when it is not taken, to the
// shortcut manager; without the palette the handler is not there and digits number nothing.
TEST_F(MyEventHandlerTest, OnTheDispatcherUntakenKeysReachTheShortcuts) {
    host::IEventDispatcher& dispatcher = *host::GetApplication().eventDispatcher();
    select({0});
    host::IEvent digit(u'5', host::kModifier::kNone);
    EXPECT_FALSE(dispatcher.DispatchKeyDown(digit)) << "without the palette: nothing";
    EXPECT_EQ(qv::frameNumberForFrame(item(0)), 0);

    // The dispatcher is given a bare pointer, hence the Remove at the end, before TearDown lets go
    // of the handler.
    dispatcher.Push(handler.get(), 1);
    EXPECT_TRUE(dispatcher.DispatchKeyDown(digit));
    EXPECT_EQ(qv::frameNumberForFrame(item(0)), 5);
    EXPECT_GE(host::GetApplication().invalidationCount(builder->db()), 1) << "redrawn";

    // The handler is still on the stack here; with nothing selected it declines the key, and the
    // dispatcher reports it as untaken.
    select({});
    host::IEvent another(u'6', host::kModifier::kNone);
    EXPECT_FALSE(dispatcher.DispatchKeyDown(another));
    dispatcher.Remove(handler.get());
}

} // namespace
