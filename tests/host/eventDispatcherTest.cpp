/*
 * Checks how the application's event dispatcher passes a key press down its pushed handlers and,
 * when none takes it, on to the shortcut manager. Handlers append their name to a vector owned by
 * the test, so the order in which they were asked can be compared as a list, while a stub action
 * collects the ids performed for shortcuts. Handlers live on reference-counted bosses, which lets
 * the second test read the dispatcher's hold on them from the count. The dispatcher belongs to the
 * application and not to a test, so what a test pushes it also takes off again.
 */
#include "HostFixture.h"

#include "host/ActionManager.h"
#include "host/Application.h"
#include "host/CEventHandler.h"
#include "host/HostBoss.h"
#include "host/IActionComponent.h"
#include "host/IEventDispatcher.h"
#include "host/IShortcutManager.h"
#include "host/testing/faults.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A handler that records the keys it saw and takes those it is told to.
class RecordingHandler : public host::CEventHandler {
public:
    // The vector is kept by reference, so it must outlive the handler and whatever still holds the
    // handler's boss.
    RecordingHandler(host::IPMUnknown* boss, std::string name, std::vector<std::string>& seen,
                     char16_t takes)
        : CEventHandler(boss), name_(std::move(name)), seen_(seen), takes_(takes) {}
    bool KeyDown(host::IEvent* event) override {
        seen_.push_back(name_);
        return event->GetChar() == takes_;
    }

private:
    std::string name_;
    std::vector<std::string>& seen_;
    char16_t takes_;
};

// The boss knows its parts as plain IPMUnknown pointers. The cast back to the concrete type makes
// the matching destructor run when the unique_ptr goes out of scope.
void destroyHandler(host::IPMUnknown* component) {
    std::unique_ptr<RecordingHandler> owned(static_cast<RecordingHandler*>(component));
}

host::InterfacePtr<host::IEventHandler>
makeHandler(const std::string& name, std::vector<std::string>& seen, char16_t takes) {
    host::InterfacePtr<host::IPMUnknown> boss = host::HostBoss::create(0x7F01);
    auto* hostBoss = static_cast<host::HostBoss*>(boss.get());
    // release() gives up ownership here, and destroyHandler is passed along as the way to end the
    // object later. Both have to name the same concrete type.
    hostBoss->addImplementation(
        host::kIID::kEventHandler,
        std::make_unique<RecordingHandler>(boss.get(), name, seen, takes).release(),
        &destroyHandler);
    return host::InterfacePtr<host::IEventHandler>(boss.get());
}

