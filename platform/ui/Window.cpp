#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <functional>

namespace plat {

namespace {

// Buttons of the tree in depth-first order that a key can press now.
void collectButtons(View& view, std::vector<Button*>& out) {
    for (const auto& v : view.subviews()) {
        if (v->isHidden()) {
            continue;
        }
        if (auto* b = dynamic_cast<Button*>(v.get()); b != nullptr && b->isEnabled()) {
            out.push_back(b);
        }
        collectButtons(*v, out);
    }
}

std::string_view editingCommand(const KeyEvent& key) {
    if (key.characters == kReturnKey) {
        return hasModifier(key.modifiers, ModifierFlags::kOption)
                   ? "insertNewlineIgnoringFieldEditor:"
                   : "insertNewline:";
    }
    if (key.characters == kEscapeKey) {
        return "cancelOperation:";
    }
    if (key.characters == kTabKey) {
        return "insertTab:";
    }
    return {};
}

} // namespace

Window::Window() : content_(std::make_shared<View>()) {
    content_->window_ = this;
    content_->setFrame({{0, 0}, frame_.size});
}

Window::~Window() {
    if (content_) {
        content_->window_ = nullptr;
    }
}

void Window::center() {
    const Rect& area = Screen::mainScreen().visibleFrame();
    frame_.origin.x = area.minX() + (area.size.width - frame_.size.width) / 2;
    frame_.origin.y = area.minY() + (area.size.height - frame_.size.height) * 2 / 3;
}

void Window::setContentView(std::shared_ptr<View> view) {
    if (content_) {
        content_->window_ = nullptr;
    }
    content_ = std::move(view);
    if (content_) {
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
    auto self = weak_from_this().lock();
    if (!willCloseSent_) {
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
    if (key.characters.empty() || !content_) {
        return false;
    }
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
            return b->performClick();
        }
    }
    auto* field = dynamic_cast<TextField*>(firstResponder());
    if (field == nullptr) {
        return false;
    }
    if (auto command = editingCommand(key); !command.empty()) {
        field->doCommand(command);
        return true;
    }
    if (hasModifier(key.modifiers, ModifierFlags::kCommand)) {
        return false;
    }
    return field->typeText(field->stringValue() + key.characters);
}

namespace {

void describeControls(const View& view, std::string& out) {
    for (const auto& v : view.subviews()) {
        if (const auto* c = dynamic_cast<const Control*>(v.get());
            c != nullptr && (c->tag() != 0 || !c->identifier().empty())) {
            out += " ";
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
