/*
 * Tests how draw events reach registered handlers, first by dispatching them directly, then by
 * rendering a layout view to PNG and by exporting to PDF. A recording handler appends one line per
 * event to a log owned by the fixture, and can also paint through the port that comes with the
 * event. The tests compare the log with the expected order of events, then look for the handler's
 * paint in the output: pixels in the PNG, extracted text in the PDF. A handler has to be
 * registered for an event code before the dispatch, render or export that should reach it.
 */
#include "HostFixture.h"

#include "host/Application.h"
#include "host/CPMUnknown.h"
#include "host/DrawEventData.h"
#include "host/ExecutionContext.h"
#include "host/HostBoss.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IGraphicsPort.h"
#include "host/IPDFExportProvider.h"
#include "host/ServiceRegistry.h"
#include "host/TaskInfo.h"
#include "host/Window.h"
#include "host/layoutRender.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/faults.h"
#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace host;

// Records the events it gets; paints a red 4 x 4 square inside each shape's top-right corner
// and writes "mark" there.
class RecordingDrawHandler : public CPMUnknown<IDrwEvtHandler> {
public:
    RecordingDrawHandler(IPMUnknown* boss, std::string name, std::vector<std::string>& log,
                         bool takes)
        : CPMUnknown(boss), name_(std::move(name)), log_(log), takes_(takes) {}
    void Register(IDrwEvtDispatcher*) override {}
    void UnRegister(IDrwEvtDispatcher*) override {}
    bool HandleDrawEvent(ClassID eventID, void* eventData) override {
        const auto* data = static_cast<const DrawEventData*>(eventData);
        const char* output = data->context->output == DrawOutput::kScreen   ? "screen"
                             : data->context->output == DrawOutput::kExport ? "export"
                                                                            : "print";
        // Builds lines such as "h 10518 7 screen view": name, event, item UID and output, with "
        // view" and " flags" added only when a view is present or the flags are nonzero. The tests
        // compare these strings whole, so a change of format breaks them.
        log_.push_back(name_ + " " + std::to_string(eventID) + " " +
                       std::to_string(data->item.GetUID()) + " " + output +
                       (data->context->view != nullptr ? " view" : "") +
                       (data->flags != 0 ? " flags" : ""));
        // Painting needs a bounds function. Without one the handler only records and never touches
        // the port, which lets the first test dispatch with a default-constructed context.
        if (eventID == kDrawEvent::kDrawShape && bounds) {
            IGraphicsPort* port = data->context->port;
            const PMRect b = bounds(data->item);
            port->setrgbcolor(1, 0, 0);
            // For a shape with right edge 120 and top 20 this gives x 115, y 21, so the square
            // ends at x 119, one unit inside the right edge.
            port->rectangle(b.right - 5, b.top + 1, 4, 4);
            port->fill();
            port->selectfont("Helvetica", 10);
            port->moveto(b.left + 2, b.top + 12);
            port->show("mark");
        }
        return takes_;
    }
    // Maps an item to the rectangle to paint in. It is empty until a test assigns it after
    // creating the handler.
    std::function<PMRect(const UIDRef&)> bounds;

private:
    std::string name_;
    // A reference to the fixture's vector, so several handlers write into one log and their
    // relative order can be checked.
    std::vector<std::string>& log_;
    // The answer given to every event; true stops the dispatch before later handlers run.
    bool takes_;
};

