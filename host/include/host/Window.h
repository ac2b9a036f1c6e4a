#pragma once

#include "host/LayoutView.h"
#include "host/UIDRef.h"

namespace host {

// A layout window (presentation) on one document.
class Window {
public:
    explicit Window(const UIDRef& doc) : doc_(doc), view_(this) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const UIDRef& document() const { return doc_; }
    LayoutView& view() { return view_; }
    const LayoutView& view() const { return view_; }

private:
    UIDRef doc_;
    LayoutView view_;
};

} // namespace host
