#pragma once

#include "platform/ui/Panel.h"

#include <cstdint>

namespace qv {

// The palette window, made by the nib "Panel" through its class name. The plug-in registers
// the class at start-up and unregisters it at shut-down: the registry's factory is code of the
// plug-in library, which must not be called once the library is gone.
//
// While it is the key window the host's keyboard shortcuts keep working (a key-down of the
// floating palette goes to the host's shortcut manager), its text fields take the standard edit
// commands, and while the mouse is inside it the host's cursor tracking is suspended.
class QuorvanePanel : public plat::Panel {
public:
    static constexpr const char* kClassName = "QuorvanePanel";

    // False when another class of that name is registered already.
    static bool registerNibClass();
    static void unregisterNibClass();

    // The host's modifier code of the flags: Command 1, Option 8, Control 16, added; Shift has
    // none.
    static int32_t hostModifierCode(plat::ModifierFlags flags);

    // UiObject: a floating palette becomes key only when needed, tracks the mouse over its
    // whole frame and hides its zoom and miniaturise buttons.
    void awakeFromNib() override;
    // Window:
    void mouseEntered(const plat::MouseEvent& event) override;
    void mouseExited(const plat::MouseEvent& event) override;
    // A floating palette's key-down goes only to doKeyDown.
    bool sendEvent(const plat::KeyEvent& event) override;
    // Shift alone or no Command and no Control: typing for the first responder; Command with
    // a, c, v or x: the edit command, when the first responder answers it.
    bool performKeyEquivalent(const plat::KeyEvent& event) override;

    // Passes a key with Command, Option or Control to the host's shortcut manager; true when
    // it performed an action. Escape and keys without those modifiers do nothing.
    bool doKeyDown(const plat::KeyEvent& event, plat::Window* window);
};

} // namespace qv
