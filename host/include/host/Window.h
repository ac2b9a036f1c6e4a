/*
 * Ties one document reference to the view that shows it and the selection made in it.
 */
#pragma once

#include "host/ISelectionManager.h"
#include "host/LayoutView.h"
#include "host/UIDRef.h"

namespace host {

// A layout window (presentation) on one document.
class Window {
public:
    // view_ receives this while selection_ is still unbuilt, so LayoutView's constructor must not
    // use the selection.
    explicit Window(const UIDRef& doc) : doc_(doc), view_(this), selection_(doc) {}
    // view_ was built with this window's address, which a copied view would not match.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const UIDRef& document() const { return doc_; }
    LayoutView& view() { return view_; }
    const LayoutView& view() const { return view_; }
    ISelectionManager& selection() { return selection_; }
    const ISelectionManager& selection() const { return selection_; }

private:
    UIDRef doc_;
    LayoutView view_;
    ISelectionManager selection_;
};

} // namespace host
