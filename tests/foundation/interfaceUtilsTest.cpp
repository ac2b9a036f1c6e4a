/*
 * Exercises the helpers around dialogs: loading nibs, modal runs, modifier keys, menus, view
 * lookup, timers, exceptions and images. Tests of the first group run on the bundle and scripted
 * driver from DialogFixture, and a small nib owner receives outlets and actions. Time, keyboard
 * state and screens are set by hand on shared objects, so nothing depends on the machine's real
 * ones. The image tests make or read encoded bytes, turn them into images and then inspect pixels
 * drawn with cairo.
 */
#include "foundation/interfaceUtils.h"

#include "foundation/log.h"
#include "helpers/DialogFixture.h"
#include "platform/core/Timer.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

class InterfaceUtils : public DialogFixture {};

class Owner : public plat::NibOwner {
public:
    Owner() {
        // The outlet and the action refer to members of this object, so an Owner has to stay where
        // it was built. The name "_panel" must match the outlet attribute in the nib.
        addOutlet("_panel", panel);
        addAction("tick:", [this](plat::UiObject&) { ++ticks; });
    }
    std::shared_ptr<plat::Panel> panel;
    int ticks = 0;
};

TEST_F(InterfaceUtils, LoadingNibs) {
    writeNib("Small", R"(<nib version="1"><panel outlet="_panel" title="small"/></nib>)");
    Owner owner;
    EXPECT_NE(qv::nibWithName("Small", qv::gBundle.get()), nullptr);
    EXPECT_EQ(qv::nibWithName("Small", nullptr), nullptr);
    // A name that climbs out of the resource folder finds nothing.
    EXPECT_EQ(qv::nibWithName("../Small", qv::gBundle.get()), nullptr);
    EXPECT_TRUE(qv::loadNib("Small", owner));
    ASSERT_NE(owner.panel, nullptr);
    EXPECT_EQ(owner.panel->title(), "small");

    Owner other;
    // The alert is scripted before the call that shows it. It is matched by its unfilled format,
    // while the transcript holds the finished message.
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    driver->transcript().clear();
    EXPECT_FALSE(qv::loadNib2(qv::gBundle.get(), "Nowhere", other));
    EXPECT_EQ(other.panel, nullptr);
    ASSERT_EQ(driver->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver->transcript().alerts()[0].message, "Error loading nib: Nowhere");
}

TEST_F(InterfaceUtils, RunModalForNilIsAbortedAndLogged) {
    std::vector<std::string> lines;
    qv::setLogging(true, true);
    // The sink writes to a local vector by reference; TearDown removes it before another test can
    // log.
    qv::setLogEchoSinkForTesting([&](std::string_view l) { lines.emplace_back(l); });
    // A null window is answered with a code and one log line, and not with a crash or an endless
    // run.
    EXPECT_EQ(qv::runModalForWindow(nullptr), -1001);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("::####\trunModalForWindow: NULL\n"), std::string::npos);
}

TEST_F(InterfaceUtils, RunModalClosesTheWindowAlsoWhenSomethingThrows) {
    auto panel = std::make_shared<plat::Panel>();
    // The hook runs inside the modal loop and takes the place of a user who ends the dialog.
    // Without something to stop it, the run would not return code 3.
    plat::Application::shared().setModalStepHook([](plat::ModalSession&) {
        plat::Application::shared().stopModalWithCode(3);
        return true;
    });
    EXPECT_EQ(qv::runModalForWindow(panel.get()), 3);
    EXPECT_FALSE(panel->isVisible());
    plat::Application::shared().setModalStepHook(
        [](plat::ModalSession&) -> bool { throw std::runtime_error("inside"); });
    // The exception has to pass through to the caller, but the window must still be closed and the
    // modal state undone on the way out.
    EXPECT_THROW(qv::runModalForWindow(panel.get()), std::runtime_error);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
}

