/*
 * Creates PDF name objects and turns their bytes into file spelling or display text. The text
 * factories ensure a leading slash, but name() and setData() store what they are given, so the
 * other methods must cope with empty data. Both kinds of output start from data(), which copies
 * the bytes under the lock so that the conversion runs outside it.
 */
#include "pdf/MyPDFName.h"

#include "platform/core/textEncoding.h"

#include "platform/core/utf.h"

namespace qv {

namespace {

bool isDelimiter(unsigned char b) {
    return b == '<' || b == '>' || b == '[' || b == ']' || b == '{' || b == '}';
}

bool isRegular(unsigned char b) {
    // Starting at 0x30 already shuts out "#", "/", "%" and the parentheses, so isDelimiter lists
    // only the brackets above that value.
    return b >= 0x30 && b <= 0x7E && !isDelimiter(b);
}

} // namespace

std::shared_ptr<MyPDFName> MyPDFName::name() {
    return std::make_shared<MyPDFName>(Token{}, std::string());
}

std::shared_ptr<MyPDFName> MyPDFName::nameWithCString(const char* text) {
    std::string data = text != nullptr ? text : "";
    if (data.empty() || data.front() != '/') {
        data.insert(data.begin(), '/');
    }
    return std::make_shared<MyPDFName>(Token{}, std::move(data));
}

std::shared_ptr<MyPDFName> MyPDFName::nameWithString(std::string_view text) {
    // A string_view need not end in NUL, hence the temporary string. Without a NUL in the text,
    // find returns npos and the whole text is kept.
    return nameWithCString(std::string(text.substr(0, text.find('\0'))).c_str());
}

std::string MyPDFName::data() const {
    std::lock_guard guard(lock_);
    return data_;
}

void MyPDFName::setData(std::string data) {
    std::lock_guard guard(lock_);
    data_ = std::move(data);
}

std::string MyPDFName::escapedName(std::string_view data) {
    // Empty data and a lone slash have nothing to escape; the loops below start at 1 to leave the
    // leading slash as it is.
    if (data.size() < 2) {
        return std::string(data);
    }
    bool plain = true;
    for (std::size_t i = 1; i < data.size() && plain; ++i) {
        plain = isRegular(static_cast<unsigned char>(data[i]));
    }
    if (plain) {
        return std::string(data);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(1, data.front());
    for (std::size_t i = 1; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // "+" lies below 0x30 and fails isRegular, yet is written unescaped. A space is 0x20, so
        // "/A B" becomes "/A#20B".
        if (b == '+' || isRegular(b)) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back('#');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string MyPDFName::pdfString() const {
    const std::string bytes = data();
    if (plat::isValidUtf8(bytes)) {
        return bytes;
    }
    // Windows-1252 decodes every byte.
    return plat::decodeText(bytes, plat::Encoding::kWindows1252).value_or(std::string());
}

} // namespace qv
