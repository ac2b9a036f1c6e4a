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
    using Object::Object;

private:
    IHierarchy hierarchy_;
};

} // namespace host
