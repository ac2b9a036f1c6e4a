#pragma once

#include "host/HierarchicalObject.h"

namespace host {

// Holds a frame anchored in text: it has no parent (its story owns it through the strand) and
// its child 0 is the frame. The anchor's text index is kept in the story's strand.
class IInlineWrapper : public HierarchicalObject {
public:
    IInlineWrapper() : HierarchicalObject(kClass::kInlineWrapper) {}
    std::unique_ptr<Object> clone() const override {
        return std::make_unique<IInlineWrapper>(*this);
    }

    UID GetStoryUID() const { return story_; }
    void SetStoryUID(UID story) { story_ = story; }
    // The anchored frame, or 0.
    UID GetFrameUID() const { return hierarchy()->GetChildUID(0); }
    // The text index of its anchor in the story's strand, or -1.
    int32_t GetAnchorIndex() const;

private:
    UID story_ = kInvalidUID;
};

} // namespace host
