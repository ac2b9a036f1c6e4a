#pragma once

#include "host/IHierarchy.h"
#include "host/Object.h"

namespace host {

// An object with a place in the layout tree: spreads, spread layers, pages and page items.
class HierarchicalObject : public Object {
public:
    IHierarchy* hierarchy() override { return &hierarchy_; }
    const IHierarchy* hierarchy() const { return &hierarchy_; }

protected:
    explicit HierarchicalObject(ClassID classID) : Object(classID) { hierarchy_.owner_ = this; }
    // A clone's hierarchy belongs to the clone.
    HierarchicalObject(const HierarchicalObject& other)
        : Object(other), hierarchy_(other.hierarchy_) {
        hierarchy_.owner_ = this;
    }

private:
    IHierarchy hierarchy_;
};

} // namespace host
