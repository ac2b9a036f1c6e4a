#pragma once

#include "host/HierarchicalObject.h"

namespace host {

// A document layer's part of one spread; its hierarchy children are the page items (or the
// pages, for the pages layer).
class ISpreadLayer : public HierarchicalObject {
public:
    ISpreadLayer() : HierarchicalObject(kClass::kSpreadLayer) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ISpreadLayer>(*this); }

    UID GetDocLayerUID() const { return docLayer_; }
    void SetDocLayerUID(UID layer) { docLayer_ = layer; }

private:
    UID docLayer_ = kInvalidUID;
};

} // namespace host
