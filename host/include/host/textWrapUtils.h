#pragma once

#include "host/UIDList.h"

// The text-wrap facade: how other items' text would flow around frames. The mode and offsets
// are kept with each frame and saved with the document; this host's composer does not wrap.
namespace host {

// Every item must be a spline frame of one open document, else kInvalidItem; a mode outside
// IStandOff::mode gives kOutOfRange. Nothing changes unless every item can take it. The value
// is kept as the SDK hands it.
ErrorCode setTextWrapMode(const UIDList& items, IStandOff::mode mode, int32_t value);
// Offsets in points, each finite and not negative (else kOutOfRange).
ErrorCode setTextWrapOffsets(const UIDList& items, PMReal top, PMReal left, PMReal bottom,
                             PMReal right);

} // namespace host
