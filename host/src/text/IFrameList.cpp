/*
 * Answers questions about the frames a story runs through. Counts and UIDs are read from the
 * current frames without composing; text ranges, column lookups and overset go through upToDate(),
 * which reuses the layout cached in the story. That cache is refreshed when the revision or the
 * composer's input differs, so callers need not call Recompose() before asking.
 */
#include "host/IFrameList.h"

#include "faults.h"
#include "text/storyLayout.h"

#include <algorithm>

namespace host {

namespace {

bool sameInput(const detail::ComposerInput& a, const detail::ComposerInput& b) {
    return a.charRuns == b.charRuns && a.paraRuns == b.paraRuns && a.inlines == b.inlines &&
           a.columns == b.columns;
}

// Text changes show in the story's revision; styles, inlines and frame geometry in the input.
ITextModel::Layout& upToDate(ITextModel& story) {
    ITextModel::Layout& layout = story.layout();
    detail::ComposerInput input = detail::composerInputFor(story);
    if (!layout.composed || layout.revision != story.revision() ||
        !sameInput(layout.input, input)) {
        layout.result = detail::compose(input);
        layout.revision = story.revision();
        layout.composed = true;
    }
    // Stored last, because compose() has to read the input before it is moved away.
    layout.input = std::move(input);
    return layout;
}

} // namespace

int32_t IFrameList::FrameCount() const {
    return static_cast<int32_t>(detail::innerFrames(story_).size());
}

UID IFrameList::GetNthFrameUID(int32_t index) const {
    const std::vector<UID> frames = detail::innerFrames(story_);
    return index >= 0 && static_cast<size_t>(index) < frames.size()
               ? frames[static_cast<size_t>(index)]
               : kInvalidUID;
}

int32_t IFrameList::GetFrameIndex(UID frame) const {
    const std::vector<UID> frames = detail::innerFrames(story_);
    const auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() ? -1 : static_cast<int32_t>(it - frames.begin());
}

int32_t IFrameList::FrameIndexForTextIndex(int32_t index) {
    return composition().columnForIndex(index);
}

int32_t IFrameList::TextStart(int32_t frameIndex) {
    const auto& columns = composition().columns;
    // An index without a column gives 0, which can also be a genuine start, so callers check the
    // index themselves if it matters.
    return frameIndex >= 0 && static_cast<size_t>(frameIndex) < columns.size()
               ? columns[static_cast<size_t>(frameIndex)].textStart
               : 0;
}

int32_t IFrameList::TextSpan(int32_t frameIndex) {
    const auto& columns = composition().columns;
    return frameIndex >= 0 && static_cast<size_t>(frameIndex) < columns.size()
               ? columns[static_cast<size_t>(frameIndex)].textSpan
               : 0;
}

bool IFrameList::HasComposer() const {
    return !testing::faults().noComposer;
}

void IFrameList::Recompose() {
    if (HasComposer()) {
        upToDate(story_);
    }
}

bool IFrameList::IsOverset() {
    // Without a composer nothing can be said to fit.
    return !HasComposer() || upToDate(story_).result.overset;
}

// The result is rewritten in place when a later call finds a change, so references into its lines
// do not outlast that.
const detail::Composition& IFrameList::composition() {
    return upToDate(story_).result;
}

} // namespace host
