/*
 * Holds a text area's string, editable flag and inset as plain values; the setters only assign and
 * notify nobody.
 */
#pragma once

#include "platform/core/geometry.h"
#include "platform/ui/View.h"

#include <string>

namespace plat {

// A multi-line text area (a view, not a control).
class TextView : public View {
public:
    std::string kindName() const override { return "textView"; }

    const std::string& string() const { return text_; }
    void setString(std::string text) { text_ = std::move(text); }
    bool isEditable() const { return editable_; }
    // The flag does not limit setString, which replaces the text even when this is false.
    void setEditable(bool editable) { editable_ = editable; }
    Size textContainerInset() const { return inset_; }
    void setTextContainerInset(Size inset) { inset_ = inset; }

private:
    std::string text_;
    bool editable_ = true;
    Size inset_{0, 0};
};

} // namespace plat
