#pragma once

#include "host/IPMUnknown.h"

namespace host {

// A plug-in's start-up and shut-down service: Startup once after all plug-ins are loaded,
// Shutdown once when the host quits.
class IStartupShutdownService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kStartupShutdown;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};

} // namespace host
