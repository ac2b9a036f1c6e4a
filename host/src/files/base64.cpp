/*
 * Encodes bytes as padded base64 and decodes them again, three bytes to four characters at a time
 * through a shared 24-bit value.
 */
#include "files/base64.h"

#include <array>
#include <cstdint>

namespace host::detail {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decodeTable() {
    std::array<int8_t, 256> table{};
    // 0 is the value of 'A', so characters outside the alphabet need -1.
    table.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        const size_t left = bytes.size() - i;
        if (left > 1) {
            n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            n |= static_cast<unsigned char>(bytes[i + 2]);
        }
        // Missing bytes count as zero bits and their characters become '='. "Ma" gives n =
        // 0x4D6100, whose six-bit parts 19, 22 and 4 spell "TWE", and one '=' completes the group.
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += left > 1 ? kAlphabet[(n >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    static constexpr auto kTable = decodeTable();
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts in the last group alone, as one or two '='. Elsewhere '=' has the value
        // -1 and the text is refused.
        const int pad = last ? (text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0) : 0;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int8_t v = kTable[static_cast<unsigned char>(text[i + k])];
            if (k >= 4 - static_cast<size_t>(pad)) {
                continue; // padding
            }
            if (v < 0) {
                return std::nullopt;
            }
            // The four characters fill n from the top, with shifts of 18, 12, 6 and 0. A group
            // with one '=' then yields two bytes, with two '=' one byte.
            n |= static_cast<uint32_t>(v) << (18 - 6 * k);
        }
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) {
            out += static_cast<char>((n >> 8) & 0xFF);
        }
        if (pad < 1) {
            out += static_cast<char>(n & 0xFF);
        }
    }
    return out;
}

} // namespace host::detail
