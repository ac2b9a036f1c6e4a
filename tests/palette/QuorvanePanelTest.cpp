/*
 * Sends key events and mouse moves to a palette panel and checks where each one ends up: in the
 * focused text field, in an action the host performs, or nowhere. The fixture brings up a floating
 * panel with one text field as first responder and registers one host action bound to Command-Q,
 * so a test reads the outcome from the field's text and the list of performed ids. Keys enter at
 * different depths, from the application down to single panel methods, because the answer depends
 * on the entry point. The pasteboard, the action manager and the cursor counters lie outside the
 * panel, so the order of steps within a test matters.
 */
#include "palette/QuorvanePanel.h"

#include "PaletteFixture.h"
#include "host/IActionComponent.h"
#include "host/IShortcutManager.h"
#include "platform/core/Pasteboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Nib.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/TextField.h"

#include <memory>

namespace {

using plat::ModifierFlags;

constexpr host::ActionID kQuitAction = 0x5101;

// Counts what the host's action manager performs.
class CountingAction : public host::IActionComponent {
public:
    host::IPMUnknown* QueryInterface(host::PMIID) const override { return nullptr; }
    // Reference counting does nothing here because the object is a plain member of the fixture.
    // Its lifetime is the test's, and an InterfacePtr that lets go of it must not delete it.
    void AddRef() const override {}
    void Release() const override {}
    void UpdateActionStates(host::IActiveContext*, host::IActionStateList*, host::SysPoint,
                            host::IPMUnknown*) override {}
    void DoAction(host::IActiveContext*, host::ActionID id, host::SysPoint,
                  host::IPMUnknown*) override {
        // Ids are kept in the order performed, repeats included, so a test can tell a second
        // performance from the first.
        performed.push_back(id);
    }
    std::vector<host::ActionID> performed;
};

class QuorvanePanelTest : public PaletteFixture {
protected:
    void SetUp() override {
        PaletteFixture::SetUp();
        panel = std::make_shared<qv::QuorvanePanel>();
        panel->setTitle("Quorvane");
        // The floating level switches on the behaviour most of these tests check. Without it the
        // panel neither passes Command-Q to the host nor suspends cursor tracking, as the last
        // test shows.
        panel->setLevel(plat::Window::Level::kFloating);
        field = std::make_shared<plat::TextField>();
        panel->contentView()->addSubview(field);
        panel->makeKeyAndOrderFront();
        // The field has to be inside the panel before it can take the focus. A failure stops the
        // test here, since the key checks would mean nothing without a focused field.
        ASSERT_TRUE(panel->makeFirstResponder(field.get()));

        host::ActionManager::Action quit;
        quit.id = kQuitAction;
        quit.component = host::InterfacePtr<host::IActionComponent>(&action);
        ASSERT_EQ(host::GetApplication().actionManager().AddAction(std::move(quit)),
                  host::kSuccess);
        // The shortcut is registered with a capital Q while the tests send a lower-case "q", so
        // they also rely on the two matching.
        host::GetApplication().shortcutManager()->AddShortcut(
            "Default", u'Q', host::kModifier::kCommand, kQuitAction);
        plat::Pasteboard::general()->clearContents();
    }
    void TearDown() override {
        panel->orderOut();
        panel.reset();
        PaletteFixture::TearDown();
    }
    // Goes through the application rather than straight to the panel, so the whole dispatch is
    // covered. The last argument gives the characters without modifiers: Shift-A is sent as "A"
    // with "a".
    bool key(std::string characters, ModifierFlags modifiers, std::string ignoring = {}) {
        return plat::Application::shared().sendKeyEvent(
            {std::move(characters), modifiers, std::move(ignoring)});
    }

