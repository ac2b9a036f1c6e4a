#pragma once

#include "host/IPMUnknown.h"

namespace host {

// The host's current execution-context session: the object behind the running application
// session, which answers ICursorTracking (IID 262). Not counted (it lives as long as the
// process); null when the host has none. Main thread only.
IPMUnknown* GetExecutionContextSession();

} // namespace host
