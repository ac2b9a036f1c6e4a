/*
 * Converts between UTF-8 at the interface and the UTF-16 text held inside.
 */
#include "host/PMString.h"

#include "platform/core/utf.h"

namespace host {

PMString PMString::fromUtf8(std::string_view utf8) {
    return PMString(plat::toUtf16(utf8));
}

std::string PMString::utf8() const {
    return plat::toUtf8(text_);
}

} // namespace host
