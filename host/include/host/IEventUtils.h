#pragma once

#include "host/IEvent.h"
#include "host/Types.h"

namespace host {

// The event utility (0x16424): whether a key event belongs to the host itself (a key the host
// keeps for its own tools, whatever the handlers say). No by default; tests and scripts set it.
class IEventUtils {
public:
    static constexpr PMIID kDefaultIID = 0x16424;

    bool IsHostKeyEvent(const IEvent* event) const;
    void SetAnswer(bool yes) { answer_ = yes; }

private:
    bool answer_ = false;
};

// Null when a fault switch withholds it.
IEventUtils* GetEventUtils();

} // namespace host
