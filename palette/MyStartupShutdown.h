#pragma once

#include "host/CPMUnknown.h"
#include "host/IStartupShutdownService.h"

namespace qv {

// The UI plug-in's start-up and shut-down: the bundle, the preferences, the string table, the
// palette's window class and the palette itself at start-up; the palette closed, the
// preferences written and the window class gone at shut-down.
class MyStartupShutdown : public host::CPMUnknown<host::IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;

    // IStartupShutdownService:
    void Startup() override;
    void Shutdown() override;
};

} // namespace qv
