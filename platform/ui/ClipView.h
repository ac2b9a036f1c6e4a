#pragma once

#include "platform/ui/View.h"

namespace plat {

// The content view of a scroll view; its one subview is the document view.
class ClipView : public View {
public:
    std::string kindName() const override { return "clipView"; }

    View* documentView() const;
    void setDocumentView(const std::shared_ptr<View>& view);
};

} // namespace plat
