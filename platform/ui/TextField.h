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
    // Programmatic: no delegate call, as on the platform. The caret goes to the end.
    void setStringValue(std::string text);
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

    // The selection, in bytes of the text: a caret when empty. Clamped to the text, and to
    // whole characters.
    struct Range {
        std::size_t location = 0;
        std::size_t length = 0;
    };
    Range selectedRange() const { return selection_; }
    void setSelectedRange(Range range);
    std::string selectedText() const;

    // View: a key typed into the field (editing commands for Return, Escape and Tab; other
    // keys without Command replace the selection), and the edit actions "selectAll:",
    // "copy:", "cut:" and "paste:" on the general pasteboard.
    bool keyDown(const KeyEvent& event) override;
    bool respondsToAction(std::string_view action) const override;
    bool tryToPerform(std::string_view action, UiObject& sender) override;

private:
    // Replaces the selection as typing does; the caret ends after the new text.
    bool replaceSelection(const std::string& text);

    std::string text_;
    Range selection_;
    std::string placeholder_;
    bool editable_ = true;
    bool multiLine_ = false;
    ObservedPtr<TextFieldDelegate> delegate_;
};

} // namespace plat
