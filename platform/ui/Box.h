#pragma once

#include "platform/ui/View.h"

namespace plat {

// A titled frame around its subviews.
class Box : public View {
public:
    std::string kindName() const override { return "box"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

private:
    std::string title_;
};

} // namespace plat
