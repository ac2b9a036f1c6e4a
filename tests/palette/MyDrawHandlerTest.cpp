/*
 * Checks the labels that the draw handler puts on numbered items, both by feeding it hand-made
 * spread and shape events and by letting the host's dispatcher reach it during a view rendering or
 * a PDF export. The handler lives in a boss made in SetUp, next to a document with two numbered
 * items and one that has an OMR number only. Drawing goes to a recording port, whose lines are
 * compared as exact text with what label() computes from the item's bounds and the font's measured
 * width. A test that registers the handler unregisters it before TearDown releases it. The
 * remaining tests cover starting and stopping without a handler and the drawing of OMR marks.
 */
#include "palette/MyDrawHandler.h"

#include "PaletteFixture.h"
#include "document/dataNode.h"
#include "document/pageItems.h"
#include "host/CairoGraphicsPort.h"
#include "host/ExecutionContext.h"
#include "host/HostBoss.h"
#include "host/IFontMgr.h"
#include "host/IPDFExportProvider.h"
#include "host/PMString.h"
#include "host/ServiceRegistry.h"
#include "host/TaskInfo.h"
#include "host/layoutRender.h"
#include "palette/paletteHandlers.h"
#include "platform/core/childProcess.h"

#include <charconv>
#include <memory>

