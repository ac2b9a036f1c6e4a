#pragma once

#include <string>
#include <string_view>

namespace host {

// The host's text: UTF-16 units. Conversion to and from the platform's UTF-8 strings.
class PMString {
public:
    PMString() = default;
    explicit PMString(std::u16string text) : text_(std::move(text)) {}
    static PMString fromUtf8(std::string_view utf8);

    std::string utf8() const;
    const std::u16string& text() const { return text_; }
    std::u16string& text() { return text_; }
    bool empty() const { return text_.empty(); }
    size_t CharCount() const { return text_.size(); }
    void SetString(std::u16string text) { text_ = std::move(text); }
    void Append(std::u16string_view more) { text_.append(more); }
    bool operator==(const PMString&) const = default;

private:
    std::u16string text_;
};

// The host's wide text, the same units as PMString.
using WideString = PMString;

} // namespace host
