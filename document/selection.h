#pragma once

#include "document/TextSelection.h"
#include "host/UIDList.h"
#include "platform/core/Value.h"

// What the user selected, through the plug-in's suite on the host's active selection. No
// selection, no suite or no target gives the empty answers (empty list, gNull, all zero).
// Main thread only; only the UI plug-in has these.
namespace qv {

// The selected page items; with none, the text selection's frame alone when there is one.
host::UIDList getSelectedFrames();
// The one selected page item, else gNull.
host::UIDRef selectedFrame();
// The UIDs of getSelectedFrames as integers, in selection order.
plat::Value selectedFrames();
// A caret or range: its story, range and the story's first frame. A single selected text frame:
// that frame and its story with the range 0, 0. Anything else: all zero.
TextSelection selectedText();

} // namespace qv
