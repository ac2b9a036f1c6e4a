#pragma once

#include "host/Object.h"

#include <string>

namespace host {

// A story: UTF-16 text that always ends with the final return "\r". Text frames name it through
// their multi-column item.
class ITextModel : public Object {
public:
    ITextModel() : Object(kClass::kStory) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ITextModel>(*this); }

    const std::u16string& text() const { return text_; }
    // Adds the final return when the text lacks it.
    void SetText(std::u16string text);
    // Includes the final return.
    int32_t TotalLength() const { return static_cast<int32_t>(text_.size()); }

private:
    std::u16string text_ = u"\r";
};

} // namespace host
