#pragma once

#include "host/Geometry.h"
#include "host/HierarchicalObject.h"

namespace host {

// Placed content of a graphic frame: an image (kClass::kImageItem) or a placed PDF page
// (kClass::kPlacedPDFItem).
class IGraphicItem : public HierarchicalObject {
public:
    explicit IGraphicItem(ClassID classID) : HierarchicalObject(classID) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IGraphicItem>(*this); }

    // Native size in points, at the origin.
    const PMRect& GetNativeBounds() const { return native_; }
    void SetNativeBounds(const PMRect& bounds) { native_ = bounds; }
    // Native to frame coordinates, relative to the frame's top-left corner.
    const PMMatrix& GetContentTransform() const { return transform_; }
    void SetContentTransform(const PMMatrix& transform) { transform_ = transform; }
    UID GetLinkUID() const { return link_; }
    void SetLinkUID(UID link) { link_ = link; }
    // Placed PDF only: the 1-based page and the page box.
    int32_t GetPDFPage() const { return pdfPage_; }
    void SetPDFPage(int32_t page) { pdfPage_ = page; }
    int32_t GetPDFBox() const { return pdfBox_; }
    void SetPDFBox(int32_t box) { pdfBox_ = box; }

private:
    PMRect native_;
    PMMatrix transform_;
    UID link_ = kInvalidUID;
    int32_t pdfPage_ = 0;
    int32_t pdfBox_ = 0;
};

} // namespace host
