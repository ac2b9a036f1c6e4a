/*
 * Puts plain text on the general pasteboard, reads it back with a default, and takes a file path
 * from a given pasteboard.
 */
#include "foundation/pasteboardUtils.h"

#include "platform/ui/sound.h"

namespace qv {

void copyTextToPasteboard(const std::optional<std::string>& text) {
    if (!text) {
        plat::beep();
        return;
    }
    auto pb = plat::Pasteboard::general();
    // Clearing first keeps content of other types from staying beside the new text.
    pb->clearContents();
    pb->setString(*text);
}

std::string stringFromPasteboard(const std::string& defaultText) {
    return plat::Pasteboard::general()->string().value_or(defaultText);
}

std::optional<std::string> pathFromPasteboard(const std::shared_ptr<plat::Pasteboard>& pasteboard) {
    if (!pasteboard) {
        return std::nullopt;
    }
    const auto names = pasteboard->fileNames();
    if (names.empty()) {
        return std::nullopt;
    }
    return names.front();
}

} // namespace qv
