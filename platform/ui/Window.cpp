/*
 * Runs a window's showing and closing, routes its keys, tracks the mouse over rectangles and
 * describes its controls as text. Showing and hiding set the visible flag first and then tell the
 * shared Application. A key is offered to the buttons first and to the first responder only if
 * none took it. The default button, first responder and tracking owners are held weakly, so each
 * use has to check that they still exist. Delegates and owners may change or release the window
 * while they are called, which is why several methods hold a reference to it and work on copies.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <functional>

namespace plat {

namespace {

// Buttons of the tree in depth-first order that a key can press now.
void collectButtons(View& view, std::vector<Button*>& out) {
    for (const auto& v : view.subviews()) {
        // A hidden view cuts off its whole subtree. A disabled button is left out, but its
        // subviews are still searched.
        if (v->isHidden()) {
            continue;
        }
        if (auto* b = dynamic_cast<Button*>(v.get()); b != nullptr && b->isEnabled()) {
            out.push_back(b);
        }
        collectButtons(*v, out);
    }
}

} // namespace

Window::Window() : content_(std::make_shared<View>()) {
    content_->window_ = this;
    content_->setFrame({{0, 0}, frame_.size});
}

Window::~Window() {
    if (content_) {
        // The content view can be shared through sharedContentView and outlive the window.
        content_->window_ = nullptr;
    }
}

void Window::center() {
    const Rect& area = Screen::mainScreen().visibleFrame();
    frame_.origin.x = area.minX() + (area.size.width - frame_.size.width) / 2;
    // Two thirds of the spare height goes below the window: a 300 high window in an area 900 high
    // from 0 gets y = 600 * 2 / 3 = 400, where the exact middle would be 300.
    frame_.origin.y = area.minY() + (area.size.height - frame_.size.height) * 2 / 3;
}

void Window::setContentView(std::shared_ptr<View> view) {
    if (content_) {
        content_->window_ = nullptr;
    }
    content_ = std::move(view);
    if (content_) {
        // content_ already owns the view here, so leaving the old superview cannot destroy it. If
        // it stayed in that tree, window() would climb past it to the wrong root.
        content_->removeFromSuperview();
        content_->window_ = this;
    }
}

Button* Window::defaultButton() const {
    return dynamic_cast<Button*>(defaultButton_.lock().get());
}

void Window::setDefaultButton(Button* button) {
    if (button == nullptr) {
        defaultButton_.reset();
        return;
    }
    defaultButton_ = button->weak_from_this();
    button->setKeyEquivalent(std::string(kReturnKey));
}

View* Window::firstResponder() const {
    auto v = firstResponder_.lock();
    auto* view = dynamic_cast<View*>(v.get());
    // Checked on each read, because the view may have left this window since it became first
    // responder.
    return view != nullptr && view->window() == this ? view : nullptr;
}

bool Window::makeFirstResponder(View* view) {
    if (view == nullptr) {
        firstResponder_.reset();
        return true;
    }
    if (view->window() != this) {
        return false;
    }
    firstResponder_ = view->weak_from_this();
    return true;
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

void Window::orderFront() {
    visible_ = true;
    // Showing the window again lets the next close tell the delegate once more.
    willCloseSent_ = false;
    Application::shared().windowDidOrderFront(*this, false);
}

void Window::makeKeyAndOrderFront() {
    visible_ = true;
    willCloseSent_ = false;
    Application::shared().windowDidOrderFront(*this, true);
}

void Window::orderOut() {
    auto self = weak_from_this().lock(); // the application may hold the last reference
    visible_ = false;
    Application::shared().windowDidOrderOut(*this);
}

void Window::close() {
    // Unlike shared_from_this, this gives null instead of throwing when no shared pointer owns the
    // window.
    auto self = weak_from_this().lock();
    if (!willCloseSent_) {
        // Set before the call, so that a close() from within windowWillClose does not notify
        // again.
        willCloseSent_ = true;
        if (auto* d = delegate_.get()) {
            d->windowWillClose(*this);
        }
    }
    orderOut();
}

bool Window::performClose() {
    if (auto* d = delegate_.get(); d != nullptr && !d->windowShouldClose(*this)) {
        return false;
    }
    close();
    return true;
}

bool Window::sendKey(const KeyEvent& key) {
    auto self = weak_from_this().lock();
    return performKeyEquivalent(key) || sendEvent(key);
}

bool Window::performKeyEquivalent(const KeyEvent& key) {
    auto self = weak_from_this().lock();
    if (key.type != EventType::kKeyDown || key.characters.empty() || !content_) {
        return false;
    }
    // Only Command excludes the default button, so Option-Return presses it too. The button must
    // still lie in this window, and a click that reports false falls through to the scan below.
    if (key.characters == kReturnKey && !hasModifier(key.modifiers, ModifierFlags::kCommand)) {
        if (Button* b = defaultButton(); b != nullptr && b->window() == this && b->performClick()) {
            return true;
        }
    }
    std::vector<Button*> buttons;
    collectButtons(*content_, buttons);
    for (Button* b : buttons) {
        if (!b->keyEquivalent().empty() && b->keyEquivalent() == key.characters &&
            b->keyEquivalentModifierMask() == key.modifiers) {
            // The first match decides, even when its click reports false. Returning here also
            // means the raw pointers are not used after a click that may change the tree.
            return b->performClick();
        }
    }
    return false;
}

bool Window::sendEvent(const KeyEvent& event) {
    auto self = weak_from_this().lock();
    if (event.type != EventType::kKeyDown || event.characters.empty() || !content_) {
        return false;
    }
    View* responder = firstResponder();
    return responder != nullptr && responder->keyDown(event);
}

long Window::addTrackingRect(const Rect& rect, const std::shared_ptr<Window>& owner, long userData,
                             bool assumeInside) {
    // Tags count up from 1 and are not reused, so a tag looked up in mouseMoved cannot mean a
    // newer rectangle. assumeInside is the starting state: when true, a first move inside sends
    // nothing and a first move outside sends mouseExited.
    const long tag = nextTrackingTag_++;
    tracking_.push_back({tag, rect, owner, userData, assumeInside});
    return tag;
}

void Window::removeTrackingRect(long tag) {
    std::erase_if(tracking_, [tag](const Tracking& t) { return t.tag == tag; });
}

void Window::mouseEntered(const MouseEvent&) {}

void Window::mouseExited(const MouseEvent&) {}

void Window::mouseMoved(std::optional<Point> where) {
    auto self = weak_from_this().lock();
    // The owners may add or remove rectangles: go by tag over a copy.
    const std::vector<Tracking> rects = tracking_;
    for (const Tracking& t : rects) {
        // The far edges are outside: x 10 with width 20 covers 10 up to but not including 30. No
        // point counts as outside everything, so rectangles the mouse was in send mouseExited.
        const bool inside =
            where && t.rect.size.width > 0 && t.rect.size.height > 0 &&
            where->x >= t.rect.origin.x && where->x < t.rect.origin.x + t.rect.size.width &&
            where->y >= t.rect.origin.y && where->y < t.rect.origin.y + t.rect.size.height;
        auto it = std::find_if(tracking_.begin(), tracking_.end(),
                               [&t](const Tracking& x) { return x.tag == t.tag; });
        // An earlier callback in this loop may have removed the rectangle; an unchanged state
        // sends no event.
        if (it == tracking_.end() || it->inside == inside) {
            continue;
        }
        // Stored before the callback, so a nested mouseMoved compares with the new state. The
        // iterator is not used afterwards, since the callback may change the vector.
        it->inside = inside;
        std::shared_ptr<Window> owner = t.owner.lock();
        if (!owner) {
            continue;
        }
        const MouseEvent event{t.tag, t.userData};
        if (inside) {
            owner->mouseEntered(event);
        } else {
            owner->mouseExited(event);
        }
    }
}

std::optional<Rect> Window::contentSuperviewBounds() const {
    if (!content_) {
        return std::nullopt;
    }
    return Rect{{0, 0}, frame_.size};
}

bool Window::isButtonHidden(TitleButton button) const {
    // The enum value is the index: kClose is 0 and kZoom is 2, which fills the three slots.
    return hiddenButtons_[static_cast<int>(button)];
}

void Window::setButtonHidden(TitleButton button, bool hidden) {
    hiddenButtons_[static_cast<int>(button)] = hidden;
}

namespace {

void describeControls(const View& view, std::string& out) {
    for (const auto& v : view.subviews()) {
        // A control with neither tag nor identifier is left out, but its subviews are still
        // visited. Hidden controls are included.
        if (const auto* c = dynamic_cast<const Control*>(v.get());
            c != nullptr && (c->tag() != 0 || !c->identifier().empty())) {
            out += " ";
            // The tag wins over the identifier: tag 3 with value "Name:" gives 3="Name:", and an
            // untagged control with identifier "ok" starts with #ok=.
            out += c->tag() != 0 ? std::to_string(c->tag()) : "#" + c->identifier();
            out += "=\"" + c->valueDescription() + "\"";
        }
        describeControls(*v, out);
    }
}

} // namespace

std::string Window::describe() const {
    std::string out = "\"" + title_ + "\"";
    if (content_) {
        describeControls(*content_, out);
    }
    return out;
}

bool Window::performAction(std::string_view action, UiObject&) {
    if (action == "performClose:") {
        // The result is dropped: true means the action is known, even if the delegate refused the
        // close.
        performClose();
        return true;
    }
    if (action == "orderOut:") {
        orderOut();
        return true;
    }
    return false;
}

} // namespace plat