TEST_F(InterfaceUtils, ModifierKeysAreTheKeyboardsNotTheEvents) {
    const struct {
        const char* label;
        plat::ModifierFlags held;
        bool option, shift, command;
    } cases[] = {
        {"none", plat::ModifierFlags::kNone, false, false, false},
        {"option", plat::ModifierFlags::kOption, true, false, false},
        {"shift and command", plat::ModifierFlags::kShift | plat::ModifierFlags::kCommand, false,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The held keys are set separately from the event sent next, so a helper that looked at
        // the event's own flags would fail the rows with modifiers.
        plat::Application::shared().setCurrentModifierFlags(c.held);
        // The event that triggers the check carries no modifier.
        plat::Application::shared().sendKeyEvent({"x", plat::ModifierFlags::kNone});
        EXPECT_EQ(qv::isOptionKeyPressed(), c.option);
        EXPECT_EQ(qv::isShiftKeyPressed(), c.shift);
        EXPECT_EQ(qv::isCmdKeyPressed(), c.command);
    }
}

TEST_F(InterfaceUtils, PointVisibility) {
    // The usable area runs from y = 40 to y = 780 within a screen 800 high. That is why (10, 20)
    // lies on the screen but does not count as visible.
    plat::Screen::setScreensForTesting(
        {plat::Screen({{0, 0}, {1000, 800}}, {{0, 40}, {1000, 740}})});
    EXPECT_FALSE(qv::ptIsVisible({0, 0}));
    EXPECT_TRUE(qv::ptIsVisible({10, 100}));
    EXPECT_FALSE(qv::ptIsVisible({10, 20})); // the Dock's strip
    EXPECT_FALSE(qv::ptIsVisible({2000, 100}));
    // The screen list is static and would otherwise carry over into later tests.
    plat::Screen::setScreensForTesting({});
}

TEST_F(InterfaceUtils, MenusWithTranslatedTitles) {
    Owner owner;
    auto menu = qv::menuWithDelegate(nullptr, "context", 11);
    EXPECT_EQ(menu->title(), "context");
    EXPECT_EQ(menu->fontSize(), 11);
    // The last argument travels with the item as its represented object and must be read back with
    // the exact type stored, here int.
    auto item = qv::addMenuItem(*menu, "Name:", &owner, "tick:", std::any(7));
    auto tagged = qv::addMenuItem(*menu, "other", 42);
    auto loose = qv::menuItemWithTitle("loose", &owner, "tick:", std::any());
    ASSERT_EQ(menu->numberOfItems(), 2);
    EXPECT_EQ(item->title(), "Name:");
    EXPECT_EQ(item->keyEquivalent(), "");
    EXPECT_EQ(std::any_cast<int>(item->representedObject()), 7);
    // Performing the item looks up "tick:" on the owner, which raises its counter.
    EXPECT_TRUE(item->performAction());
    EXPECT_EQ(owner.ticks, 1);
    EXPECT_EQ(tagged->tag(), 42);
    EXPECT_EQ(tagged->action(), "");
    // This item was only created and not added, so it has no menu and the count above stays at 2.
    EXPECT_EQ(loose->menu(), nullptr);
    EXPECT_EQ(qv::menuWithTitle("t")->numberOfItems(), 0);
}

TEST_F(InterfaceUtils, FindingViews) {
    // A match two levels down in the first subview comes before a later match at the top.
    auto root = std::make_shared<plat::View>();
    auto first = std::make_shared<plat::View>();
    auto middle = std::make_shared<plat::View>();
    auto deep = std::make_shared<plat::View>();
    auto later = std::make_shared<plat::View>();
    deep->setIdentifier("name");
    later->setIdentifier("name");
    middle->addSubview(deep);
    first->addSubview(middle);
    root->addSubview(first);
    root->addSubview(later);
    // The search goes depth first: the whole branch under first is visited before later.
    EXPECT_EQ(qv::viewWithIdentifier(*root, "name"), deep.get());
    EXPECT_EQ(qv::viewWithIdentifier(*root, "none"), nullptr);
    root->setTag(9);
    later->setTag(9);
    // The starting view itself takes part in the search and comes before its descendants.
    EXPECT_EQ(qv::viewWithTag(*root, 9), root.get());

    writeNib("Accessory",
             R"(<nib version="1"><view outlet="view"><textField tag="3" text="ok"/></view></nib>)");
    plat::OpenPanel open;
    // The nib's root must be bound to the outlet "view" for this to find it. For an open panel the
    // view is also disclosed at once.
    auto view = qv::setAccessoryView(open, "Accessory");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(open.accessoryView(), view.get());
    EXPECT_TRUE(open.isAccessoryViewDisclosed());
    plat::SavePanel save;
    EXPECT_NE(qv::setAccessoryView(save, "Accessory"), nullptr);
    EXPECT_NE(save.accessoryView(), nullptr);
    // A missing nib gives null here, and no alert is scripted for it, unlike in the loadNib2 case.
    EXPECT_EQ(qv::setAccessoryView(save, "Missing"), nullptr);
    EXPECT_EQ(qv::viewWithNibName("Missing", qv::gBundle.get()), nullptr);
}

TEST_F(InterfaceUtils, TimersFireInModalRunsAndStopWithTheirTarget) {
    auto owner = std::make_unique<Owner>();
    auto timer = qv::setupTimer(*owner, 0.5, "tick:");
    // Two periods of 0.5 fit into 1.1 seconds, yet the timer fires once when it is late; missed
    // periods are not made up.
    plat::RunLoop::main().advanceClock(1.1);
    plat::RunLoop::main().fireDueTimers(plat::RunLoop::kModalPanelMode);
    EXPECT_EQ(owner->ticks, 1);
    // The timer does not keep its target alive. It notices the loss when it next comes due and
    // invalidates itself, so the clock has to move on before the check.
    owner.reset();
    plat::RunLoop::main().advanceClock(1);
    plat::RunLoop::main().fireDueTimers(plat::RunLoop::kDefaultMode);
    EXPECT_FALSE(timer->isValid()); // nobody left to tell
    Owner again;
    auto second = qv::setupTimer(again, 1, "tick:");
    // The returned null lets a caller stop a timer and clear its own handle in one assignment.
    EXPECT_EQ(qv::stopTimer(second), nullptr);
    EXPECT_FALSE(second->isValid());
}

TEST_F(InterfaceUtils, ExceptionsCarryTheProductName) {
    const plat::Exception e = qv::exceptionWithReason("bad thing");
    EXPECT_EQ(e.name(), "Quorvane");
    EXPECT_STREQ(e.what(), "bad thing");
    EXPECT_TRUE(e.userInfo().isNil());
    try {
        qv::raiseException("row %d of %@", 3, "data.csv");
        // Reached only if the call above returns, which would mean that nothing was thrown.
        FAIL() << "nothing raised";
    } catch (const plat::Exception& raised) {
        EXPECT_EQ(raised.name(), "Quorvane");
        EXPECT_EQ(raised.reason(), "row 3 of data.csv");
    }
    EXPECT_GT(qv::getUsedMemory(), 0.0f);
}

std::vector<std::uint8_t> readFixture(const char* name) {
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector,
    // so callers check the result before relying on it.
    std::ifstream in(std::string(QV_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> pngOf(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<std::uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

TEST_F(InterfaceUtils, ImagesFromDataAndBitmaps) {
    const std::vector<std::uint8_t> jpeg = readFixture("red4x3.jpg");
    ASSERT_GT(jpeg.size(), 100u);
    const std::vector<std::uint8_t> png = pngOf(5, 2);
    const struct {
        const char* label;
        std::vector<std::uint8_t> bytes;
        bool decodes;
        double width, height;
    } cases[] = {
        {"JPEG", jpeg, true, 4, 3},
        {"PNG", png, true, 5, 2},
        {"truncated JPEG",
         {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)},
         false,
         0,
         0},
        {"truncated PNG",
         {png.begin(), png.begin() + static_cast<long>(png.size() / 2)},
         false,
         0,
         0},
        {"JPEG header only", {jpeg.begin(), jpeg.begin() + 3}, false, 0, 0},
        {"text", {'h', 'i'}, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    // Damaged data must give no image at all: half a file does not produce a partly decoded
    // picture.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto image = qv::imageWithData(&c.bytes);
        // Fatal on purpose, so that a wrong result stops the test before the sizes are compared.
        ASSERT_EQ(image != nullptr, c.decodes);
        if (image) {
            EXPECT_EQ(image->size().width, c.width);
            EXPECT_EQ(image->size().height, c.height);
            ASSERT_NE(image->bitmap(), nullptr);
        }
    }
    EXPECT_EQ(qv::imageWithData(nullptr), nullptr);

    auto decoded = qv::imageWithData(&jpeg);
    const plat::Bitmap& bits = *decoded->bitmap();
    EXPECT_EQ(bits.colorSpace(), plat::Bitmap::ColorSpace::kRGB);
    // The limits are loose because JPEG is lossy and pure red does not come back exactly.
    EXPECT_GT(bits.data()[0], 200); // red
    EXPECT_LT(bits.data()[1], 60);

    auto bitmap = plat::Bitmap::create(2, 2, 8, plat::Bitmap::ColorSpace::kGray, true);
    ASSERT_NE(bitmap, nullptr);
    // Two pixels with one gray and one alpha byte each make 4 bytes per row.
    EXPECT_EQ(bitmap->bytesPerRow(), 4);
    auto fromBitmap = qv::imageWithBitmap(bitmap.get());
    ASSERT_NE(fromBitmap, nullptr);
    EXPECT_NE(fromBitmap->bitmap().get(), bitmap.get()); // a copy
    EXPECT_EQ(qv::imageWithBitmap(nullptr), nullptr);
    EXPECT_EQ(plat::Bitmap::create(0, 2, 8, plat::Bitmap::ColorSpace::kRGB, false), nullptr);
    // 2^20 by 2^20 pixels with three bytes each would need 3 * 2^40 bytes, so creation is refused
    // instead of attempted.
    EXPECT_EQ(plat::Bitmap::create(1 << 20, 1 << 20, 8, plat::Bitmap::ColorSpace::kRGB, false),
              nullptr);
    EXPECT_EQ(qv::imageWithSize(12)->size(), (plat::Size{12, 12}));
    // An image made from a size alone has dimensions but no pixels yet.
    EXPECT_EQ(qv::imageWithSize(plat::Size{3, 4})->bitmap(), nullptr);
}

TEST_F(InterfaceUtils, DrawInRectScalesIntoTheCurrentContext) {
    const std::vector<std::uint8_t> jpeg = readFixture("red4x3.jpg");
    auto image = qv::imageWithData(&jpeg);
    ASSERT_NE(image, nullptr);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(target);
    auto pixel = [&](int x, int y) {
        // Cairo may hold drawing back, so the surface is flushed before its memory is read. The
        // stride counts bytes, and one ARGB32 pixel takes 4 of them.
        cairo_surface_flush(target);
        const auto* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    };
    qv::drawInRect(image.get(), {{0, 0}, {20, 20}}); // no current context: nothing
    EXPECT_EQ(pixel(5, 5), 0u);
    {
        // The context is current from here to the end of the block, which is how drawInRect finds
        // its target without being given one.
        plat::GraphicsContext context(cr);
        EXPECT_EQ(plat::GraphicsContext::current(), &context);
        // The 4 by 3 picture is stretched over 10 by 10, so (5, 5) is covered and (15, 15) stays
        // empty.
        qv::drawInRect(image.get(), {{0, 0}, {10, 10}});
    }
    EXPECT_EQ(plat::GraphicsContext::current(), nullptr);
    const std::uint32_t inside = pixel(5, 5);
    EXPECT_EQ(inside >> 24, 0xFFu);         // opaque
    EXPECT_GT((inside >> 16) & 0xFF, 200u); // red
    EXPECT_EQ(pixel(15, 15), 0u);           // outside the rectangle
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

} // namespace

namespace {

// Samples smaller than a byte are packed from the highest bit down. In the 1-bit row 0x80 is a 1
// followed by a 0, so the first pixel is white and the second black. In the RGB row two pixels of
// three 4-bit samples fill exactly 3 bytes.
TEST_F(InterfaceUtils, DrawInRectReadsPackedSamples) {
    struct Row {
        const char* label;
        long bits;
        plat::Bitmap::ColorSpace space;
        std::vector<std::uint8_t> data; // two pixels
    } rows[] = {
        {"1-bit gray", 1, plat::Bitmap::ColorSpace::kGray, {0x80}},
        {"2-bit gray", 2, plat::Bitmap::ColorSpace::kGray, {0xC0}},
        {"4-bit RGB", 4, plat::Bitmap::ColorSpace::kRGB, {0xFF, 0xF0, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto bitmap = plat::Bitmap::create(2, 1, row.bits, row.space, false);
        ASSERT_NE(bitmap, nullptr);
        // Guards the assignment below, which replaces the whole buffer and must keep the size the
        // bitmap was created with.
        ASSERT_EQ(bitmap->data().size(), row.data.size());
        bitmap->data() = row.data;
        // The image takes a copy of the bitmap, so the samples have to be in place before this
        // call.
        const auto image = qv::imageWithBitmap(bitmap.get());
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
        cairo_t* cr = cairo_create(target);
        {
            plat::GraphicsContext context(cr);
            qv::drawInRect(image.get(), {{0, 0}, {2, 1}});
        }
        cairo_surface_flush(target);
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target));
        // The target is as large as the image, so pixels map one to one and exact values can be
        // compared.
        EXPECT_EQ(pixels[0], 0xFFFFFFFFu); // white
        EXPECT_EQ(pixels[1], 0xFF000000u); // black
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
}

} // namespace
