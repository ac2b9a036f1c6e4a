// Compiled into every plug-in library: its own plug-in object and the exported entry.
#include "host/PlugIn.h"

namespace host {
constinit PlugIn gPlugIn;
} // namespace host

extern "C" __attribute__((visibility("default"))) host::IPlugIn* GetPlugIn() {
    return &host::gPlugIn;
}
