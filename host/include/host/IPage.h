#pragma once

#include "host/Geometry.h"
#include "host/HierarchicalObject.h"

#include <vector>

namespace host {

// A page: bounds in its spread's coordinates, margin insets and column positions.
class IPage : public HierarchicalObject {
public:
    IPage() : HierarchicalObject(kClass::kPage) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IPage>(*this); }

    const PMRect& GetBounds() const { return bounds_; }
    void SetBounds(const PMRect& bounds) { bounds_ = bounds; }
    // Pasteboard coordinates (spread offset added); the spread is two parents up.
    PMRect GetPasteboardBounds() const;
    // Insets left, top, right, bottom.
    const PMRect& GetMargins() const { return margins_; }
    void SetMargins(const PMRect& margins) { margins_ = margins; }
    // Column edges as pairs (left, right), relative to the page's left edge.
    const std::vector<PMReal>& GetColumns() const { return columns_; }
    void SetColumns(std::vector<PMReal> columns) { columns_ = std::move(columns); }

private:
    PMRect bounds_;
    PMRect margins_;
    std::vector<PMReal> columns_;
};

} // namespace host
