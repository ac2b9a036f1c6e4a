/*
 * Turns the callbacks of a drawing in progress into dispatched draw events. beginSpread has to
 * come first, since it makes the port and context that the following item and end events share;
 * without a port nothing is sent. Recorded lines gather in the port and are moved to the sender's
 * own list when a spread ends.
 */
#include "view/DrawEventSender.h"

#include "host/ExecutionContext.h"
#include "host/IDataBase.h"

namespace host::detail {

DrawEventSender::DrawEventSender(const IDataBase* db, const LayoutView* view, DrawOutput output,
                                 bool record)
    : db_(db), view_(view), output_(output), record_(record) {}

void DrawEventSender::send(ClassID code, UID item) {
    IDrwEvtDispatcher* dispatcher = GetExecutionContext().QueryDrawEventDispatcher();
    if (dispatcher == nullptr || !port_) {
        return;
    }
    DrawEventData data{UIDRef(const_cast<IDataBase*>(db_), item), 0, &context_};
    dispatcher->DispatchDrawEvent(code, &data);
}

void DrawEventSender::beginSpread(cairo_t* cr, UID spread) {
    // Has to run before the port is replaced, or lines recorded after the last endSpread would go
    // with the old one.
    flushRecorded();
    // Handlers keep the context and port of beginSpread for the spread's other events: both
    // live until the next spread begins (or the sender goes).
    port_ = std::make_unique<CairoGraphicsPort>(cr, record_);
    context_ = GraphicsData{port_.get(), view_, output_};
    send(kDrawEvent::kBeginSpread, spread);
}

void DrawEventSender::drewItem(cairo_t*, UID item) {
    send(kDrawEvent::kDrawShape, item);
}

void DrawEventSender::endSpread(cairo_t*, UID spread) {
    send(kDrawEvent::kEndSpread, spread);
    flushRecorded();
}

void DrawEventSender::flushRecorded() {
    if (port_) {
        recorded_.insert(recorded_.end(), port_->recorded().begin(), port_->recorded().end());
        // Emptied after copying, so the next flush does not add the same lines twice.
        port_->clearRecorded();
    }
}

} // namespace host::detail
