/*
 * Defaults for a delegate: commands stay unhandled, so the field acts on them itself, and edit
 * notices do nothing.
 */
#include "platform/ui/TextFieldDelegate.h"

namespace plat {

bool TextFieldDelegate::doCommand(TextField&, std::string_view) {
    return false;
}
void TextFieldDelegate::textDidChange(TextField&) {}
void TextFieldDelegate::textDidEndEditing(TextField&) {}

} // namespace plat
