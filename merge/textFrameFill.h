#pragma once

#include "host/UIDRef.h"

#include <cstdint>

namespace qv {

class MyTabData;

// Text-frame mode: the selected story receives one filled copy of its own text per record,
// each ending a paragraph, and the numbered inline frames of each copy the record's image
// (their data nodes cleared afterwards). One undo step; nothing without records or without a
// selected story.
void processCurrentTextFrame(const host::UIDRef& doc, const MyTabData* table);

// Anchored-item callback: appends an inline item with a frame number of 1 or more to the
// host::UIDList the context points to. Always goes on.
bool collectNumberedInlineBoxes(const host::UIDRef& box, const host::UIDRef& story,
                                std::int32_t textIndex, void* context);

} // namespace qv
