#pragma once

#include "foundation/detail/plainFormat.h"
#include "platform/core/Pasteboard.h"

#include <memory>
#include <optional>
#include <string>

namespace qv {

// Replaces the general pasteboard's contents with the text as plain text; nullopt beeps and
// changes nothing.
void copyTextToPasteboard(const std::optional<std::string>& text);

// An empty or nil format beeps and changes nothing; otherwise the formatted text replaces the
// general pasteboard's contents as plain text.
template <class... Args>
void copyToPasteboard(const char* format, const Args&... args) {
    if (format == nullptr || *format == '\0') {
        copyTextToPasteboard(std::nullopt);
        return;
    }
    copyTextToPasteboard(detail::plainFormat(format, args...));
}

// The general pasteboard's plain text, else the default.
std::string stringFromPasteboard(const std::string& defaultText);

// The first entry of the pasteboard's file-name list; nullopt when there is none.
std::optional<std::string> pathFromPasteboard(const std::shared_ptr<plat::Pasteboard>& pasteboard);

} // namespace qv
