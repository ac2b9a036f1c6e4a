#pragma once

#include "host/CairoGraphicsPort.h"
#include "host/DrawEventData.h"
#include "view/DrawEventSink.h"

#include <memory>
#include <string>
#include <vector>

namespace host {
class IDataBase;
}

namespace host::detail {

// Sends a drawing's draw events to the execution context's draw-event dispatcher: beginSpread
// with the spread, drawShape with each drawn item, endSpread, each with flags 0 and a draw
// context whose port draws into the drawing (and records, when asked). The port draws through
// the drawing's own cairo context, so each call's transform is the one it draws in.
class DrawEventSender : public DrawEventSink {
public:
    // `db` and `view` (null outside a view) outlive the sender.
    DrawEventSender(const IDataBase* db, const LayoutView* view, DrawOutput output, bool record);

    void beginSpread(cairo_t* cr, UID spread) override;
    void drewItem(cairo_t* cr, UID item) override;
    void endSpread(cairo_t* cr, UID spread) override;

    // What the handlers drew, in order, over every spread.
    const std::vector<std::string>& recorded() const { return recorded_; }

private:
    void send(ClassID code, UID item);
    void flushRecorded();

    const IDataBase* db_;
    const LayoutView* view_;
    DrawOutput output_;
    bool record_;
    std::vector<std::string> recorded_;
    std::unique_ptr<CairoGraphicsPort> port_;
    GraphicsData context_;
};

} // namespace host::detail
