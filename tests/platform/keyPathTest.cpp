// The key path of the toolkit (monitors, key equivalents, the main menu, then the key-down to
// the first responder), text-field editing actions, tracking rectangles and nib awakening.
#include "platform/core/Pasteboard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/NibClassRegistry.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ModifierFlags;

// Records which step of the key path saw a key, and the mouse of its tracking rectangles.
class StepWindow : public plat::Window {
public:
    // Keeps a reference to the caller's log, which therefore has to outlive the window.
    explicit StepWindow(std::vector<std::string>& log) : log_(log) {}
    // Logs every key offered but claims only "e". For any other key the false result lets the
    // search go on to the main menu.
    bool performKeyEquivalent(const plat::KeyEvent& key) override {
        log_.push_back("equivalent " + key.characters);
        return key.characters == "e";
    }
    // Logs first and then lets the base class deliver the key, so the first responder still gets
    // it.
    bool sendEvent(const plat::KeyEvent& event) override {
        log_.push_back("event " + event.characters);
        return Window::sendEvent(event);
    }
    // userData is the number given to addTrackingRect, which lets a log entry name the rectangle
    // it belongs to.
    void mouseEntered(const plat::MouseEvent& event) override {
        log_.push_back("entered " + std::to_string(event.userData));
    }
    void mouseExited(const plat::MouseEvent& event) override {
        log_.push_back("exited " + std::to_string(event.userData));
    }
    // Logs the title, so the entry also shows that the nib's attributes were set before the object
    // was woken.
    void awakeFromNib() override { log_.push_back("awake " + title()); }

private:
    std::vector<std::string>& log_;
};

// The main menu's target.
class MenuTarget : public plat::ActionTarget {
public:
    bool performAction(std::string_view action, plat::UiObject&) override {
        performed.emplace_back(action);
        return true;
    }
    std::vector<std::string> performed;
};

// Gives each test a key window with a text field as first responder. The log is declared before
// the window that refers to it, so it is destroyed after it.
class KeyPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application is one shared object; resetting it here and in TearDown keeps menus,
        // monitors and windows of one test out of the next.
        plat::Application::shared().resetForTesting();
        window = std::make_shared<StepWindow>(log);
        window->setTitle("Steps");
        field = std::make_shared<plat::TextField>();
        window->contentView()->addSubview(field);
        window->makeKeyAndOrderFront();
        // Without this the field would not be where an unclaimed key ends up, and typing would
        // leave its text unchanged.
        window->makeFirstResponder(field.get());
    }
    void TearDown() override { plat::Application::shared().resetForTesting(); }

    std::vector<std::string> log;
    std::shared_ptr<StepWindow> window;
    std::shared_ptr<plat::TextField> field;
};

TEST_F(KeyPathTest, EquivalentsThenTheMenuThenTheFirstResponder) {
    plat::Application& app = plat::Application::shared();
    auto menu = std::make_shared<plat::Menu>("Main");
    auto item = std::make_shared<plat::MenuItem>("Menu", std::string(), "m");
    // Clears the modifier mask so that a bare "m" matches the item.
    item->setKeyEquivalentModifierMask(ModifierFlags::kNone);
    MenuTarget target;
    item->setTarget(&target);
    item->setAction("menuItem:");
    menu->addItem(item);
    app.setMainMenu(menu);
    const struct {
        const char* label;
        std::string key;
        bool taken;
        std::vector<std::string> steps;
        std::string text;
    } cases[] = {
        {"a window's key equivalent", "e", true, {"equivalent e"}, ""},
        {"the main menu's", "m", true, {"equivalent m"}, ""},
        {"typing reaches the field last", "t", true, {"equivalent t", "event t"}, "t"},
    };
    // The log is cleared for each row but the field is not, so the typing row comes last and
    // leaves the "t" that the key-up check relies on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        EXPECT_EQ(app.sendKeyEvent({c.key}), c.taken);
        EXPECT_EQ(log, c.steps);
        EXPECT_EQ(field->stringValue(), c.text);
    }
    // Exactly one entry after three keys: neither the key taken by the window nor the typed one
    // set off the menu item.
    EXPECT_EQ(target.performed, std::vector<std::string>{"menuItem:"});
    // The monitor takes only "x". The empty log below shows it runs even before the window is
    // asked for a key equivalent.
    long monitor =
        app.addLocalKeyMonitor([](const plat::KeyEvent& k) { return k.characters == "x"; });
    log.clear();
    EXPECT_TRUE(app.sendKeyEvent({"x"}));
    EXPECT_TRUE(log.empty()) << "a monitor that takes the key ends its way";
    app.removeMonitor(monitor);
    log.clear();
    // The monitor is already gone, so the false result comes from the normal path: nobody takes a
    // key-up.
    EXPECT_FALSE(app.sendKeyEvent({"u", ModifierFlags::kNone, "", plat::EventType::kKeyUp}));
    EXPECT_EQ(field->stringValue(), "t") << "a key-up types nothing";
}

