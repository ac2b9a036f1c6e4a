/*
 * Copies the composed lines of a story, in order, into plain Line records.
 */
#include "host/IWaxStrand.h"

#include "host/IFrameList.h"
#include "host/ITextModel.h"
#include "host/textUtils.h"
#include "text/composer.h"

namespace host {

std::optional<std::vector<IWaxStrand::Line>> IWaxStrand::lines() const {
    ITextModel* story = textModelOf(story_);
    IFrameList* frames = story == nullptr ? nullptr : story->frameList();
    // composition() does not check for a composer itself, so that happens here. No value means
    // nothing could be composed; an empty list means no line was placed.
    if (frames == nullptr || !frames->HasComposer()) {
        return std::nullopt;
    }
    std::vector<Line> out;
    for (const detail::ComposedLine& line : frames->composition().lines) {
        out.push_back({line.start, line.end, line.top, line.baseline, line.height});
    }
    return out;
}

} // namespace host
