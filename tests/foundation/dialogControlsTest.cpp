/*
 * Exercises reading and writing dialog controls through the qv::setControl and qv::getControl
 * functions, with a dialog loaded from a nib. The fixture loads the nib into a controller and runs
 * its modal setup, and the tests then address controls by tag or by pointer. Text, values and
 * enabled state live in the control itself, while the unit and the limits of a numeric field live
 * in a record that the controller keeps per tag. Several tests write through one route and read
 * through another, to show that both reach the same state.
 */
#include "foundation/dialogControls.h"

#include "foundation/QuorvaneDlgController.h"
#include "foundation/interfaceUtils.h"
#include "foundation/nibDialogs.h"
#include "helpers/DialogFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <array>
#include <cmath>

namespace {

// The dialog loaded and wired as a modal run would, without running it.
class DialogControls : public DialogFixture {
protected:
    // The base class goes first: it creates the bundle folder that writeNib fills and points
    // qv::gBundle at it for loadNib. A failed load ends the setup before panel is assigned, and
    // the test body is then skipped.
    void SetUp() override {
        DialogFixture::SetUp();
        writeNib("Dialog", kDialogNib);
        ASSERT_TRUE(qv::loadNib("Dialog", *controller));
        controller->setupModalDialog();
        panel = controller->panel().get();
    }
    plat::View* control(long tag) { return qv::getControl(panel, tag); }
    plat::PopUpButton* popup() { return dynamic_cast<plat::PopUpButton*>(control(5)); }

