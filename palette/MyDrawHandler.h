#pragma once

#include "host/CPMUnknown.h"
#include "host/DrawEventData.h"
#include "host/IDrwEvtHandler.h"
#include "palette/MyDrawData.h"
#include "platform/core/Value.h"

#include <optional>
#include <string>

namespace host {
class IGraphicsPort;
}

namespace qv {

// The draw handler while the palette is open: every page item with a frame number gets a red
// label in its top-right corner on the layout view ("Photo#3", "#2" unbound). Screen only:
// print and export drawings get nothing.
class MyDrawHandler : public host::CPMUnknown<host::IDrwEvtHandler> {
public:
    explicit MyDrawHandler(host::IPMUnknown* boss);

    // IDrwEvtHandler:
    // beginSpread 10501, drawShape 10518, endSpread 10502, each at priority 4.
    void Register(host::IDrwEvtDispatcher* dispatcher) override;
    void UnRegister(host::IDrwEvtDispatcher* dispatcher) override;
    // Always false: the host goes on drawing as usual.
    bool HandleDrawEvent(host::ClassID eventID, void* eventData) override;

    // The name registered for the code ("%d" of the code), or nothing.
    std::optional<std::string> eventName(host::ClassID code) const;

private:
    void drawShape(const host::DrawEventData& data);
    void drawLabel(const MyDrawData& data);

    plat::Value events_ = plat::Value::dictionary(); // code text -> event name
    // The spread being drawn, from its beginSpread to its endSpread; the host owns both.
    host::GraphicsData* context_ = nullptr;
    host::IGraphicsPort* port_ = nullptr;
};

} // namespace qv
