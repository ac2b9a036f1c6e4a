/*
 * Treats the first subview as the document view; setting one first removes the existing subviews,
 * and null leaves none.
 */
#include "platform/ui/ClipView.h"

namespace plat {

View* ClipView::documentView() const {
    return subviews().empty() ? nullptr : subviews().front().get();
}

void ClipView::setDocumentView(const std::shared_ptr<View>& view) {
    while (!subviews().empty()) {
        subviews().front()->removeFromSuperview();
    }
    if (view) {
        addSubview(view);
    }
}

} // namespace plat
