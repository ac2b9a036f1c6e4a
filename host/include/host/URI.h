#pragma once

#include <string>
#include <utility>

namespace host {

// A resource's URI as the import commands take it: "file://" URL text or a POSIX path.
class URI {
public:
    URI() = default;
    explicit URI(std::string text) : text_(std::move(text)) {}
    const std::string& GetURI() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

} // namespace host
