/*
 * Packs four characters into a 32-bit code and back through Mac Roman, with the first character in
 * the highest byte, and also reads single nibbles and length-prefixed strings.
 */
#include "foundation/textUtils.h"

#include "platform/core/utf.h"

#include <algorithm>

namespace qv {

char16_t getBCD(std::uint32_t value, int index) {
    if (index < 0 || index > 7) {
        return u'0';
    }
    // The guard above keeps the shift at 28 or less; shifting a 32-bit value by 32 or more is
    // undefined. 0x1234 at index 1 gives 3.
    const std::uint32_t nibble = (value >> (4 * index)) & 0x0Fu;
    return static_cast<char16_t>(u'0' + nibble);
}

std::string stringWithOSType(std::uint32_t type) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((type >> shift) & 0xFF));
    }
    return plat::decodeText(bytes, plat::Encoding::kMacRoman).value_or(std::string());
}

std::uint32_t OSTypeWithString(const Text& text) {
    if (!text) {
        return 0;
    }
    const std::u16string units = plat::toUtf16(*text);
    std::uint32_t type = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint32_t byte = 0;
        if (i < units.size()) {
            auto encoded =
                plat::encodeText(plat::toUtf8(units.substr(i, 1)), plat::Encoding::kMacRoman);
            if (!encoded || encoded->size() != 1) {
                return 0;
            }
            byte = static_cast<unsigned char>((*encoded)[0]);
        }
        // Shifting on every pass, even past the end of the text, pads short texts with zero bytes:
        // "AB" gives 0x41420000.
        type = (type << 8) | byte;
    }
    return type;
}

std::string stringWithPascalString(std::string_view pascal) {
    if (pascal.empty()) {
        return {};
    }
    // The length byte is read as unsigned and capped at the bytes present: a length of 10 before 3
    // bytes yields 3.
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(pascal[0]), pascal.size() - 1);
    return plat::decodeText(pascal.substr(1, length), plat::Encoding::kMacRoman)
        .value_or(std::string());
}

} // namespace qv
