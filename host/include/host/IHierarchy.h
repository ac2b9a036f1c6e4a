#pragma once

#include "host/Types.h"
#include "host/UIDRef.h"

#include <vector>

namespace host {

class Object;

// Parent and ordered children of a layout object; child 0 is the bottom of the z-order.
// Both sides of a link are kept in step by the model's attach and detach operations.
class IHierarchy {
public:
    // The object whose hierarchy this is (its database and UID); gNull for a hierarchy of no
    // object.
    UIDRef GetRef() const;
    UID GetParentUID() const { return parent_; }
    int32_t GetChildCount() const { return static_cast<int32_t>(children_.size()); }
    // kInvalidUID when the index is out of range.
    UID GetChildUID(int32_t index) const;
    // Index of the child, or -1.
    int32_t GetChildIndex(UID child) const;
    const std::vector<UID>& children() const { return children_; }

    void setParentUID(UID parent) { parent_ = parent; }
    // Inserts at index; an index out of range appends (top of the z-order).
    void insertChild(UID child, int32_t index = -1);
    void removeChild(UID child);
    void clearChildren() { children_.clear(); }

private:
    friend class HierarchicalObject;
    const Object* owner_ = nullptr; // the object that holds this hierarchy, set by it
    UID parent_ = kInvalidUID;
    std::vector<UID> children_;
};

} // namespace host