class DrawEventsTest : public HostTest {
protected:
    // Puts a recording handler on a new boss and returns the boss's handler interface. Ownership
    // of the component passes from the unique_ptr to the boss at release(), and the callback given
    // with it deletes the component by wrapping it in a unique_ptr again.
    InterfacePtr<IDrwEvtHandler> makeHandler(const std::string& name, bool takes = false) {
        InterfacePtr<IPMUnknown> boss = HostBoss::create(0x7F10);
        auto component = std::make_unique<RecordingDrawHandler>(boss.get(), name, log, takes);
        static_cast<HostBoss*>(boss.get())
            ->addImplementation(kIID::kDrwEvtHandler, component.release(), [](IPMUnknown* p) {
                std::unique_ptr<RecordingDrawHandler> owned(static_cast<RecordingDrawHandler*>(p));
            });
        return InterfacePtr<IDrwEvtHandler>(boss.get());
    }
    IDrwEvtDispatcher& dispatcher() { return *GetExecutionContext().QueryDrawEventDispatcher(); }
    // Registers one handler under three codes, so the log sizes checked later count only spread
    // begin, shape and spread end events.
    void registerAll(IDrwEvtHandler* h, int32_t priority) {
        for (ClassID code :
             {kDrawEvent::kBeginSpread, kDrawEvent::kDrawShape, kDrawEvent::kEndSpread}) {
            dispatcher().Register(h, code, priority);
        }
    }
    std::vector<std::string> log;
    fs::path dir = qvtest::makeTempDir("drawEvents");
};

TEST_F(DrawEventsTest, HandlersRunByPriorityUntilOneAnswersTrue) {
    auto low = makeHandler("low");
    auto high = makeHandler("high", true);
    auto alsoHigh = makeHandler("alsoHigh");
    dispatcher().Register(low.get(), 10518, 1);
    // Shares priority 4 with "high" but is registered first, so it runs first. It answers false,
    // "high" then answers true, and "low" at priority 1 is not reached.
    dispatcher().Register(alsoHigh.get(), 10518, 4);
    dispatcher().Register(high.get(), 10518, 4);
    dispatcher().Register(high.get(), 10518, 4); // once only
    EXPECT_EQ(dispatcher().GetRegistrationCount(), 3);
    GraphicsData context;
    DrawEventData data{UIDRef::gNull, 0, &context};
    EXPECT_TRUE(dispatcher().DispatchDrawEvent(10518, &data));
    EXPECT_EQ(log, (std::vector<std::string>{"alsoHigh 10518 0 screen", "high 10518 0 screen"}));

    log.clear();
    // With "high" gone nobody answers true, so the dispatch goes on to "low" and returns false.
    dispatcher().UnRegister(high.get(), 10518);
    EXPECT_FALSE(dispatcher().DispatchDrawEvent(10518, &data));
    EXPECT_EQ(log, (std::vector<std::string>{"alsoHigh 10518 0 screen", "low 10518 0 screen"}));
    EXPECT_FALSE(dispatcher().DispatchDrawEvent(10501, &data)) << "nobody registered for it";
}

