/*
 * Stores a string's raw bytes and converts them on request, either to UTF-8 text or to the escaped
 * literal a PDF file holds. Conversions start from the copy that data() takes under the lock, so a
 * concurrent setData cannot change the bytes halfway. The stored bytes are never altered by a
 * conversion.
 */
#include "pdf/MyPDFString.h"

#include "foundation/textUtils.h"
#include "platform/core/utf.h"

#include <cstring>

namespace qv {

namespace {

// Strings in files are often cut short or carry a lone surrogate: rather than lose the text, an
// odd last byte is dropped and a stray unit becomes U+FFFD.
std::string utf16BEText(std::string_view bytes) {
    if (auto text = plat::decodeText(bytes, plat::Encoding::kUtf16BE)) {
        return std::move(*text);
    }
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Testing i + 1 keeps each pair within bounds: five bytes give units at 0 and 2, and byte 4 is
    // left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Going through unsigned char stops bytes above 0x7F from turning negative and spoiling
        // the high half; 0x20 0xAC gives 0x20AC.
        const auto hi = static_cast<unsigned char>(bytes[i]);
        const auto lo = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return plat::toUtf8(units);
}

} // namespace

std::shared_ptr<MyPDFString> MyPDFString::create() {
    return std::make_shared<MyPDFString>(Token{}, std::string());
}

std::shared_ptr<MyPDFString> MyPDFString::stringWithBytes(const char* bytes, std::int64_t length) {
    std::string data;
    if (bytes != nullptr) {
        if (length == -1) {
            // Here the bytes must end in a NUL, since nothing else bounds the read.
            data = bytes;
        } else if (length > 0) {
            data.assign(bytes, static_cast<std::size_t>(length));
        }
    }
    return std::make_shared<MyPDFString>(Token{}, std::move(data));
}

std::shared_ptr<MyPDFString> MyPDFString::stringWithString(std::string_view text) {
    // With no NUL, find returns npos and substr takes the whole text.
    return std::make_shared<MyPDFString>(Token{}, std::string(text.substr(0, text.find('\0'))));
}

std::string MyPDFString::data() const {
    std::lock_guard guard(lock_);
    return data_;
}

void MyPDFString::setData(std::string data) {
    std::lock_guard guard(lock_);
    data_ = std::move(data);
}

std::string MyPDFString::string() const {
    return stringWithData(std::string_view(data()));
}

std::string MyPDFString::pdfString() const {
    const std::string bytes = data();
    // FE FF marks UTF-16BE and is cut off before decoding, so FE FF 00 41 reads as "A". The mark
    // alone, with nothing after it, takes the other path.
    if (bytes.size() >= 3 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
        return utf16BEText(std::string_view(bytes).substr(2));
    }
    // Both guessed single-byte encodings decode every byte, so the chain ends there.
    return stringWithData(std::string_view(bytes));
}

std::string MyPDFString::pdfData() {
    const std::string bytes = data();
    std::string out;
    out.reserve(bytes.size() + 2);
    out.push_back('(');
    for (char c : bytes) {
        switch (c) {
        case '(':
        case ')':
        case '\\':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '\n':
            out += "\\n";
            break;
        // A raw carriage return inside a literal string would be read back as a line feed, so it
        // has to be escaped.
        case '\r':
            out += "\\r";
            break;
        default:
            out.push_back(c);
        }
    }
    out.push_back(')');
    return out;
}

} // namespace qv
