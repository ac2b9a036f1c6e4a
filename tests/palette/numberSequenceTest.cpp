/*
 * Checks how a record of start, end, step, digits and header becomes lines of text, and how the
 * dialog fills that record and puts the text on the pasteboard. The text tests call the functions
 * directly, with the edges of the 32-bit range among the cases. The dialog tests queue clicks and
 * typed fields on the driver first, then run the dialog and read the pasteboard back.
 */
#include "palette/numberSequence.h"

#include "foundation/pasteboardUtils.h"
#include "helpers/ToolDialogFixture.h"
#include "platform/core/Pasteboard.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using qv::NumberSequenceData;

NumberSequenceData sequence(std::int32_t start, std::int32_t end, std::int32_t step,
                            std::int32_t digits = 4, const char* header = "") {
    NumberSequenceData data;
    data.start = start;
    data.end = end;
    data.step = step;
    data.digits = digits;
    std::strncpy(data.header, header, sizeof(data.header) - 1);
    return data;
}

// Builds the expected text apart from the code under test: 7 becomes 0007 and 1000 stays. The size
// is compared first because 4 minus a longer length would wrap round as an unsigned number.
std::string allNumbers(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) {
        std::string digits = std::to_string(n);
        text += std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + "\n";
    }
    return text;
}

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Start and end give the direction, the step only its size. Near the top, 2147483645 + 5 no longer
// fits 32 bits and has to end the sequence instead of wrapping to a negative number. From the
// bottom, -2147483648 + 2147483647 is -1, and the next step would pass 0.
TEST(NumberSequenceText, Lines) {
    const struct {
        const char* label;
        NumberSequenceData data;
        const char* expected;
    } cases[] = {
        {"downwards by 3", sequence(10, 1, 3), "0010\n0007\n0004\n0001\n"},
        {"the step's sign does not matter", sequence(10, 1, -3), "0010\n0007\n0004\n0001\n"},
        {"the last number does not pass the end", sequence(1, 10, 4), "0001\n0005\n0009\n"},
        {"start equals end", sequence(5, 5, 1), "0005\n"},
        {"the minus sign counts in the width", sequence(-5, -5, 1), "-005\n"},
        {"a header line first", sequence(1, 2, 1, 4, "ID"), "ID\n0001\n0002\n"},
        {"digits 0: no padding", sequence(-3, 3, 3, 0), "-3\n0\n3\n"},
        {"a width below the number's length", sequence(12345, 12345, 1, 2), "12345\n"},
        {"near the top of 32 bits the sequence ends", sequence(2147483640, kMax32, 5, 0),
         "2147483640\n2147483645\n"},
        {"near the bottom of 32 bits too", sequence(-2147483640, kMin32, 5, 0),
         "-2147483640\n-2147483645\n"},
        {"the smallest 32-bit number and step", sequence(kMin32, kMin32, kMin32, 12),
         "-02147483648\n"},
        {"from the bottom by the largest step", sequence(kMin32, 0, kMax32, 0),
         "-2147483648\n-1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::numberSequenceText(c.data), std::optional<std::string>(c.expected));
    }
}

TEST(NumberSequenceText, DefaultsGiveAThousandPaddedLines) {
    EXPECT_EQ(qv::numberSequenceText(NumberSequenceData{}), allNumbers(1, 1000));
}

TEST(NumberSequenceText, RefusedRecords) {
    const struct {
        const char* label;
        NumberSequenceData data;
        // The line count looks at the range and the step, not at the digits, so records with bad
        // digits still count 10. Both ends are included: 0 to 1,000,000 is one line more than the
        // limit, and the full range is 2^32 lines, too many for 32 bits.
        std::int64_t lines;
    } cases[] = {
        {"a step of 0 never ends", sequence(1, 10, 0), 0},
        {"negative digits", sequence(1, 10, 1, -1), 10},
        {"more digits than a line needs", sequence(1, 10, 1, 33), 10},
        {"one line too many", sequence(0, 1'000'000, 1), 1'000'001},
        {"the whole 32-bit range", sequence(kMin32, kMax32, 1), 4294967296},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::numberSequenceLines(c.data), c.lines);
        EXPECT_EQ(qv::numberSequenceText(c.data), std::nullopt);
    }
    // The limits themselves are accepted.
    EXPECT_TRUE(qv::numberSequenceText(sequence(1, 1'000'000, 1, 32)));
}

class NumberSequenceDialog : public ToolDialogFixture {
protected:
    void SetUp() override {
        ToolDialogFixture::SetUp();
        // A known text on the pasteboard shows later whether a run left it alone.
        qv::copyTextToPasteboard(std::string("before"));
    }
    std::string pasteboard() const { return qv::stringFromPasteboard("(none)"); }
};

