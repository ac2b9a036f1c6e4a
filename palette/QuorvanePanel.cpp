/*
 * Splits the palette's key presses between the host's shortcuts and its own text fields. sendEvent
 * hands a floating palette's key-downs to doKeyDown, which looks them up with the host, while
 * performKeyEquivalent serves typing and the edit commands through the first responder. The mouse
 * methods work as a pair: entering suspends the host's cursor tracking and leaving resumes it.
 */
#include "palette/QuorvanePanel.h"

#include "foundation/nibDialogs.h"
#include "host/Application.h"
#include "host/IEvent.h"
#include "host/IShortcutManager.h"
#include "host/PMString.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/NibClassRegistry.h"
#include "platform/ui/View.h"

#include <memory>

namespace qv {

namespace {

constexpr uint32_t kShift = static_cast<uint32_t>(plat::ModifierFlags::kShift);
constexpr uint32_t kCommand = static_cast<uint32_t>(plat::ModifierFlags::kCommand);
constexpr uint32_t kControl = static_cast<uint32_t>(plat::ModifierFlags::kControl);

// The edit command of a Command key, or nothing.
const char* editAction(const std::string& key) {
    // The comparison is exact, so an upper-case "A" names no edit command.
    if (key == "a") {
        return "selectAll:";
    }
    if (key == "c") {
        return "copy:";
    }
    if (key == "v") {
        return "paste:";
    }
    if (key == "x") {
        return "cut:";
    }
    return nullptr;
}

} // namespace

bool QuorvanePanel::registerNibClass() {
    // The factory makes a new panel at each call and keeps none, so the caller owns what it gets.
    return plat::NibClassRegistry::shared().registerWindowClass(
        kClassName, [] { return std::make_shared<QuorvanePanel>(); });
}

void QuorvanePanel::unregisterNibClass() {
    plat::NibClassRegistry::shared().unregisterClass(kClassName);
}

int32_t QuorvanePanel::hostModifierCode(plat::ModifierFlags flags) {
    // Each flag adds its own power of two at most once, so sums stay distinct: Command with Option
    // gives 1 + 8 = 9, Command with Control 1 + 16 = 17.
    int32_t code = host::kModifier::kNone;
    if (plat::hasModifier(flags, plat::ModifierFlags::kCommand)) {
        code += host::kModifier::kCommand;
    }
    if (plat::hasModifier(flags, plat::ModifierFlags::kOption)) {
        code += host::kModifier::kOption;
    }
    if (plat::hasModifier(flags, plat::ModifierFlags::kControl)) {
        code += host::kModifier::kControl;
    }
    return code;
}

void QuorvanePanel::awakeFromNib() {
    // The same level test as in sendEvent: a panel that does not float keeps the standard
    // behaviour.
    if (level() != Level::kFloating) {
        return;
    }
    setBecomesKeyOnlyIfNeeded(true);
    const plat::Rect whole = contentSuperviewBounds().value_or(plat::Rect{});
    addTrackingRect(whole, std::static_pointer_cast<Window>(shared_from_this()), 0, false);
    setButtonHidden(TitleButton::kZoom, true);
    setButtonHidden(TitleButton::kMiniaturize, true);
}

void QuorvanePanel::mouseEntered(const plat::MouseEvent&) {
    // Suspended before the arrow is set, so that the host's tracking does not replace it.
    suspendCursorTracking();
    plat::Cursor::arrowCursor().set();
}

void QuorvanePanel::mouseExited(const plat::MouseEvent&) {
    resumeCursorTracking();
}

bool QuorvanePanel::sendEvent(const plat::KeyEvent& event) {
    if (level() == Level::kFloating && event.type == plat::EventType::kKeyDown) {
        return doKeyDown(event, this);
    }
    return Panel::sendEvent(event);
}

bool QuorvanePanel::doKeyDown(const plat::KeyEvent& event, plat::Window*) {
    // Tested before the modifiers, so holding Command does not turn Escape into a host shortcut.
    if (event.characters == plat::kEscapeKey) {
        return false;
    }
    const int32_t modifiers = hostModifierCode(event.modifiers);
    // Shift adds nothing to the code, so a key with Shift alone stops here too.
    if (modifiers == host::kModifier::kNone) {
        return false;
    }
    host::IShortcutManager* shortcuts = host::GetApplication().shortcutManager();
    const std::optional<std::string> context = host::currentShortcutContext();
    if (shortcuts == nullptr || !context) {
        return false;
    }
    const std::string& key = event.ignoringModifiers();
    if (key.empty()) {
        return false;
    }
    // The host's key of the first character, upper-cased.
    const std::u16string units = host::PMString::fromUtf8(key).text();
    if (units.empty()) {
        return false;
    }
    // One UTF-16 unit decides the key; any further units are ignored.
    const host::VirtualKey virtualKey = host::virtualKeyFor(units.front());
    if (!shortcuts->IsShortcutBound(*context, virtualKey, modifiers)) {
        return false;
    }
    return shortcuts->PerformShortcut(*context, virtualKey, modifiers) == host::kSuccess;
}

bool QuorvanePanel::performKeyEquivalent(const plat::KeyEvent& event) {
    // The base class goes first, so the rules below see only keys it did not claim.
    if (Panel::performKeyEquivalent(event)) {
        return true;
    }
    const uint32_t flags = event.deviceIndependentFlags();
    plat::View* responder = firstResponder();
    // The flags are compared as a whole: Command with Shift equals neither kShift nor kCommand,
    // fails the last test because Command is set, and so answers false.
    if (flags == kShift) {
        if (responder != nullptr) {
            responder->keyDown(event);
        }
        return true;
    }
    if (flags == kCommand) {
        const char* action = editAction(event.ignoringModifiers());
        if (action == nullptr || responder == nullptr || !responder->respondsToAction(action)) {
            return false;
        }
        // The key counts as used whatever this returns, since the responder has already said that
        // it knows the action.
        responder->tryToPerform(action, *this);
        return true;
    }
    // Option without Command or Control also lands here, as it is used to type special characters.
    if ((flags & (kCommand | kControl)) == 0) {
        if (responder != nullptr) {
            responder->keyDown(event);
        }
        return true;
    }
    return false;
}

} // namespace qv