    std::shared_ptr<qv::QuorvaneDlgController> controller =
        std::make_shared<qv::QuorvaneDlgController>();
    // Borrowed from the controller, which has to stay alive as long as this pointer is used.
    plat::Panel* panel = nullptr;
};

// Values count from 1 and indexes from 0, so value 3 selects index 2. With three items, value 4 is
// out of range and changes nothing, while a negative value removes the selection.
TEST_F(DialogControls, PopUpValuesAndTitles) {
    const struct {
        const char* label;
        long start; // selected index before
        std::function<void(plat::View*)> act;
        long index; // selected index after
    } cases[] = {
        {"value 1 selects the first", 2, [](plat::View* c) { qv::setControlValue(c, 1); }, 0},
        {"value 0 selects the first", 2, [](plat::View* c) { qv::setControlValue(c, 0); }, 0},
        {"value 3 selects the third", 0, [](plat::View* c) { qv::setControlValue(c, 3); }, 2},
        {"past the last keeps it", 1, [](plat::View* c) { qv::setControlValue(c, 4); }, 1},
        {"negative clears", 1, [](plat::View* c) { qv::setControlValue(c, -1); }, -1},
        {"known title", 0, [](plat::View* c) { qv::setControlText(c, "c"); }, 2},
        {"unknown title keeps it", 1, [](plat::View* c) { qv::setControlText(c, "zz"); }, 1},
        {"empty title keeps it", 1, [](plat::View* c) { qv::setControlText(c, ""); }, 1},
        {"nil keeps it", 1,
         [](plat::View* c) { qv::setControlText(c, std::optional<std::string>()); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        popup()->selectItemAtIndex(c.start);
        c.act(popup());
        EXPECT_EQ(popup()->indexOfSelectedItem(), c.index);
        // With nothing selected the index is -1 and the value reads 0. Writing that 0 back selects
        // the first item, so this one state does not survive a round trip.
        EXPECT_EQ(qv::getControlValue(popup()), c.index + 1);
    }
    popup()->selectItemAtIndex(1);
    EXPECT_EQ(qv::getControlText(popup()), std::optional<std::string>("b"));
    // No selection gives no text at all, which is kept apart from an empty title.
    popup()->selectItemAtIndex(-1);
    EXPECT_EQ(qv::getControlText(popup()), std::nullopt);
}

TEST_F(DialogControls, KindsInTheirOrder) {
    auto* check = control(6);
    EXPECT_EQ(qv::getControlText(check), std::nullopt);
    EXPECT_EQ(qv::getControlFloat(check), 0.0f);
    // For a button, writing text changes the title, although reading text from it gives nothing.
    qv::setControlText(check, "renamed");
    EXPECT_EQ(dynamic_cast<plat::Button*>(check)->title(), "renamed");
    qv::setControlValue(check, 1);
    EXPECT_EQ(qv::getControlValue(check), 1);

    auto* field = control(4);
    qv::setControlValue(field, -42);
    EXPECT_EQ(qv::getControlText(field), std::optional<std::string>("-42"));
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // this gives 17. Text with no leading number gives 0.
    qv::setControlText(field, "  17abc");
    EXPECT_EQ(qv::getControlValue(field), 17);
    qv::setControlText(field, "x");
    EXPECT_EQ(qv::getControlValue(field), 0);
    EXPECT_EQ(qv::getControlItem(field), 4);

    // A table is neither: texts and values leave it alone.
    auto* table = control(8);
    qv::setControlText(table, "t");
    EXPECT_EQ(qv::getControlText(table), std::nullopt);
    EXPECT_EQ(qv::getControlValue(table), 0);
    qv::setControlText(nullptr, "nothing"); // a missing control is no error
    EXPECT_EQ(qv::getControlValue(nullptr), 0);
}

TEST_F(DialogControls, UnitsThroughTheRecord) {
    auto* field = control(4);
    // The number passed in is in points and the field shows it in the given unit: 100 * 25.4 / 72
    // = 35.27778 mm. The unit and both limits go into the record for this tag.
    qv::setControlFloat(field, 100, qv::MyUnits::kMillimetres, 1, 500);
    EXPECT_EQ(qv::getControlText(field), std::optional<std::string>("35.27778"));
    const qv::ControlProperties props = qv::getControlProperties(field);
    EXPECT_EQ(props.valid, 1);
    EXPECT_EQ(props.units, qv::MyUnits::kMillimetres);
    EXPECT_FLOAT_EQ(props.minValue, 1);
    EXPECT_FLOAT_EQ(props.maxValue, 500);

    const struct {
        const char* text;
        qv::MyUnits unit;
        float points;
    } reads[] = {
        {"12,5", qv::MyUnits::kMillimetres, 35.43307f},
        {"10 mm", qv::MyUnits::kPoints, 28.346457f},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        // This call is made for its effect on the record: it sets the unit in which the text
        // written next will be read. The limits 0 and 0 do not clamp the result.
        qv::setControlFloat(field, 0, r.unit, 0, 0);
        qv::setControlText(field, r.text);
        // A decimal comma is accepted: 12.5 mm * 72 / 25.4 = 35.43307 points. A unit written in
        // the text wins over the one in the record, so "10 mm" is 28.346457 points although the
        // record says points.
        EXPECT_NEAR(qv::getControlFloat(field), r.points, 1e-4);
    }

    // Fixed values: 16.16 in a unit, plain integers with unit 0; saturating.
    qv::setControlFixed(field, 72 * 65536, qv::MyUnits::kInches, 0, 0);
    // 72 * 65536 is 72.0 in 16.16 form, and 72 points make one inch.
    EXPECT_EQ(qv::getControlText(field), std::optional<std::string>("1"));
    EXPECT_EQ(qv::getControlFixed(field), 72 * 65536);
    qv::setControlFixed(field, 12, qv::MyUnits::kNone, 0, 0);
    EXPECT_EQ(qv::getControlText(field), std::optional<std::string>("12"));
    // Writing text leaves the record alone, so unit kNone from the call above still applies and
    // the number is read as a plain integer. It exceeds 32 bits and stops at the maximum instead
    // of wrapping.
    qv::setControlText(field, "99999999999");
    EXPECT_EQ(qv::getControlFixed(field), std::numeric_limits<std::int32_t>::max());
    qv::setControlFloat(field, 0, qv::MyUnits::kPoints, 0, 0);
    qv::setControlText(field, "1e30");
    EXPECT_EQ(qv::getControlFixed(field), std::numeric_limits<std::int32_t>::max());
}

TEST_F(DialogControls, WithoutAControllerNothingIsStored) {
    auto window = std::make_shared<plat::Window>();
    auto content = std::make_shared<plat::View>();
    auto field = std::make_shared<plat::TextField>();
    field->setTag(3);
    content->addSubview(field);
    window->setContentView(content);
    // The window has no controller to hold a record, so the conversion for display still happens
    // but the unit is forgotten afterwards.
    qv::setControlFloat(field.get(), 100, qv::MyUnits::kMillimetres, 0, 10);
    EXPECT_EQ(field->stringValue(), "35.27778");
    const qv::ControlProperties props = qv::getControlProperties(field.get());
    // A zero here tells "no controller" apart from "controller without an entry for this tag",
    // which answers a record with valid set to 1.
    EXPECT_EQ(props.valid, 0);
    EXPECT_EQ(props.units, qv::MyUnits::kNone);
    // Read back in unit 0 (the factor 1): the shown millimetres, not points.
    EXPECT_FLOAT_EQ(qv::getControlFloat(field.get()), 35.27778f);
}

// Records are keyed by tag and not by control. A unit stored through one field therefore also
// governs how the other field with tag 3 is read.
TEST_F(DialogControls, TwoControlsWithOneTagShareOneRecord) {
    auto* first = dynamic_cast<plat::Control*>(control(3));
    auto* twin =
        dynamic_cast<plat::Control*>(qv::viewWithIdentifier(*panel->contentView(), "twin"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(first, twin);
    qv::setControlFloat(first, 1, qv::MyUnits::kCentimetres, 2, 3);
    EXPECT_EQ(qv::getControlProperties(twin).units, qv::MyUnits::kCentimetres);
    EXPECT_EQ(controller->controlPropertiesForItem(3).units, qv::MyUnits::kCentimetres);
    // A tag nobody stored answers a blank but valid record.
    EXPECT_EQ(controller->controlPropertiesForItem(99).valid, 1);
    EXPECT_EQ(controller->controlPropertiesForItem(99).controlProc, nullptr);
}

// The array form copies a text completely or not at all. In a 256-byte buffer 254 bytes are copied
// and 255 are not, so a text needs two bytes more than its own length.
TEST_F(DialogControls, BuffersAreNeverOverrun) {
    auto* field = control(4);
    const struct {
        const char* label;
        std::string text;
        bool copied;
    } cases[] = {
        {"254 bytes copied", std::string(254, 'a'), true},
        {"255 bytes left out", std::string(255, 'a'), false},
        {"multibyte text", "gr\xC3\xBC\xC3\x9F", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::array<char, 256> buffer;
        // The filler makes a missing terminator visible, and the zero in front makes an untouched
        // buffer read as an empty string.
        buffer.fill('#');
        buffer[0] = '\0';
        qv::setControlText(field, c.text);
        qv::getControlText(field, buffer);
        EXPECT_EQ(std::string(buffer.data()), c.copied ? c.text : "");
    }
    // A buffer smaller than the text is left alone.
    std::array<char, 4> small{'o', 'l', 'd', '\0'};
    qv::setControlText(field, "longer");
    qv::getControlText(field, small);
    EXPECT_EQ(std::string(small.data()), "old");

    // A formatted text longer than 4095 bytes is cut before a character, never inside one.
    const std::string filler(4094, 'x');
    // The two-byte character would fill bytes 4095 and 4096. Cutting at 4095 would split it, so it
    // is dropped whole, with the tail, and 4094 bytes remain.
    qv::setControlTextWithFormat(field, "%@\xC3\xA9tail", filler);
    const std::string shown = *qv::getControlText(field);
    EXPECT_EQ(shown, filler);
    qv::setControlTextWithFormat(field, "%d items", 3);
    EXPECT_EQ(qv::getControlText(field), std::optional<std::string>("3 items"));
}

TEST_F(DialogControls, EnablingATableGreysItsCells) {
    auto* table = dynamic_cast<plat::TableView*>(control(8));
    qv::enableControl(table, false);
    EXPECT_FALSE(table->isEnabled());
    for (const auto& column : table->tableColumns()) {
        EXPECT_FALSE(column.isDataCellEnabled());
        EXPECT_FALSE(column.isHeaderCellEnabled());
    }
    // This form takes a window and a tag and finds the control itself.
    qv::enableControl(panel, 6, false);
    EXPECT_FALSE(dynamic_cast<plat::Control*>(control(6))->isEnabled());
    qv::enableControl(panel, 6, true);
    EXPECT_TRUE(dynamic_cast<plat::Control*>(control(6))->isEnabled());
}

TEST_F(DialogControls, TaggedFormsSearchTheView) {
    plat::View* content = panel->contentView();
    qv::setControlText(content, 4, std::string("via view"));
    EXPECT_EQ(qv::getControlText(content, 4), std::optional<std::string>("via view"));
    qv::setControlText(panel, 4, std::string("via window"));
    EXPECT_EQ(qv::getControlText(control(4)), std::optional<std::string>("via window"));
    // Value 2 is the second item, hence index 1 below.
    qv::setControlValue(content, 5, 2);
    EXPECT_EQ(popup()->indexOfSelectedItem(), 1);
    EXPECT_EQ(qv::getControl(panel, 77), nullptr);
    // A null container gives a null control, and the setters and getters accept a null control, so
    // lookups can be chained without a check between them.
    EXPECT_EQ(qv::getControl(nullptr, 1), nullptr);
}

} // namespace
