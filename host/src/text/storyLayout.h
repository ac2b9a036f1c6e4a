#pragma once

#include "host/IFrameList.h"
#include "host/ITextModel.h"
#include "text/composer.h"

#include <vector>

namespace host::detail {

// The inner frames of a story in thread order; multi-column items that no longer show the
// story are passed over.
std::vector<UID> innerFrames(const ITextModel& story);

// What the composer needs of a story: its text, the attributes its styles resolve to (based-on
// chains, the default paragraph style, swatch colours), its inline frames' sizes and its
// column boxes on the pasteboard. The input's text refers to the story's own.
ComposerInput composerInputFor(const ITextModel& story);

} // namespace host::detail

namespace host {

// The frame list and the last composition of a story, with the input it was made from, so
// composition runs again only when something it depends on changed.
struct ITextModel::Layout {
    explicit Layout(ITextModel& story) : frameList(story) {}
    IFrameList frameList;
    bool composed = false;
    uint64_t revision = 0;
    detail::ComposerInput input;
    detail::Composition result;
};

} // namespace host
