#pragma once

#include "document/TextSelection.h"
#include "host/IPMUnknown.h"
#include "host/UIDList.h"

namespace qv {

// The plug-in's selection suite: what the user selected, asked of the host's selection.
class IMySuite : public host::IPMUnknown {
public:
    static constexpr host::PMIID kDefaultIID = 0x1598A0;

    // The selected page items (the list is always overwritten); 0.
    virtual int getSelectedFrames(host::UIDList& list) = 0;
    // The text selection, written only by a selection with a text target; 0.
    virtual int getSelectedText(TextSelection& selection) = 0;
};

} // namespace qv