namespace {

// Counterpart of the release() in SetUp: the boss keeps a bare pointer and calls this to end it.
// The cast back to the concrete type comes first, so that the unique_ptr deletes a MyDrawHandler
// when it goes out of scope.
void destroyHandler(host::IPMUnknown* component) {
    std::unique_ptr<qv::MyDrawHandler> owned(static_cast<qv::MyDrawHandler*>(component));
}

std::string number(double v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

class MyDrawHandlerTest : public PaletteFixture {
protected:
    void SetUp() override {
        PaletteFixture::SetUp();
        boss = host::HostBoss::create(0x7F03);
        auto* hostBoss = static_cast<host::HostBoss*>(boss.get());
        hostBoss->addImplementation(host::kIID::kDrwEvtHandler,
                                    std::make_unique<qv::MyDrawHandler>(boss.get()).release(),
                                    &destroyHandler);
        handler = host::InterfacePtr<host::IDrwEvtHandler>(boss.get());
        builder.emplace(true);
        // The order of these calls fixes the indexes used with item(): 0 is the graphic frame with
        // number and column, 1 the text frame with a number only, 2 the OMR frame.
        builder->pages(1)
            .graphicFrame({300, 40, 400, 140})
            .textFrame({50, 300, 250, 400}, u"Dear")
            .graphicFrame({50, 500, 150, 600});
        qv::setFrameNumberForFrame(item(0), 12);
        qv::setColNameForFrame(item(0), std::string("Photo"));
        qv::setFrameNumberForFrame(item(1), 12);
        qv::setOmrNumberForFrame(item(2), 3); // an OMR number alone: no label
    }
    void TearDown() override {
        // The interface pointer goes before the boss that owns the implementation, and both go
        // before the base class resets the host.
        handler.reset();
        boss.reset();
        PaletteFixture::TearDown();
    }
    host::UIDRef item(size_t i) const { return builder->items().GetRef(i); }
    host::Window& window() const { return *host::GetApplication().windows().front(); }

    // One spread's events for the items, through a recording port; what was drawn.
    std::vector<std::string> draw(const std::vector<host::UIDRef>& items, int32_t flags,
                                  host::DrawOutput output, const host::LayoutView* view) {
        host::CairoGraphicsPort port(nullptr, true);
        host::GraphicsData context{&port, view, output};
        host::DrawEventData spread{builder->spread(0), flags, &context};
        // The handler has to answer false to all three kinds of event, including the shapes it
        // draws a label for.
        EXPECT_FALSE(handler->HandleDrawEvent(host::kDrawEvent::kBeginSpread, &spread));
        for (const host::UIDRef& i : items) {
            host::DrawEventData shape{i, flags, &context};
            EXPECT_FALSE(handler->HandleDrawEvent(host::kDrawEvent::kDrawShape, &shape));
        }
        EXPECT_FALSE(handler->HandleDrawEvent(host::kDrawEvent::kEndSpread, &spread));
        return port.recorded();
    }
    // What the label of an item should be at the scale.
    std::vector<std::string> label(const host::UIDRef& i, const std::string& text, double scale) {
        // The view multiplies by the scale, so dividing here keeps the size on screen constant: 12
        // at scale 1, 6 at scale 2. The width is measured at this reduced size and shrinks with
        // it.
        const double size = 12 / scale;
        const double w = host::GetFontMgr()
                             ->QueryFontInstance("Helvetica", size)
                             ->MeasureWidth(host::PMString::fromUtf8(text).text());
        const host::PMRect b = qv::boundsForFrame(i, false);
        // The edges are narrowed to float before the inset of 2 is applied. The recorded lines are
        // compared digit by digit, so a sum made wholly in double could differ in the last places.
        const double x = static_cast<float>(b.right) - 2.0f;
        const double y = static_cast<float>(b.top) + 2.0f;
        // The text is right-aligned: it starts its own width to the left of x, on a white box one
        // unit wider than the text. With a right edge of 400 and a top of 40 at scale 1, the text
        // ends at 398, the box starts at 42 and the baseline is at 52.
        return {"rect " + number(x - w) + " " + number(y) + " " + number(w + 1) + " " +
                    number(size) + " gray 1",
                "text \"" + text + "\" at " + number(x - w) + " " + number(y + 10 / scale) +
                    " size " + number(size) + " rgb 1 0 0"};
    }

    host::InterfacePtr<host::IPMUnknown> boss;
    host::InterfacePtr<host::IDrwEvtHandler> handler;
};

TEST_F(MyDrawHandlerTest, NumberedItemsGetTheirLabelOnScreenOnly) {
    // Four lines are expected in all, a box and a text for each of the first two items. The third
    // item is sent as well but adds nothing.
    auto both = label(item(0), "Photo#12", 1);
    const auto unbound = label(item(1), "#12", 1);
    both.insert(both.end(), unbound.begin(), unbound.end());
    // Labels appear for the flags 0 and 0x800 alone. The 0x801 case shows that having 0x800 set
    // does not make up for another flag, and the last two that the output must be the screen even
    // when the flags fit.
    const struct {
        const char* label;
        int32_t flags;
        host::DrawOutput output;
        std::vector<std::string> drawn;
    } cases[] = {
        {"flags 0 on screen", 0, host::DrawOutput::kScreen, both},
        {"flags 0x800 on screen", 0x800, host::DrawOutput::kScreen, both},
        {"other flags", 0x1, host::DrawOutput::kScreen, {}},
        {"other flags with 0x800", 0x801, host::DrawOutput::kScreen, {}},
        {"print", 0, host::DrawOutput::kPrint, {}},
        {"export", 0, host::DrawOutput::kExport, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(draw({item(0), item(1), item(2)}, c.flags, c.output, &window().view()), c.drawn);
    }
}

TEST_F(MyDrawHandlerTest, TheLabelKeepsItsScreenSizeAtAnyZoom) {
    window().view().SetZoom(2);
    const auto drawn = draw({item(1)}, 0, host::DrawOutput::kScreen, &window().view());
    EXPECT_EQ(drawn, label(item(1), "#12", 2));
    ASSERT_EQ(drawn.size(), 2u);
    // At 200 % the box is 6 high, the baseline 5 below its top, the inset still 2.
    const host::PMRect b = qv::boundsForFrame(item(1), false);
    // These searches use figures worked out by hand, so a mistake shared by label() and the
    // handler would still be noticed.
    EXPECT_NE(drawn[0].find(" " + number(b.top + 2) + " "), std::string::npos) << drawn[0];
    EXPECT_NE(drawn[0].find(" 6 gray 1"), std::string::npos) << drawn[0];
    EXPECT_NE(drawn[1].find(" " + number(b.top + 2 + 5) + " size 6 "), std::string::npos)
        << drawn[1];

    EXPECT_EQ(draw({item(1)}, 0, host::DrawOutput::kScreen, nullptr), label(item(1), "#12", 1))
        << "without a view the scale is 1";
    // Set only after the last call of label(), which needs the font manager itself. Without one
    // the handler cannot measure the text and must draw neither box nor text.
    host::testing::faults().noFontManager = true;
    EXPECT_TRUE(draw({item(1)}, 0, host::DrawOutput::kScreen, nullptr).empty());
}

TEST_F(MyDrawHandlerTest, RegistersTheThreeEventsAndUnregistersThemAgain) {
    host::IDrwEvtDispatcher& dispatcher = *host::GetExecutionContext().QueryDrawEventDispatcher();
    handler->Register(&dispatcher);
    EXPECT_EQ(dispatcher.GetRegistrationCount(), 3);
    for (host::ClassID code : {10501u, 10518u, 10502u}) {
        EXPECT_TRUE(dispatcher.IsRegistered(handler.get(), code)) << code;
    }
    // The interface has no eventName, so the concrete class is needed. The names must belong to
    // the codes registered above, and a code next to them, 10503, has none.
    const auto* mine = dynamic_cast<const qv::MyDrawHandler*>(handler.get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->eventName(10518), "drawShape");
    EXPECT_EQ(mine->eventName(10501), "beginSpread");
    EXPECT_EQ(mine->eventName(10502), "endSpread");
    EXPECT_EQ(mine->eventName(10503), std::nullopt);

    // The host's own drawing of the view reaches the handler in spread order.
    std::vector<std::string> trace;
    ASSERT_EQ(host::renderLayoutView(window(), 0, dir / "view.png", &trace), host::kSuccess);
    auto expected = label(item(0), "Photo#12", 1);
    const auto second = label(item(1), "#12", 1);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(trace, expected);

    handler->UnRegister(&dispatcher);
    EXPECT_EQ(dispatcher.GetRegistrationCount(), 0);
    // The trace still holds the lines of the first rendering when it is passed again, so finding
    // it empty shows that nothing was drawn and that the old lines are gone.
    ASSERT_EQ(host::renderLayoutView(window(), 0, dir / "view.png", &trace), host::kSuccess);
    EXPECT_TRUE(trace.empty());
}

TEST_F(MyDrawHandlerTest, StoppingWithoutAHandlerStillRedrawsEveryDocument) {
    host::testing::DocBuilder other(false);
    other.pages(1);
    // Building the documents may already have invalidated them, so the counts are compared as
    // differences. Two stops must add two to both documents, although there was no handler to
    // remove either time.
    const int32_t before = host::GetApplication().invalidationCount(builder->db());
    const int32_t otherBefore = host::GetApplication().invalidationCount(other.db());
    qv::stopDrawHandler();
    qv::stopDrawHandler();
    EXPECT_EQ(host::GetApplication().invalidationCount(builder->db()), before + 2);
    EXPECT_EQ(host::GetApplication().invalidationCount(other.db()), otherBefore + 2);
    EXPECT_EQ(qv::eventStrForMsg(10501), std::nullopt);
    // No loaded plug-in declares the handler's boss here: the start makes nothing.
    qv::startDrawHandler();
    EXPECT_EQ(host::GetExecutionContext().QueryDrawEventDispatcher()->GetRegistrationCount(), 0);
}

TEST_F(MyDrawHandlerTest, OMRFramesAreLoggedAndMarkedInBlack) {
    host::CairoGraphicsPort port(nullptr, true);
    qv::drawOMRFrames({{item(2), 0, 3}}, &port);
    const host::PMRect b = qv::boundsForFrame(item(2), false);
    std::vector<std::string> expected;
    // Slot i lies 9 * i below the frame's top. With slot 5 off, the marks are at 0, 9, 18, 27, 36,
    // 54 and 63, and the gap at 45 must not be closed up.
    const bool marks[8] = {true, true, true, true, true, false, true, true}; // 3: bits 0, 1
    for (int i = 0; i < 8; ++i) {
        if (marks[i]) {
            expected.push_back("rect " + number(b.left) + " " + number(b.top + 9 * i) +
                               " 28.913385 0.72 gray 0");
        }
    }
    EXPECT_EQ(port.recorded(), expected);
    qv::drawOMRFrames({{item(2), 0, 3}}, nullptr); // no port: nothing drawn, nothing broken
}

// An export that sends draw events (the host's test switch) with the handler registered, as
// while the palette is open: the labels stay out of the PDF.
TEST_F(MyDrawHandlerTest, AnExportWithTheHandlerRegisteredHasNoLabels) {
    host::IDrwEvtDispatcher& dispatcher = *host::GetExecutionContext().QueryDrawEventDispatcher();
    handler->Register(&dispatcher);
    host::testing::faults().exportDrawEvents = true;
    // Asks for the export to be done synchronously; the file is read only after the task has
    // reported that it is done.
    host::GetApplication().setSynchronousExport(true);
    host::InterfacePtr<host::IPMUnknown> exporter(
        host::GetApplication().serviceRegistry().QueryServiceProviderByClassID(
            host::kService::kExportProvider, host::kCmd::kPDFExportProvider));
    host::InterfacePtr<host::IPDFExportProvider> provider(exporter.get());
    ASSERT_TRUE(provider);
    const std::filesystem::path pdf = dir / "out.pdf";
    host::TaskInfo task;
    provider->ExportToFile(host::IDFile(pdf.string()), builder->db()->document(), nullptr,
                           host::PMString(u"PDF"), host::K2::kSuppressUI, task);
    ASSERT_EQ(task.WaitForTask(), host::TaskInfo::kDone);
    const auto text = plat::runProcess("/usr/bin/pdftotext", {pdf.string(), "-"});
    ASSERT_TRUE(text);
    // Without this check an empty page would pass the next one too. The text frame that holds
    // "Dear" is also the one labelled "#12", so its label would be in the extracted text if it had
    // been drawn.
    EXPECT_NE(text->standardOutput.find("Dear"), std::string::npos) << "the page is there";
    EXPECT_EQ(text->standardOutput.find("#12"), std::string::npos);
    handler->UnRegister(&dispatcher);
}

} // namespace
