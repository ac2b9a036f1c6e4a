#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TextFieldDelegate.h"

#include <string>

namespace plat {

// A label or an editable text field, single- or multi-line.
class TextField : public Control {
public:
    std::string kindName() const override { return "textField"; }

    const std::string& stringValue() const { return text_; }
    // Programmatic: no delegate call, as on the platform.
    void setStringValue(std::string text) { text_ = std::move(text); }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isMultiLine() const { return multiLine_; }
    void setMultiLine(bool multiLine) { multiLine_ = multiLine; }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string text) { placeholder_ = std::move(text); }
    TextFieldDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    // What a person's typing does: replaces the text and tells the delegate; the field's action
    // is sent as when editing ends. False (nothing changes) for a field that cannot be edited.
    bool typeText(std::string text);
    // A special key's editing command: the delegate's doCommand first. Unhandled,
    // "insertNewline:" (Return) ends editing and sends the action; in a multi-line field
    // "insertNewlineIgnoringFieldEditor:" (Option-Return) adds a line feed instead. Returns true
    // when the delegate handled the command.
    bool doCommand(std::string_view command);

    std::string valueDescription() const override { return text_; }

private:
    std::string text_;
    std::string placeholder_;
    bool editable_ = true;
    bool multiLine_ = false;
    ObservedPtr<TextFieldDelegate> delegate_;
};

} // namespace plat
