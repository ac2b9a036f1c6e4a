#pragma once

#include "host/InterfacePtr.h"

namespace host::detail {

// The host's library service provider boss with its ILibraryService; an empty list to begin.
InterfacePtr<IPMUnknown> makeLibraryProvider();

} // namespace host::detail
