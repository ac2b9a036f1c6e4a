/*
 * Creates the clip view up front, since document calls dereference it unchecked.
 */
#include "platform/ui/ScrollView.h"

namespace plat {

ScrollView::ScrollView() : clip_(std::make_shared<ClipView>()) {
    addSubview(clip_);
}

} // namespace plat
