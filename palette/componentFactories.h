#pragma once

namespace qv {

// References every interface factory of the UI plug-in, so that a linker keeps them all. The
// bundle links the system libraries whole, which keeps them as well; nothing calls this.
void DontDeadStrip();

} // namespace qv
