/*
 * Sets the text wrap mode and offsets on a list of frames. Both setters collect the frames through
 * framesOf, then check the values, and only then write, so a refused call changes no frame; after
 * a write the database is marked modified.
 */
#include "host/textWrapUtils.h"

#include "host/IDataBase.h"
#include "host/ISplineItem.h"

#include <cmath>
#include <vector>

namespace host {

namespace {

// The frames of the list, or an empty vector when any item is no frame of an open document.
std::vector<ISplineItem*> framesOf(const UIDList& items) {
    std::vector<ISplineItem*> frames;
    IDataBase* db = items.GetDataBase();
    if (db == nullptr || !db->IsValid() || db->document() == nullptr) {
        return frames;
    }
    for (UID uid : items.uids()) {
        auto* frame = db->instantiate<ISplineItem>(uid);
        if (frame == nullptr) {
            // One item that is no frame empties the whole result. The setters report that as
            // kInvalidItem, just as they do an empty list.
            return {};
        }
        frames.push_back(frame);
    }
    return frames;
}

} // namespace

ErrorCode setTextWrapMode(const UIDList& items, IStandOff::mode mode, int32_t /*value*/) {
    const std::vector<ISplineItem*> frames = framesOf(items);
    if (frames.empty()) {
        return kInvalidItem;
    }
    if (mode < IStandOff::kNone || mode > IStandOff::kNextFrame) {
        return kOutOfRange;
    }
    for (ISplineItem* frame : frames) {
        frame->textWrap().mode = mode;
    }
    items.GetDataBase()->SetModified(true);
    return kSuccess;
}

ErrorCode setTextWrapOffsets(const UIDList& items, PMReal top, PMReal left, PMReal bottom,
                             PMReal right) {
    const std::vector<ISplineItem*> frames = framesOf(items);
    if (frames.empty()) {
        return kInvalidItem;
    }
    for (PMReal v : {top, left, bottom, right}) {
        // NaN and infinity are refused along with negative numbers; a NaN would pass the
        // comparison alone. Zero is allowed.
        if (!std::isfinite(v) || v < 0) {
            return kOutOfRange;
        }
    }
    for (ISplineItem* frame : frames) {
        frame->textWrap().offsets = {top, left, bottom, right};
    }
    items.GetDataBase()->SetModified(true);
    return kSuccess;
}

} // namespace host