    std::shared_ptr<qv::QuorvanePanel> panel;
    std::shared_ptr<plat::TextField> field;
    CountingAction action;
};

TEST_F(QuorvanePanelTest, CommandKeysEditTheFocusedField) {
    // The rows run one after another on the same field and pasteboard, so each must set up both
    // afresh. An empty clipboard means that the pasteboard starts with no string at all.
    const struct {
        const char* label;
        std::string before;
        std::string clipboard;
        std::vector<std::string> keys; // each with Command
        std::string after;
        std::string clipboardAfter;
    } cases[] = {
        {"Command-V pastes at the caret", "ab", "xy", {"v"}, "abxy", "xy"},
        {"Command-A then V replaces everything", "ab", "xy", {"a", "v"}, "xy", "xy"},
        {"Command-A then C copies everything", "hello", "", {"a", "c"}, "hello", "hello"},
        {"Command-A then X cuts everything", "gone", "", {"a", "x"}, "", "gone"},
        {"Command-C without a selection leaves the pasteboard", "ab", "keep", {"c"}, "ab", "keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Setting the text must also drop the old selection and leave the caret at the end. The
        // first row needs that to get "abxy", and the last row needs it because the row before
        // ends with a select-all and a cut.
        field->setStringValue(c.before);
        plat::Pasteboard::general()->clearContents();
        if (!c.clipboard.empty()) {
            plat::Pasteboard::general()->setString(c.clipboard);
        }
        for (const std::string& k : c.keys) {
            // The panel claims an edit key even when it has no effect, as with Command-C and
            // nothing selected.
            EXPECT_TRUE(panel->performKeyEquivalent({k, ModifierFlags::kCommand}));
        }
        EXPECT_EQ(field->stringValue(), c.after);
        EXPECT_EQ(plat::Pasteboard::general()->string().value_or(""), c.clipboardAfter);
    }
    EXPECT_TRUE(action.performed.empty());
}

TEST_F(QuorvanePanelTest, OtherKeysGoToTheFieldOrTheHostsShortcuts) {
    field->setStringValue("");
    // This entry point only offers the key: the panel declines it and nothing is performed. The
    // same key sent through the application below does reach the host.
    EXPECT_FALSE(panel->performKeyEquivalent({"q", ModifierFlags::kCommand}))
        << "Command-Q is no edit key";
    EXPECT_TRUE(action.performed.empty());

    EXPECT_TRUE(key("q", ModifierFlags::kCommand)) << "as a key-down the host performs it";
    EXPECT_EQ(action.performed, std::vector<host::ActionID>{kQuitAction});

    // Emptied so that the count of 1 at the end stands for the one successful sendEvent below and
    // not for the key-down above.
    action.performed.clear();
    EXPECT_TRUE(key("A", ModifierFlags::kShift, "a"));
    EXPECT_TRUE(key("b", ModifierFlags::kNone));
    EXPECT_EQ(field->stringValue(), "Ab") << "Shift and plain keys type";

    EXPECT_FALSE(panel->performKeyEquivalent({"q", ModifierFlags::kControl}));
    EXPECT_FALSE(
        panel->doKeyDown({std::string(plat::kEscapeKey), ModifierFlags::kCommand}, panel.get()))
        << "Escape does nothing";
    EXPECT_FALSE(panel->sendEvent({"w", ModifierFlags::kCommand})) << "not bound: nothing";
    EXPECT_FALSE(panel->sendEvent({"q", ModifierFlags::kShift})) << "Shift alone is no shortcut";
    EXPECT_TRUE(panel->sendEvent({"q", ModifierFlags::kCommand}));
    // Set only after Command-Q has worked through the same call, so the refusal that follows can
    // come only from the lost context.
    host::testing::faults().noShortcutContext = true;
    EXPECT_FALSE(panel->sendEvent({"q", ModifierFlags::kCommand})) << "no shortcut context";
    EXPECT_EQ(action.performed.size(), 1u);
    // The refused keys left no text behind either: Shift with "q" was turned down and not typed.
    EXPECT_EQ(field->stringValue(), "Ab");
}

TEST_F(QuorvanePanelTest, TheHostsModifierCodes) {
    EXPECT_EQ(qv::QuorvanePanel::hostModifierCode(ModifierFlags::kShift), 0);
    EXPECT_EQ(qv::QuorvanePanel::hostModifierCode(ModifierFlags::kCommand), 1);
    EXPECT_EQ(qv::QuorvanePanel::hostModifierCode(ModifierFlags::kOption), 8);
    EXPECT_EQ(qv::QuorvanePanel::hostModifierCode(ModifierFlags::kControl), 16);
    // The codes are separate bits that add up: 1 for Command, 8 for Option and 16 for Control make
    // 25, and Shift adds 0.
    EXPECT_EQ(qv::QuorvanePanel::hostModifierCode(ModifierFlags::kCommand | ModifierFlags::kOption |
                                                  ModifierFlags::kControl | ModifierFlags::kShift),
              25);
}

TEST_F(QuorvanePanelTest, TheMouseInsideSuspendsTheHostsCursorTracking) {
    // Called by hand because the panel is built in code and not loaded from a nib. The level must
    // already be floating, or the zoom button would stay visible.
    panel->awakeFromNib();
    EXPECT_TRUE(panel->becomesKeyOnlyIfNeeded());
    EXPECT_TRUE(panel->isButtonHidden(plat::Window::TitleButton::kZoom));
    EXPECT_TRUE(panel->isButtonHidden(plat::Window::TitleButton::kMiniaturize));
    EXPECT_FALSE(panel->isButtonHidden(plat::Window::TitleButton::kClose));

    plat::Application& app = plat::Application::shared();
    // The second round shows that leaving arms the panel again. Suspends and resumes go from 1 and
    // 0 to 1 and 1, then to 2 and 1, and end at 2 and 2.
    for (int round = 0; round < 2; ++round) {
        app.moveMouseToWindow(panel.get());
        EXPECT_EQ(host::testing::cursorTrackingSuspends(), round + 1);
        EXPECT_EQ(host::testing::cursorTrackingResumes(), round);
        EXPECT_EQ(app.currentCursorName(), "arrow");
        app.moveMouseToWindow(panel.get()); // staying inside is no new entry
        app.moveMouseToWindow(nullptr);
        EXPECT_EQ(host::testing::cursorTrackingSuspends(), host::testing::cursorTrackingResumes());
    }
}

TEST_F(QuorvanePanelTest, OnlyAFloatingPaletteTakesItsKeysAndTracksTheMouse) {
    // No level is set on this panel, which is its only difference from the fixture's one that
    // matters here.
    auto plain = std::make_shared<qv::QuorvanePanel>();
    auto typed = std::make_shared<plat::TextField>();
    plain->contentView()->addSubview(typed);
    plain->awakeFromNib();
    EXPECT_FALSE(plain->isButtonHidden(plat::Window::TitleButton::kZoom));
    plain->makeKeyAndOrderFront();
    plain->makeFirstResponder(typed.get());
    plat::Application::shared().moveMouseToWindow(plain.get());
    EXPECT_EQ(host::testing::cursorTrackingSuspends(), 0);
    EXPECT_TRUE(plain->sendEvent({"z", ModifierFlags::kNone})) << "the platform's own handling";
    EXPECT_EQ(typed->stringValue(), "z");
    EXPECT_FALSE(plain->sendEvent({"q", ModifierFlags::kCommand}));
    EXPECT_TRUE(action.performed.empty());
    plat::Application::shared().moveMouseToWindow(nullptr);
    plain->orderOut();
}

} // namespace
