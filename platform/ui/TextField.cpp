/*
 * Turns key events and edit actions into changes of a UTF-8 string and its byte selection. Typed
 * characters, paste and cut meet in replaceSelection, which builds the new text and hands it to
 * typeText; that call checks whether editing is allowed, stores the text, tells the delegate and
 * sends the action. Return, Escape and Tab go through doCommand instead, where the delegate has
 * the first say. The selection must stay within the text, because the substring and replace calls
 * rely on it.
 */
#include "platform/ui/TextField.h"

#include "platform/core/Pasteboard.h"

#include <algorithm>

namespace plat {

namespace {

// The editing command of a special key; empty for other keys.
std::string_view fieldCommand(const KeyEvent& key) {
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

// Back to the start of a UTF-8 character.
std::size_t charBoundary(const std::string& text, std::size_t at) {
    // An offset at the end counts as a boundary. In a text of the bytes C3 A9, offset 1 is a
    // continuation byte (A9 & C0 is 80), so the result is 0.
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0u) == 0x80u) {
        --at;
    }
    return at;
}

} // namespace

void TextField::setStringValue(std::string text) {
    text_ = std::move(text);
    selection_ = {text_.size(), 0};
}

void TextField::setSelectedRange(Range range) {
    const std::size_t start = charBoundary(text_, range.location);
    // Comparing with the bytes left avoids overflow in start + length: for five bytes, location 2
    // and the largest length give end 5.
    const std::size_t end = charBoundary(
        text_, range.length > text_.size() - start ? text_.size() : start + range.length);
    selection_ = {start, end - start};
}

std::string TextField::selectedText() const {
    return text_.substr(selection_.location, selection_.length);
}

bool TextField::replaceSelection(const std::string& text) {
    std::string edited = text_;
    edited.replace(selection_.location, selection_.length, text);
    const std::size_t caret = selection_.location + text.size();
    if (!typeText(std::move(edited))) {
        return false;
    }
    // typeText has put the caret at the end. The limit is needed because a delegate or the action
    // may have shortened the text meanwhile.
    selection_ = {std::min(caret, text_.size()), 0};
    return true;
}

bool TextField::keyDown(const KeyEvent& event) {
    if (event.type != EventType::kKeyDown || event.characters.empty()) {
        return false;
    }
    if (auto command = fieldCommand(event); !command.empty()) {
        // The key counts as taken whatever doCommand returns, so Escape and Tab never get inserted
        // as text.
        doCommand(command);
        return true;
    }
    if (hasModifier(event.modifiers, ModifierFlags::kCommand)) {
        return false;
    }
    return replaceSelection(event.characters);
}

bool TextField::respondsToAction(std::string_view action) const {
    if (action == "selectAll:" || action == "copy:") {
        return true;
    }
    return (action == "cut:" || action == "paste:") && editable_ && isEnabled();
}

bool TextField::tryToPerform(std::string_view action, UiObject&) {
    if (!respondsToAction(action)) {
        return false;
    }
    // typeText's own hold ends before replaceSelection sets the caret, so this one keeps the field
    // alive through that write.
    auto self = shared_from_this();
    if (action == "selectAll:") {
        selection_ = {0, text_.size()};
        return true;
    }
    const std::shared_ptr<Pasteboard> pasteboard = Pasteboard::general();
    if (action == "paste:") {
        const std::optional<std::string> text = pasteboard->string();
        return text && replaceSelection(*text);
    }
    // copy: and cut: leave the pasteboard alone when nothing is selected.
    if (selection_.length == 0) {
        return true;
    }
    pasteboard->clearContents();
    pasteboard->setString(selectedText());
    // Cutting is typing an empty string over the selection, so the delegate and the action hear of
    // it.
    return action == "copy:" || replaceSelection("");
}

bool TextField::typeText(std::string text) {
    if (!editable_ || !isEnabled() || isHiddenOrHasHiddenAncestor()) {
        return false;
    }
    auto self = shared_from_this();
    text_ = std::move(text);
    selection_ = {text_.size(), 0};
    if (auto* d = delegate_.get()) {
        d->textDidChange(*this);
    }
    // Fetched again because textDidChange may have set another delegate or none.
    if (auto* d = delegate_.get()) {
        d->textDidEndEditing(*this);
    }
    sendAction();
    return true;
}

bool TextField::doCommand(std::string_view command) {
    auto self = shared_from_this();
    if (auto* d = delegate_.get(); d != nullptr && d->doCommand(*this, command)) {
        return true;
    }
    if (command == "insertNewline:" || command == "insertNewlineIgnoringFieldEditor:") {
        if (multiLine_ && editable_ && command == "insertNewlineIgnoringFieldEditor:") {
            text_.push_back('\n');
            return false;
        }
        if (auto* d = delegate_.get()) {
            d->textDidEndEditing(*this);
        }
        sendAction();
    }
    // False means only that the delegate did not handle the command; the field may still have
    // acted on it.
    return false;
}

} // namespace plat
