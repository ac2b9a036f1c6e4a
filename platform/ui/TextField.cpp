#include "platform/ui/TextField.h"

namespace plat {

bool TextField::typeText(std::string text) {
    if (!editable_ || !isEnabled() || isHiddenOrHasHiddenAncestor()) {
        return false;
    }
    auto self = shared_from_this();
    text_ = std::move(text);
    if (auto* d = delegate_.get()) {
        d->textDidChange(*this);
    }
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
    return false;
}

} // namespace plat