// Counts what it performs.
class CountingAction : public host::IActionComponent {
public:
    // Reference counting is switched off because the object is a plain member of the fixture. A
    // count that reached zero must not delete it.
    host::IPMUnknown* QueryInterface(host::PMIID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
    void UpdateActionStates(host::IActiveContext*, host::IActionStateList*, host::SysPoint,
                            host::IPMUnknown*) override {}
    void DoAction(host::IActiveContext*, host::ActionID id, host::SysPoint,
                  host::IPMUnknown*) override {
        performed.push_back(id);
    }
    std::vector<host::ActionID> performed;
};

class EventDispatcherTest : public HostTest {
protected:
    // Outlives the actions the host holds until its reset in TearDown.
    CountingAction action;
};

TEST_F(EventDispatcherTest, KeysGoTopDownUntilTakenThenToTheShortcutManager) {
    std::vector<std::string> seen;
    auto bottom = makeHandler("bottom", seen, u'b');
    auto top = makeHandler("top", seen, u't');
    host::IEventDispatcher& dispatcher = *host::GetApplication().eventDispatcher();
    dispatcher.Push(bottom.get(), 1);
    dispatcher.Push(top.get(), 1);

    host::ActionManager::Action entry;
    entry.id = 0x5001;
    entry.component = host::InterfacePtr<host::IActionComponent>(&action);
    ASSERT_EQ(host::GetApplication().actionManager().AddAction(std::move(entry)), host::kSuccess);
    // The shortcut is bound to a capital Q while the events below carry a small q, so a match
    // depends on letters being folded to capitals first.
    host::GetApplication().shortcutManager()->AddShortcut("Default", u'Q',
                                                          host::kModifier::kCommand, 0x5001);
    const struct {
        const char* label;
        char16_t c;
        int32_t modifiers;
        bool taken;
        std::vector<std::string> seen;
        size_t performed;
    } cases[] = {
        {"the top handler takes its key", u't', 0, true, {"top"}, 0},
        {"the bottom one sees what the top one leaves", u'b', 0, true, {"top", "bottom"}, 0},
        {"a bound shortcut nobody takes is performed",
         u'q',
         host::kModifier::kCommand,
         true,
         {"top", "bottom"},
         1},
        {"the modifiers are part of the shortcut",
         u'q',
         host::kModifier::kOption,
         false,
         {"top", "bottom"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both records are shared by the cases. Without clearing them, the names and ids of one
        // case would be counted in the next.
        seen.clear();
        action.performed.clear();
        host::IEvent event(c.c, c.modifiers);
        EXPECT_EQ(dispatcher.DispatchKeyDown(event), c.taken);
        // For the bound shortcut the list still holds both names: handlers are asked before the
        // shortcut is tried.
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(action.performed.size(), c.performed);
    }

    dispatcher.Remove(top.get());
    dispatcher.Remove(top.get()); // twice is harmless
    seen.clear();
    // With the top handler gone, its key reaches the bottom one, which takes just u'b'. No
    // shortcut is bound to a plain t either, so the key stays untaken.
    host::IEvent key(u't', 0);
    EXPECT_FALSE(dispatcher.DispatchKeyDown(key));
    EXPECT_EQ(seen, std::vector<std::string>{"bottom"});

    host::testing::faults().noShortcutContext = true;
    action.performed.clear();
    // This is the same key and modifier that performed the action in the table above, so the
    // missing context is the one difference.
    host::IEvent quit(u'q', host::kModifier::kCommand);
    EXPECT_FALSE(dispatcher.DispatchKeyDown(quit)) << "no context: no shortcut";
    EXPECT_TRUE(action.performed.empty());
    // The bottom handler is still pushed and refers to the local vector, so it has to leave the
    // dispatcher before that vector goes out of scope.
    dispatcher.Clear();
}

TEST_F(EventDispatcherTest, TheDispatcherHoldsWhatItWasGiven) {
    std::vector<std::string> seen;
    auto handler = makeHandler("h", seen, u'x');
    auto* boss = static_cast<host::HostBoss*>(handler->QueryInterface(host::kIID::kUnknown));
    // The reference gained by the query is given back at once. The boss stays alive through
    // handler, and the count read next holds no extra reference from this lookup.
    boss->Release();
    const long before = boss->refCountForTesting();
    host::IEventDispatcher& dispatcher = *host::GetApplication().eventDispatcher();
    dispatcher.Push(handler.get(), 1);
    // The counts are compared relative to the start, so the test does not depend on how many
    // references the helper's pointer accounts for.
    EXPECT_EQ(boss->refCountForTesting(), before + 1);
    dispatcher.Remove(handler.get());
    EXPECT_EQ(boss->refCountForTesting(), before);
}

TEST_F(EventDispatcherTest, VirtualKeysFoldLettersOnly) {
    EXPECT_EQ(host::virtualKeyFor(u'a'), u'A');
    EXPECT_EQ(host::virtualKeyFor(u'Z'), u'Z');
    EXPECT_EQ(host::virtualKeyFor(u'3'), u'3');
    // U+00E4 is a small letter too, yet it keeps its value and does not become 0xc4: folding
    // covers a to z and leaves accented letters as they are.
    EXPECT_EQ(host::virtualKeyFor(u'\u00e4'), 0xe4);
}

} // namespace
