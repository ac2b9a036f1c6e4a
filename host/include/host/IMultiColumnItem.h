#pragma once

#include "host/Geometry.h"
#include "host/HierarchicalObject.h"

namespace host {

// The text holder of a text frame: its columns, inset and story. Its children are the inner
// frames, one per column, whose rectangles follow from the outer frame.
class IMultiColumnItem : public HierarchicalObject {
public:
    IMultiColumnItem() : HierarchicalObject(kClass::kMultiColumnItem) {}
    std::unique_ptr<Object> clone() const override {
        return std::make_unique<IMultiColumnItem>(*this);
    }

    int32_t GetColumnCount() const { return columns_; }
    void SetColumnCount(int32_t columns) { columns_ = columns; }
    PMReal GetGutter() const { return gutter_; }
    void SetGutter(PMReal gutter) { gutter_ = gutter; }
    // Insets left, top, right, bottom from the outer frame's path bounds.
    const PMRect& GetInset() const { return inset_; }
    void SetInset(const PMRect& inset) { inset_ = inset; }
    Text::VerticalJustification GetVerticalJustification() const { return vj_; }
    void SetVerticalJustification(Text::VerticalJustification vj) { vj_ = vj; }
    UID GetStoryUID() const { return story_; }
    void SetStoryUID(UID story) { story_ = story; }

private:
    int32_t columns_ = 1;
    PMReal gutter_ = 12;
    PMRect inset_;
    Text::VerticalJustification vj_ = Text::kVJTop;
    UID story_ = kInvalidUID;
};

} // namespace host
