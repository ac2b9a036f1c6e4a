#include "pdf/MyPDFString.h"

#include "pdf/detail/textEncodings.h"

#include <cstring>

namespace qv {

std::shared_ptr<MyPDFString> MyPDFString::create() {
    return std::make_shared<MyPDFString>(Token{}, std::string());
}

std::shared_ptr<MyPDFString> MyPDFString::stringWithBytes(const char* bytes, std::int64_t length) {
    std::string data;
    if (bytes != nullptr) {
        if (length == -1) {
            data = bytes;
        } else if (length > 0) {
            data.assign(bytes, static_cast<std::size_t>(length));
        }
    }
    return std::make_shared<MyPDFString>(Token{}, std::move(data));
}

std::shared_ptr<MyPDFString> MyPDFString::stringWithString(std::string_view text) {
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
    return detail::textWithBytes(data());
}

std::string MyPDFString::pdfString() const {
    const std::string bytes = data();
    if (bytes.size() >= 3 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
        return detail::utf16BEToUtf8(std::string_view(bytes).substr(2));
    }
    // Mac OS Roman decodes every byte, so the chain ends there.
    return detail::textWithBytes(bytes);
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
