#pragma once

#include "host/Geometry.h"
#include "host/HierarchicalObject.h"

#include <array>

namespace host {

// The drawing attributes of a spline frame. Swatch and stroke-type UIDs name workspace objects;
// 0 means none.
struct GraphicAttributes {
    bool nonPrinting = false;
    UID fill = kInvalidUID;
    UID stroke = kInvalidUID;
    PMReal strokeWeight = 0;
    PMStrokeAlignment strokeAlignment = PMStrokeAlignment::kStrokeAlignCenter;
    ClassID cornerEffect = 0; // kClass::kCornerEffect for rounded corners
    PMReal cornerRadius = 0;
    UID strokeType = kInvalidUID;
    bool operator==(const GraphicAttributes&) const = default;
};

// How other items' text flows around a frame.
struct TextWrap {
    int32_t mode = 0;                             // 0 none
    std::array<PMReal, 4> offsets = {0, 0, 0, 0}; // top, left, bottom, right
    bool operator==(const TextWrap&) const = default;
};

// Every frame the user draws: a rectangle, oval, line or polygon with graphic, text or no
// content. A graphic frame's child is its content (at most one); a text frame's child is its
// multi-column item.
class ISplineItem : public HierarchicalObject {
public:
    ISplineItem() : HierarchicalObject(kClass::kSplineItem) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ISplineItem>(*this); }

    PathKind GetPathKind() const { return pathKind_; }
    void SetPathKind(PathKind kind) { pathKind_ = kind; }
    // Path bounds in the coordinates of the spread the frame lies on.
    const PMRect& GetPathBounds() const { return bounds_; }
    void SetPathBounds(const PMRect& bounds) { bounds_ = bounds; }
    ContentType GetContentType() const { return content_; }
    void SetContentType(ContentType content) { content_ = content; }

    GraphicAttributes& attributes() { return attributes_; }
    const GraphicAttributes& attributes() const { return attributes_; }
    TextWrap& textWrap() { return wrap_; }
    const TextWrap& textWrap() const { return wrap_; }
    UID GetObjectStyle() const { return objectStyle_; }
    void SetObjectStyle(UID style) { objectStyle_ = style; }

private:
    PathKind pathKind_ = PathKind::kRect;
    PMRect bounds_;
    ContentType content_ = ContentType::kUnassigned;
    GraphicAttributes attributes_;
    TextWrap wrap_;
    UID objectStyle_ = kInvalidUID;
};

} // namespace host
