#pragma once

#include "host/HierarchicalObject.h"

namespace host {

// A group; its hierarchy children are the members and its bounds their union.
class IGroupItem : public HierarchicalObject {
public:
    IGroupItem() : HierarchicalObject(kClass::kGroup) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IGroupItem>(*this); }
};

} // namespace host
