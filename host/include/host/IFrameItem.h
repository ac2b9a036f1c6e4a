#pragma once

#include "host/HierarchicalObject.h"

namespace host {

// One column of a text frame; its rectangle is derived from the outer frame and its index.
class IFrameItem : public HierarchicalObject {
public:
    IFrameItem() : HierarchicalObject(kClass::kFrameItem) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IFrameItem>(*this); }
};

} // namespace host
