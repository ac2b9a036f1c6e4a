#pragma once

#include "platform/core/geometry.h"
#include "platform/ui/ActionTarget.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/WindowDelegate.h"
#include "platform/ui/keyEvents.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Button;
class View;

// A window with a title, a frame, a content view that it owns, a delegate, a level, a default
// button and a first responder. While on screen the application holds it.
class Window : public UiObject, public ActionTarget {
public:
    enum class Level { kNormal = 0, kFloating = 3, kModalPanel = 8 };

    Window();
    ~Window() override;

    std::string kindName() const override { return "window"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    void setFrameOrigin(Point origin) { frame_.origin = origin; }
    // Centred horizontally on the main screen's visible area, a little above the middle.
    void center();
    Level level() const { return level_; }
    void setLevel(Level level) { level_ = level; }

    View* contentView() const { return content_.get(); }
    const std::shared_ptr<View>& sharedContentView() const { return content_; }
    void setContentView(std::shared_ptr<View> view);
    WindowDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    // The button that Return presses; its key equivalent becomes Return.
    Button* defaultButton() const;
    void setDefaultButton(Button* button);
    View* firstResponder() const;
    // False when the view is not in this window (the first responder stays).
    bool makeFirstResponder(View* view);

    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;
    void orderFront();
    void makeKeyAndOrderFront();
    void orderOut();
    // Tells the delegate windowWillClose (once until the window is shown again), then takes
    // the window off screen.
    void close();
    // A person's close: asks the delegate's windowShouldClose first.
    bool performClose();

    // A key typed into this window: performKeyEquivalent, then sendEvent. True when something
    // took the key.
    bool sendKey(const KeyEvent& key);
    // The key-equivalent step: key equivalents of its buttons (Return the default button).
    virtual bool performKeyEquivalent(const KeyEvent& key);
    // The event step: a key-down goes to the first responder's keyDown.
    virtual bool sendEvent(const KeyEvent& event);

    // Tracking rectangles, in the window's own coordinates: the owner hears mouseEntered and
    // mouseExited as the mouse comes into and leaves the rectangle. The owner is not kept
    // alive; a rectangle whose owner is gone is skipped. Answers the rectangle's tag.
    long addTrackingRect(const Rect& rect, const std::shared_ptr<Window>& owner, long userData,
                         bool assumeInside);
    void removeTrackingRect(long tag);
    virtual void mouseEntered(const MouseEvent& event);
    virtual void mouseExited(const MouseEvent& event);
    // The application moved the mouse to this point of the window, or out of it (nothing).
    void mouseMoved(std::optional<Point> where);
    // The bounds of the view that holds the content view (the window's frame view), at the
    // origin; nothing without a content view.
    std::optional<Rect> contentSuperviewBounds() const;

    // The title bar's buttons.
    enum class TitleButton { kClose, kMiniaturize, kZoom };
    bool isButtonHidden(TitleButton button) const;
    void setButtonHidden(TitleButton button, bool hidden);

    // The title and the values of the controls that carry a tag or an identifier, in tree
    // order, as a transcript line: "\"Title\" 3=\"Name:\" 5=\"textFrame\" 6=\"1\"".
    std::string describe() const;

    // ActionTarget: "performClose:", "orderOut:".
    bool performAction(std::string_view action, UiObject& sender) override;

private:
    std::string title_;
    std::string identifier_;
    Rect frame_{{0, 0}, {400, 300}};
    Level level_ = Level::kNormal;
    std::shared_ptr<View> content_;
    ObservedPtr<WindowDelegate> delegate_;
    std::weak_ptr<UiObject> defaultButton_;
    std::weak_ptr<UiObject> firstResponder_;
    bool visible_ = false;
    bool willCloseSent_ = false;
    struct Tracking {
        long tag;
        Rect rect;
        std::weak_ptr<Window> owner;
        long userData;
        bool inside;
    };
    std::vector<Tracking> tracking_;
    long nextTrackingTag_ = 1;
    bool hiddenButtons_[3] = {false, false, false};
};

} // namespace plat
