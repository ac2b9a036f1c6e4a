#pragma once

#include "platform/ui/ClipView.h"
#include "platform/ui/View.h"

#include <memory>

namespace plat {

// A view that scrolls its document view; the content (clip) view is its one subview.
class ScrollView : public View {
public:
    ScrollView();
    std::string kindName() const override { return "scrollView"; }

    ClipView* contentView() const { return clip_.get(); }
    View* documentView() const { return clip_->documentView(); }
    void setDocumentView(const std::shared_ptr<View>& view) { clip_->setDocumentView(view); }

private:
    std::shared_ptr<ClipView> clip_;
};

} // namespace plat