TEST_F(NumberSequenceDialog, DefaultsGoToThePasteboard) {
    driver->expectWindow("CreateNumbers").click(1);
    EXPECT_TRUE(qv::createNumberSequence());
    EXPECT_EQ(pasteboard(), allNumbers(1, 1000));
}

TEST_F(NumberSequenceDialog, FieldsAreRead) {
    // Tags 3 to 7 are start, end, step, digits and header. The step is typed as -3 and its sign is
    // ignored here too; two digits turn 7 into 07.
    driver->setText(3, "10").setText(4, "1").setText(5, "-3").setText(6, "2").setText(7, "ID");
    driver->click(1);
    EXPECT_TRUE(qv::createNumberSequence());
    EXPECT_EQ(pasteboard(), "ID\n10\n07\n04\n01\n");
}

TEST_F(NumberSequenceDialog, PresetsEachTimeAndCancel) {
    // Values unlike the defaults, so that the checks below can tell a reset record from an
    // untouched one.
    NumberSequenceData data = sequence(7, 8, 9, 1, "old");
    driver->setText(3, "77").click(2);
    EXPECT_FALSE(qv::getNumberSequenceData(data));
    EXPECT_EQ(pasteboard(), "before");
    // The record holds the defaults again, not what was typed before Cancel.
    EXPECT_EQ(data.start, 1);
    EXPECT_EQ(data.end, 1000);
    EXPECT_STREQ(data.header, "");

    driver->click(2);
    EXPECT_FALSE(qv::createNumberSequence());
    EXPECT_EQ(pasteboard(), "before");
}

TEST_F(NumberSequenceDialog, LongHeaderIsNotTaken) {
    // 255 characters are one too many: the dialog is still confirmed, but the header comes back
    // empty, not cut short. 254 is the longest that is taken.
    driver->setText(7, std::string(255, 'h')).setText(4, "1").click(1);
    NumberSequenceData data;
    ASSERT_TRUE(qv::getNumberSequenceData(data));
    EXPECT_STREQ(data.header, "");
    driver->setText(7, std::string(254, 'h')).click(1);
    ASSERT_TRUE(qv::getNumberSequenceData(data));
    EXPECT_EQ(std::string(data.header), std::string(254, 'h'));
}

// Each refusal beeps, focuses the field and keeps the dialog open; Cancel then ends it.
TEST_F(NumberSequenceDialog, OkRefusesBadFields) {
    const struct {
        const char* label;
        long tag;
        const char* typed;
    } cases[] = {
        {"step 0", 5, "0"},
        {"digits below 0", 6, "-1"},
        {"digits above 32", 6, "33"},
        {"start beyond 32 bits", 3, "99999999999"},
        {"end beyond 32 bits", 4, "-99999999999"},
    };
    watchFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t beepsBefore = beeps();
        driver->setText(c.tag, c.typed).click(1).click(2);
        EXPECT_FALSE(qv::createNumberSequence());
        EXPECT_EQ(beeps(), beepsBefore + 1);
        // The focus is noted before each step, so the last entry was made after the refusal and
        // before Cancel.
        EXPECT_EQ(focusTrail.back(), std::to_string(c.tag));
        EXPECT_EQ(pasteboard(), "before");
    }
}

TEST_F(NumberSequenceDialog, RefusedStepCanBeCorrected) {
    // The key typed after the refusal goes into the focused step field: "0" becomes "02".
    driver->setText(4, "3").setText(5, "0").click(1).pressKey("2").click(1);
    EXPECT_TRUE(qv::createNumberSequence());
    EXPECT_EQ(beeps(), 1u);
    // 1 to 3 by 2, padded to the preset four digits.
    EXPECT_EQ(pasteboard(), "0001\n0003\n");
}

TEST_F(NumberSequenceDialog, TooManyNumbersAlerts) {
    // The full range at the preset step of 1 asks for 2^32 lines.
    driver->setText(3, "-2147483648").setText(4, "2147483647");
    driver->click(1).expectAlert(plat::AlertButton::kFirst, "tooManyNumbers");
    // Still open: a step that makes the sequence short enough is taken.
    driver->setText(5, "2147483647").setText(6, "0").click(1);
    EXPECT_TRUE(qv::createNumberSequence());
    // Start and end kept their typed values through the alert. The third number is -1 +
    // 2147483647, and one more step would pass the end.
    EXPECT_EQ(pasteboard(), "-2147483648\n-1\n2147483646\n");
}

} // namespace
