#pragma once

#include "host/Object.h"

#include <string>

namespace host {

// One entry of a document's used-font list: a font family and style as the styles name them.
class IFont : public Object {
public:
    IFont() : Object(kClass::kFont) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IFont>(*this); }

    const std::string& GetFamily() const { return family_; }
    void SetFamily(std::string family) { family_ = std::move(family); }
    const std::string& GetStyle() const { return style_; }
    void SetStyle(std::string style) { style_ = std::move(style); }

private:
    std::string family_;
    std::string style_;
};

} // namespace host