TEST_F(KeyPathTest, TextFieldsSelectCopyCutAndPaste) {
    auto pasteboard = plat::Pasteboard::general();
    field->setStringValue("Grüße");
    // Positions count bytes, not letters: "Grüße" has five letters but seven bytes in UTF-8, so
    // the caret stands at 7.
    EXPECT_EQ(field->selectedRange().location, field->stringValue().size()) << "caret at the end";
    // Bytes 1 and 2 are "r" and the first half of "ü"; the selection shrinks to "r" so that no
    // character is split.
    field->setSelectedRange({1, 2}); // ends inside the two bytes of "ü": whole characters only
    EXPECT_EQ(field->selectedText(), "r");
    EXPECT_TRUE(field->tryToPerform("selectAll:", *window));
    EXPECT_EQ(field->selectedText(), "Grüße");
    // Cut has to fill the shared pasteboard before the text goes, since the two pastes below take
    // it from there.
    EXPECT_TRUE(field->tryToPerform("cut:", *window));
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_EQ(pasteboard->string().value_or(""), "Grüße");
    EXPECT_TRUE(field->tryToPerform("paste:", *window));
    // The first paste leaves the caret behind the inserted text with nothing selected, so the
    // second one appends instead of replacing.
    EXPECT_TRUE(field->tryToPerform("paste:", *window));
    EXPECT_EQ(field->stringValue(), "GrüßeGrüße");
    // Three bytes cover "G", "r" and half of "ü". Only "Gr" counts as selected, so typing "W"
    // leaves "üße" intact.
    field->setSelectedRange({0, 3});
    EXPECT_TRUE(field->keyDown({"W"}));
    EXPECT_EQ(field->stringValue(), "WüßeGrüße") << "typing replaces the selection";
    EXPECT_FALSE(field->tryToPerform("undo:", *window));

    // A field that can't be edited still answers copy, which changes nothing, but drops the
    // actions that would alter its text.
    field->setEditable(false);
    EXPECT_TRUE(field->respondsToAction("copy:"));
    EXPECT_FALSE(field->respondsToAction("paste:"));
    EXPECT_FALSE(field->respondsToAction("cut:"));
    EXPECT_FALSE(field->tryToPerform("paste:", *window));
    EXPECT_EQ(field->stringValue(), "WüßeGrüße");
    EXPECT_FALSE(window->contentView()->respondsToAction("copy:")) << "a plain view answers none";
}

TEST_F(KeyPathTest, TrackingRectanglesHearTheMouse) {
    window->setFrame({{0, 0}, {200, 100}});
    // Covers the whole window, so the mouse is inside it wherever in the window it is placed. The
    // id is kept for the removal further down.
    const long whole = window->addTrackingRect({{0, 0}, {200, 100}}, window, 1, false);
    window->addTrackingRect({{0, 0}, {10, 10}}, window, 2, false); // off the mouse's point
    window->addTrackingRect({}, window, 3, false);                 // empty: never
    auto driver = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope(driver);
    // Two moves onto the same window, then one off every window. The second move finds the mouse
    // already inside, so the log holds a single entry and a single exit.
    driver->moveMouse("Steps").moveMouse("Steps").moveMouse(std::nullopt);
    // Runs the scripted steps until none are left or one reports false, which keeps a failing step
    // from looping forever.
    while (driver->pendingSteps() > 0 && driver->performNextStep(*window)) {
    }
    EXPECT_EQ(log, (std::vector<std::string>{"entered 1", "exited 1"}));
    driver->moveMouse("Nobody");
    // The step counts as performed even though its window does not exist; the failure is recorded
    // in the transcript instead.
    EXPECT_TRUE(driver->performNextStep(*window));
    EXPECT_FALSE(driver->transcript().errors().empty()) << "no such window";

    log.clear();
    window->removeTrackingRect(whole);
    // With the covering rectangle removed, neither of the two that remain contains the mouse, so
    // nothing is logged.
    plat::Application::shared().moveMouseToWindow(window.get());
    EXPECT_TRUE(log.empty());
    plat::Application::shared().moveMouseToWindow(nullptr);
}

TEST_F(KeyPathTest, ANibWakesEveryObjectItMadeOnceAllAreConnected) {
    auto& registry = plat::NibClassRegistry::shared();
    // The factory captures this fixture and its log, while the registry is shared and lives on
    // after the test. The registration must therefore not remain once the fixture is gone.
    ASSERT_TRUE(registry.registerWindowClass("StepWindow",
                                             [this] { return std::make_shared<StepWindow>(log); }));
    std::string error;
    auto nib = plat::Nib::fromText(R"(<nib version="1">
  <window class="StepWindow" title="One"/><window class="StepWindow" title="Two"/>
</nib>)",
                                   error);
    ASSERT_TRUE(nib) << error;
    plat::NibOwner owner;
    log.clear();
    const plat::NibLoadResult result = nib->instantiate(owner);
    // Unregisters before the assertion, because a failing ASSERT returns at once and would leave
    // the shared registry with a factory that refers to a destroyed fixture.
    registry.unregisterClass("StepWindow");
    ASSERT_TRUE(result.ok) << result.error;
    // One call for each window, in the order of the nib text and with each title already in place.
    EXPECT_EQ(log, (std::vector<std::string>{"awake One", "awake Two"}));
}

} // namespace
