#pragma once

#include "platform/core/geometry.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/keyEvents.h"

#include <string_view>

#include <memory>
#include <string>
#include <vector>

namespace plat {

class Window;

// A rectangle in a window with a tag, an identifier and subviews. A view owns its subviews; the
// link back to the superview (and, for a content view, to the window) is a plain pointer that the
// owner clears when it lets go.
class View : public UiObject {
public:
    View() = default;
    ~View() override;

    std::string kindName() const override { return "view"; }

    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    void setFrameOrigin(Point origin) { frame_.origin = origin; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Hidden itself or below a hidden view.
    bool isHiddenOrHasHiddenAncestor() const;

    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Moves the view here from any earlier superview.
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    View* superview() const { return superview_; }
    // The window whose content view this view is or lies in; null when in none.
    Window* window() const;

    // This view or the first descendant (depth first, subviews in order) with the tag.
    View* viewWithTag(long tag);
    // The first descendant (not this view) with the identifier, depth first.
    View* viewWithIdentifier(std::string_view identifier);

    // As a responder: a key-down sent to it (true when taken), and the standard actions it
    // answers ("copy:", ...). A plain view takes no key and answers no action.
    virtual bool keyDown(const KeyEvent& event);
    virtual bool respondsToAction(std::string_view action) const;
    // False when the view does not answer the action.
    virtual bool tryToPerform(std::string_view action, UiObject& sender);

private:
    friend class Window;
    long tag_ = 0;
    std::string identifier_;
    Rect frame_;
    bool hidden_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr; // not owned: the superview owns this view
    Window* window_ = nullptr;  // not owned: set only on a window's content view
};

} // namespace plat
