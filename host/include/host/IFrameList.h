#pragma once

#include "host/Types.h"

namespace host {

class ITextModel;
namespace detail {
struct Composition;
}

// The inner frames a story flows through, in thread order (frame A's columns, then frame B's,
// ...), and what composition put into each. Composition runs when an answer needs it and the
// story, its styles or its frames changed since the last one. Owned by its story.
class IFrameList {
public:
    explicit IFrameList(ITextModel& story) : story_(story) {}
    IFrameList(const IFrameList&) = delete;
    IFrameList& operator=(const IFrameList&) = delete;

    ITextModel* GetTextModel() const { return &story_; }
    int32_t FrameCount() const;
    // kInvalidUID outside 0..FrameCount-1.
    UID GetNthFrameUID(int32_t index) const;
    // Index of the frame of an inner frame UID, or -1.
    int32_t GetFrameIndex(UID frame) const;

    // The frame that shows a text index: 0 for index 0; -1 for text composition did not place.
    int32_t FrameIndexForTextIndex(int32_t index);
    // First text index shown by a frame and how many indexes it shows (0 for an empty frame).
    int32_t TextStart(int32_t frameIndex);
    int32_t TextSpan(int32_t frameIndex);

    // False when a fault switch withholds the composer.
    bool HasComposer() const;
    // Brings the composition up to date.
    void Recompose();
    // Some character before the final return did not fit the frames.
    bool IsOverset();
    // The lines per frame, for drawing; up to date, and valid until the story composes again.
    const detail::Composition& composition();

private:
    ITextModel& story_; // the owner
};

} // namespace host
