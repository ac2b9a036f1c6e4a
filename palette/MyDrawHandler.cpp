/*
 * Draws frame-number labels over page items while the host draws a spread on screen. Registration
 * asks the dispatcher for three events. The start of a spread stores its context and port, the
 * shape events in between draw through them, and the end drops both. Label text and geometry come
 * from helper functions; the code here supplies the view scale, the frame bounds and the measured
 * text width.
 */
#include "palette/MyDrawHandler.h"

#include "document/dataNode.h"
#include "document/pageItems.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IFontMgr.h"
#include "host/IGraphicsPort.h"
#include "host/InterfaceFactory.h"
#include "host/LayoutView.h"
#include "host/PMString.h"
#include "palette/frameLabels.h"
#include "palette/plugInIDs.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qv {

namespace {

host::InterfaceFactory<MyDrawHandler> gMyDrawHandlerFactory(kMyDrawHandlerImpl);

constexpr int32_t kDrawPriority = 4;
constexpr int32_t kPlainDrawing = 0;
constexpr int32_t kPartDrawing = 0x800;
constexpr const char* kLabelFont = "Helvetica";

const struct {
    host::ClassID code;
    const char* name;
} kEvents[] = {
    {host::kDrawEvent::kBeginSpread, "beginSpread"},
    {host::kDrawEvent::kDrawShape, "drawShape"},
    {host::kDrawEvent::kEndSpread, "endSpread"},
};

// Saturates instead of wrapping: 2147483648 would turn negative in 32 bits and fail the test for 1
// or more in drawShape, while clamped to 2147483647 it still gets a label.
int32_t clamped(int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

MyDrawHandler::MyDrawHandler(host::IPMUnknown* boss) : CPMUnknown(boss) {}

void MyDrawHandler::Register(host::IDrwEvtDispatcher* dispatcher) {
    if (dispatcher == nullptr) {
        return;
    }
    // Each code is recorded as decimal text along with its registration, because UnRegister works
    // from these keys and not from kEvents.
    for (const auto& e : kEvents) {
        events_.set(std::to_string(e.code), plat::Value(e.name));
        dispatcher->Register(this, e.code, kDrawPriority);
    }
}

void MyDrawHandler::UnRegister(host::IDrwEvtDispatcher* dispatcher) {
    if (dispatcher == nullptr) {
        return;
    }
    for (const std::string& key : events_.keys()) {
        host::ClassID code = 0;
        // The key must parse back to the number it was made from; one that does not is passed
        // over. The entries stay in events_, so eventName still answers after this.
        if (std::from_chars(key.data(), key.data() + key.size(), code).ec == std::errc()) {
            dispatcher->UnRegister(this, code);
        }
    }
}

std::optional<std::string> MyDrawHandler::eventName(host::ClassID code) const {
    const plat::Value entry = events_.get(std::to_string(code));
    const std::string* name = entry.asString();
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

bool MyDrawHandler::HandleDrawEvent(host::ClassID eventID, void* eventData) {
    const auto* data = static_cast<const host::DrawEventData*>(eventData);
    // Flag values other than these two are turned away before the event is looked at, so they
    // neither draw nor touch the stored context.
    if (data == nullptr || data->context == nullptr ||
        (data->flags != kPlainDrawing && data->flags != kPartDrawing)) {
        return false;
    }
    if (host::IsPrintingOrExporting(data->context) ||
        data->context->output != host::DrawOutput::kScreen) {
        return false;
    }
    switch (eventID) {
    case host::kDrawEvent::kBeginSpread:
        // drawShape events find their port here, not in their own event data.
        context_ = data->context;
        port_ = data->context->port;
        break;
    case host::kDrawEvent::kDrawShape:
        drawShape(*data);
        break;
    case host::kDrawEvent::kEndSpread:
        // Nothing is drawn; the spread's context is not ours to keep past its end.
        context_ = nullptr;
        port_ = nullptr;
        break;
    default:
        break;
    }
    return false;
}

void MyDrawHandler::drawShape(const host::DrawEventData& data) {
    const MyDrawData draw{data.item, clamped(frameNumberForFrame(data.item)),
                          clamped(omrNumberForFrame(data.item))};
    // An item with only an OMR number gets no label.
    if (draw.frameNum >= 1) {
        drawLabel(draw);
    }
}

void MyDrawHandler::drawLabel(const MyDrawData& data) {
    if (port_ == nullptr || context_ == nullptr) {
        // Without a beginSpread that got through the checks there is no port, and the shape stays
        // unlabelled.
        return;
    }
    const double scale = labelScale(context_->view ? context_->view->GetXScale() : 1.0);
    const host::IFontMgr* fonts = host::GetFontMgr();
    if (fonts == nullptr) {
        return;
    }
    // Dividing by the scale offsets the view's zoom: at a scale of 2 the type is set at 6, which
    // shows as 12. The instance queried below must have the same font and size, or the measured
    // width would not fit the drawn text.
    port_->selectfont(kLabelFont, 12 / scale);
    const std::unique_ptr<host::IFontInstance> font =
        fonts->QueryFontInstance(kLabelFont, 12 / scale);
    if (!font) {
        return;
    }
    // The text is needed before the layout, since its width decides the box; frameLabel then gets
    // the same column name and number.
    const std::string text = frameLabelText(colNameForFrame(data.item), data.frameNum);
    const double advance = font->MeasureWidth(host::PMString::fromUtf8(text).text());
    const FrameLabel label = frameLabel(colNameForFrame(data.item), data.frameNum, scale,
                                        boundsForFrame(data.item, false), advance);
    // The white box goes down first, as filling it after the text would cover the label.
    port_->setgray(1.0);
    port_->rectangle(label.boxX, label.boxY, label.boxWidth, label.boxHeight);
    port_->fill();
    port_->setrgbcolor(1, 0, 0);
    port_->moveto(label.textX, label.baseline);
    port_->show(label.text);
}

} // namespace qv
