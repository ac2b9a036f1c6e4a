#pragma once

#include "host/IPMUnknown.h"

namespace host {

// The host's cursor tracking (the cursor shapes it sets as the mouse moves over its views).
// A plug-in suspends it around its own modal loops and resumes it afterwards; every suspend
// wants its resume. Answered by the execution-context session.
class ICursorTracking : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = 262;

    virtual void SuspendTracking() = 0;
    virtual void ResumeTracking() = 0;
};

} // namespace host