TEST_F(DrawEventsTest, TheLayoutViewSendsTheSpreadsEventsAndDrawsThemToPNG) {
    host::testing::DocBuilder b;
    b.pages(2).textFrame({20, 20, 120, 80}, u"Hi").graphicFrame({200, 20, 300, 120});
    b.graphicFrame({20, 200, 60, 240}).graphicFrame({80, 200, 120, 240}).group(2);
    const UIDList items = b.items();
    auto handler = makeHandler("h");
    auto* recorder = dynamic_cast<RecordingDrawHandler*>(handler.get());
    const PMRect bounds[] = {{20, 20, 120, 80}, {200, 20, 300, 120}};
    // Every item other than the text frame gets the second rectangle, so the group's members paint
    // at the graphic frame's corner too. Only the first two trace entries are checked.
    recorder->bounds = [&](const UIDRef& item) {
        return item.GetUID() == items[0] ? bounds[0] : bounds[1];
    };
    registerAll(handler.get(), 4);
    Window& window = *GetApplication().windows().front();
    window.view().SetZoom(2);

    std::vector<std::string> trace;
    const fs::path png = dir / "page1.png";
    ASSERT_EQ(renderLayoutView(window, 0, png, &trace), kSuccess);
    // Stops the test here if the log is too short, since the lines below index into it.
    ASSERT_GE(log.size(), 6u);
    const std::string spread = std::to_string(b.spread(0).GetUID());
    EXPECT_EQ(log.front(), "h 10501 " + spread + " screen view");
    EXPECT_EQ(log.back(), "h 10502 " + spread + " screen view");
    EXPECT_EQ(log[1], "h 10518 " + std::to_string(items[0]) + " screen view");
    EXPECT_EQ(log[2], "h 10518 " + std::to_string(items[1]) + " screen view");
    // One begin, two frames, two group members and one end make six.
    EXPECT_EQ(log.size(), 6u) << "the group's two members each, not the group";
    // Trace coordinates stay in document units: the zoom of 2 shows only in the PNG's size and
    // pixel positions.
    EXPECT_EQ(trace.front(), "rect 115 21 4 4 rgb 1 0 0");
    EXPECT_EQ(trace[1], "text \"mark\" at 22 32 size 10 rgb 1 0 0");

    // Red just inside the text frame's top-right corner, at zoom 2; white paper elsewhere.
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 2 * 612);
    cairo_surface_flush(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Steps by rows of stride bytes, which may be longer than width times 4, and masks off the top
    // byte to leave the RGB value.
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, pixels + y * stride + x * 4, 4);
        return v & 0xffffffu;
    };
    // The square covers x 115 to 119 and y 21 to 25, so (117, 23) is its centre, pixel (234, 46)
    // at zoom 2.
    EXPECT_EQ(pixel(2 * 117, 2 * 23), 0xff0000u);
    EXPECT_EQ(pixel(2 * 160, 2 * 600), 0xffffffu);
    cairo_surface_destroy(image);

    log.clear();
    EXPECT_EQ(renderLayoutView(window, 2, dir / "none.png", nullptr), kOutOfRange);
    // At this zoom the 612-unit width would need 612000 pixels.
    window.view().SetZoom(1000);
    EXPECT_EQ(renderLayoutView(window, 0, dir / "huge.png", nullptr), kOutOfRange);
    // Back to a size that can be rendered, so that the missing directory is what makes the next
    // call fail.
    window.view().SetZoom(1);
    EXPECT_EQ(renderLayoutView(window, 0, dir / "missing" / "x.png", nullptr), kFileWriteErr);
    EXPECT_FALSE(fs::exists(dir / "none.png"));
    EXPECT_FALSE(fs::exists(dir / "huge.png"));
}

TEST_F(DrawEventsTest, ExportsSendDrawEventsOnlyUnderTheTestSwitch) {
    host::testing::DocBuilder b;
    b.pages(1).graphicFrame({200, 20, 300, 120});
    auto handler = makeHandler("h");
    dynamic_cast<RecordingDrawHandler*>(handler.get())->bounds = [](const UIDRef&) {
        return PMRect{200, 20, 300, 120};
    };
    registerAll(handler.get(), 4);
    GetApplication().setSynchronousExport(true);
    InterfacePtr<IPMUnknown> boss(GetApplication().serviceRegistry().QueryServiceProviderByClassID(
        kService::kExportProvider, kCmd::kPDFExportProvider));
    InterfacePtr<IPDFExportProvider> provider(boss.get());
    ASSERT_TRUE(provider);
    // The same handler stays registered for both passes, so the switch alone accounts for the
    // difference.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        host::testing::faults().exportDrawEvents = on;
        log.clear();
        const fs::path pdf = dir / (on ? "on.pdf" : "off.pdf");
        TaskInfo task;
        provider->ExportToFile(IDFile(pdf.string()), b.db()->document(), nullptr, PMString(u"PDF"),
                               K2::kSuppressUI, task);
        ASSERT_EQ(task.WaitForTask(), TaskInfo::kDone);
        // The "-" sends the extracted text to standard output, where the handler's "mark" can be
        // searched for.
        const auto text = plat::runProcess("/usr/bin/pdftotext", {pdf.string(), "-"});
        ASSERT_TRUE(text);
        if (on) {
            // Spread begin, the single frame and spread end, which makes log[1] the shape event.
            ASSERT_EQ(log.size(), 3u);
            EXPECT_NE(log[1].find(" export"), std::string::npos) << log[1];
            EXPECT_EQ(log[1].find(" view"), std::string::npos) << "an export has no view";
            EXPECT_NE(text->standardOutput.find("mark"), std::string::npos);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(text->standardOutput.find("mark"), std::string::npos);
        }
    }
}

} // namespace
