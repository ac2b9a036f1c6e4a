#pragma once

#include "host/Geometry.h"
#include "host/HierarchicalObject.h"

#include <vector>

namespace host {

class ISpreadLayer;

// A spread: its pages side by side and one spread layer per document layer (its hierarchy
// children). Spreads are stacked down the pasteboard; their own coordinates start at the
// pasteboard offset.
class ISpread : public HierarchicalObject {
public:
    ISpread() : HierarchicalObject(kClass::kSpread) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ISpread>(*this); }

    PMPoint GetPasteboardOffset() const { return offset_; }
    void SetPasteboardOffset(PMPoint offset) { offset_ = offset; }
    // Spread to pasteboard coordinates.
    PMMatrix GetInnerToPasteboardMatrix() const { return {1, 0, 0, 1, offset_.x, offset_.y}; }

    // The spread layer of a document layer; null when there is none. Guide layers are not kept.
    ISpreadLayer* QueryLayer(UID docLayer, bool guides = false) const;
    UID GetLayerUID(UID docLayer, bool guides = false) const;
    // Pages left to right (the children of the pages layer's spread layer).
    std::vector<UID> pages() const;
    int32_t GetNumPages() const { return static_cast<int32_t>(pages().size()); }
    // Union of the pages' bounds in spread coordinates, then transformed by `matrix`.
    PMRect GetPagesBounds(const PMMatrix& matrix = PMMatrix{}) const;

private:
    PMPoint offset_;
};

} // namespace host
