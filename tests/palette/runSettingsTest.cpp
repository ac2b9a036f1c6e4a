// The run settings: what OK computes from the range, the record filled from the template, and
// the dialog "ActionData" run by the dialog framework as a person answers it.
#include "palette/runSettings.h"

#include "PaletteFixture.h"

#include "document/dataNode.h"
#include "foundation/dialogControls.h"
#include "foundation/nibDialogs.h"
#include "platform/core/Timer.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using qv::ActionData;
using qv::RunRange;

// The copies are the records of the range divided by the step and rounded up: 1-10 has 10 records,
// by 4 that makes 3. With cut and stack the divisor is the frame count, here 4, so 1-100 gives 25
// while the offset stays the step. Both ends count, so 10-1 gives 1 - 10 + 1 = -8. The range
// 0-2147483647 has one record more than 32 bits hold: copies stops at the maximum and copies64
// keeps the true count. A step below 1 is refused even where the frames are the divisor.
TEST(RunRangeForDialog, CountsCopiesOrRefusesWithoutADivisor) {
    const struct {
        const char* label;
        const char* range;
        bool cut;
        std::int64_t step;
        std::optional<RunRange> expected;
    } cases[] = {
        {"1-10 by 4", "1-10", false, 4, RunRange{1, 4, 3, 3}},
        {"a single record", "7", false, 4, RunRange{7, 4, 1, 1}},
        {"cut and stack counts by the frames", "1-100", true, 1, RunRange{1, 1, 25, 25}},
        {"no number counts as 0", "abc", false, 4, RunRange{0, 4, 1, 1}},
        {"a number then text", "3x-6", false, 2, RunRange{3, 2, 2, 2}},
        {"a reversed range makes no copy", "10-1", false, 1, RunRange{10, 1, -8, -8}},
        {"64 bits beyond 32", "1-2147483647", false, 1, RunRange{1, 1, 2147483647, 2147483647}},
        {"copies saturated to 32 bits", "0-2147483647", false, 1,
         RunRange{0, 1, 2147483647, 2147483648}},
        {"step 0", "1-10", false, 0, std::nullopt},
        {"step 0 with cut and stack", "1-10", true, 0, std::nullopt},
        {"a negative step", "1-10", false, -2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = qv::runRangeForDialog(c.range, c.cut, c.step, 4);
        // Asserted first, so that below a result is present on both sides or on neither.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->startNr, c.expected->startNr);
            EXPECT_EQ(got->offset, c.expected->offset);
            EXPECT_EQ(got->copies, c.expected->copies);
            EXPECT_EQ(got->copies64, c.expected->copies64);
        }
    }
    EXPECT_EQ(qv::runRangeForDialog("1-10", true, 1, 0), std::nullopt) << "no frame to count by";
}

// The limit is on copies times pages, and 10000 itself is refused: 2000 x 5 is too many, 1999 x 5
// = 9995 is not. The product must not wrap: 1500000000 x 2 would be negative in 32 bits, and
// INT64_MAX x 2 would be -2 in 64, and both would slip under the limit.
TEST(TooManyPagesForDocument, RefusesTenThousandPagesOrMore) {
    const struct {
        const char* label;
        std::int64_t copies, pageCnt;
        bool refused;
    } cases[] = {
        {"5 pages x 2000", 2000, 5, true},
        {"5 pages x 1999", 1999, 5, false},
        {"exactly 10000", 10000, 1, true},
        {"1500000000 copies of 2 pages (wraps in 32 bits)", 1500000000, 2, true},
        {"no copy", -8, 5, false},
        {"past 64 bits", INT64_MAX, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::tooManyPagesForDocument(c.copies, c.pageCnt), c.refused);
    }
}

class RunSettingsTest : public PaletteFixture {
protected:
    // The dialog is loaded from the bundle's resources and its preset pop-up is filled from the
    // host's presets, so both must be in place before a test opens it. copy_file throws when the
    // target exists, so the bundle folder has to be without this nib at each set-up.
    void SetUp() override {
        PaletteFixture::SetUp();
        const std::filesystem::path resources = std::filesystem::path(QV_SOURCE_DIR) / "resources";
        std::filesystem::copy_file(resources / "nibs" / "ActionData.nib",
                                   bundleDir / "Resources" / "ActionData.nib");
        std::string error;
        ASSERT_EQ(host::GetApplication().loadPDFPresets(
                      resources / "host" / "pdfExportPresets.json", error),
                  host::kSuccess)
            << error;
    }

    // A template of that many pages whose text frames carry the frame numbers.
    host::UIDRef templateWith(int pages, std::initializer_list<int> numbers) {
        // Drops the template of an earlier case, as the looping tests call this once per case.
        builder.emplace(true);
        builder->pages(pages);
        double y = 0;
        // Frames 40 high are set 50 apart, so they don't overlap. A number of 0 leaves a frame
        // unnumbered.
        for (int n : numbers) {
            builder->textFrame({0, y, 200, y + 40}, u"<<Name>>");
            qv::setFrameNumberForFrame(builder->last(), n);
            y += 50;
        }
        return builder->doc();
    }
    // Makes records R1, R2 and so on under the columns Name and City. The path is kept in the
    // fixture for comparing with what the record and the dialog show.
    std::shared_ptr<qv::MyTabData> table(int records) {
        std::string text = "Name;City\n";
        for (int i = 1; i <= records; ++i) {
            text += "R" + std::to_string(i) + ";C\n";
        }
        path = writeFile("data.csv", text);
        return qv::MyTabData::tabDataWithFile(path);
    }
    ActionData recordFor(host::UIDRef doc, int records) {
        // The fixture owns the table, as setupActionData gets only a bare pointer to it.
        tab = table(records);
        ActionData data;
        qv::setupActionData(data, doc, tab.get());
        return data;
    }
    // Looks at the dialog at the next of the script's waits.
    void inspect(std::function<void(plat::Window*)> look) {
        // Timers count from their creation, but the script's waits run one after another, so the
        // delays are summed. The first look comes at 0.005, inside the wait from 0 to 0.01, and
        // the second at 0.015, inside the next. Calls must therefore stand in the script at the
        // place where the look is wanted.
        delay += 0.01;
        // The function is copied into the timer because it runs only later, while getActionData
        // has the dialog open. What it captures by reference must live until that call returns.
        auto timer = plat::Timer::create(delay - 0.005, false, [look, this](plat::Timer&) {
            plat::Window* dialog = nullptr;
            for (const auto& w : plat::Application::shared().windows()) {
                if (w->title() == "ActionData") {
                    dialog = w.get();
                }
            }
            ASSERT_NE(dialog, nullptr);
            look(dialog);
            // Counted so that a test can tell that its looks took place; expectations in a timer
            // that never fired would otherwise pass unnoticed.
            ++looks;
        });
        // The common modes let the timer fire while the dialog runs modally.
        plat::RunLoop::main().addTimer(timer, plat::RunLoop::kCommonModes);
        timers.push_back(timer);
        driver->wait(0.01);
    }
    // "(nil)" keeps a control without text apart from one whose text is empty.
    static std::string text(plat::Window* w, long tag) {
        return qv::getControlText(qv::getControl(w, tag)).value_or("(nil)");
    }
    static long value(plat::Window* w, long tag) {
        return qv::getControlValue(qv::getControl(w, tag));
    }
    static bool enabled(plat::Window* w, long tag) {
        return dynamic_cast<plat::Control*>(qv::getControl(w, tag))->isEnabled();
    }
    // Tests compare this count before and after the dialog, which also catches a write of an
    // unchanged value.
    std::size_t labelWrites() const { return host::testing::labelWrites().size(); }

    std::string path;
    std::shared_ptr<qv::MyTabData> tab;
    std::vector<std::shared_ptr<plat::Timer>> timers;
    double delay = 0;
    int looks = 0;
};

// First a fresh template, where the defaults apply, then the same record filled again from stored
// settings and without a table.
TEST_F(RunSettingsTest, TheRecordTakesTheTableTheTemplateAndTheStoredSettings) {
    const host::UIDRef doc = templateWith(2, {1, 2, 3, 5});
    ActionData data = recordFor(doc, 10);
    EXPECT_EQ(data.doc, doc);
    EXPECT_EQ(data.dataPath, path);
    EXPECT_EQ(data.keys, (std::vector<std::string>{"Name", "City"}));
    EXPECT_EQ(data.numberOfRows, 10);
    EXPECT_EQ(data.rows.size(), 10u);
    EXPECT_EQ(data.pageCnt, 2);
    // The numbers 1, 2, 3 and 5 give 3, the end of the unbroken row from 1, while the count of
    // different numbers is 4.
    EXPECT_EQ(data.maxFrameNumber, 3);
    EXPECT_EQ(data.uniqueFrameNumbers, 4);
    // The start number and the copies stay 0 here; they are computed when the dialog is confirmed.
    EXPECT_EQ(data.startNr, 0);
    EXPECT_EQ(data.copies, 0);
    const struct {
        const char* label;
        long got, expected;
    } defaults[] = {
        {"offset", data.offset, 1},
        {"rmvEmptyLines", data.rmvEmptyLines, 1},
        {"cutAndStaple", data.cutAndStaple, 0},
        {"openPDF", data.openPDF, 1},
        {"oversetAction", data.oversetAction, 0},
        {"missingImgAction", data.missingImgAction, 0},
        {"varDataOnly", data.varDataOnly, 0},
        {"mergeData", data.mergeData, 0},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.label);
        EXPECT_EQ(d.got, d.expected);
    }
    EXPECT_EQ(data.pdfStyle, "");
    EXPECT_EQ(data.errMsg, "");

    // The switches keep only the low byte of the stored number: 256 is 0x100 and reads as off, 257
    // is 0x101 and reads as on.
    qv::setIntegerForDoc(doc, "rmvEmptyLines", 256);
    qv::setIntegerForDoc(doc, "cutAndStaple", 257);
    qv::setIntegerForDoc(doc, "oversetAction", 2);
    qv::setStringForDoc(doc, "pdfStyle", std::string("[Print]"));
    qv::setStringForDoc(doc, "background", std::string("City"));
    host::UIDRef ref = doc;
    // The record still holds the 10 rows of the first call, so this shows that a null table clears
    // them and doesn't just leave them alone.
    qv::setupActionData(data, ref, nullptr);
    EXPECT_EQ(data.rmvEmptyLines, 0) << "the low byte";
    EXPECT_EQ(data.cutAndStaple, 1) << "the low byte";
    EXPECT_EQ(data.oversetAction, 2);
    EXPECT_EQ(data.pdfStyle, "[Print]");
    EXPECT_EQ(data.background, "City");
    EXPECT_EQ(data.numberOfRows, 0) << "no table: every field from it is cleared";
    EXPECT_TRUE(data.keys.empty());
    EXPECT_TRUE(data.dataPath.empty());
}

// A frame number of 0 doesn't count as numbered. No click is scripted, since the call must return
// before a dialog opens; the message tells this false from that of Cancel, which leaves it empty.
TEST_F(RunSettingsTest, NoNumberedFrameShowsNoDialog) {
    const host::UIDRef doc = templateWith(1, {0});
    ActionData data = recordFor(doc, 10);
    EXPECT_FALSE(qv::getActionData(data));
    EXPECT_EQ(data.errMsg, "invalidDoc");
}

// The step opens as the frame count, 3, or as 1 with cut and stack. The copies are 4 both ways: 10
// records by a step of 3, or by the 3 frames, rounded up.
TEST_F(RunSettingsTest, TheDialogOpensWithTheTemplatesCounts) {
    const struct {
        const char* label;
        std::string sheet;
        bool storedCut;
        std::string source; // what follows the path
        const char* step;
    } cases[] = {
        {"no sheet", "", false, "", "3"},
        {"a sheet", "S1", false, " (S1)", "3"},
        {"a stored cut and stack", "", true, "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const host::UIDRef doc = templateWith(1, {1, 2, 3});
        qv::setIntegerForDoc(doc, "cutAndStaple", c.storedCut ? 1 : 0);
        qv::setIntegerForDoc(doc, "offset", 7);
        ActionData data = recordFor(doc, 10);
        data.sheet = c.sheet;
        // Each case opens its own dialog with new timers, so the summed delay has to start at 0
        // again, or the look would come after this case's short wait.
        looks = 0;
        delay = 0;
        inspect([&](plat::Window* w) {
            EXPECT_EQ(text(w, 3), path + c.source);
            EXPECT_EQ(text(w, 4), "10");
            EXPECT_EQ(text(w, 5), "1-10");
            EXPECT_EQ(text(w, 6), c.step) << "the offset is the template's, not the stored 7";
            EXPECT_EQ(text(w, 7), "4");
            EXPECT_EQ(value(w, 9), 1) << "0 before the first confirmation: the first item";
            EXPECT_EQ(value(w, 11), 1) << "no preset: the first item";
            EXPECT_EQ(text(w, 11), "none");
            EXPECT_EQ(value(w, 15), c.storedCut ? 1 : 0);
            EXPECT_EQ(value(w, 16), 1);
            EXPECT_FALSE(enabled(w, 13));
        });
        // Scripted before the dialog opens, because getActionData returns only once the dialog is
        // closed. Control 2 is Cancel.
        driver->click(2);
        // Taken after the template's own settings were stored, so only writes made by the dialog
        // would change it.
        const std::size_t writes = labelWrites();
        EXPECT_FALSE(qv::getActionData(data));
        EXPECT_EQ(looks, 1);
        EXPECT_EQ(labelWrites(), writes) << "Cancel stores nothing";
        EXPECT_EQ(data.errMsg, "");
    }
}

// Control 11 is the preset, 12 variable data only and 13 merge data. The test goes through the
// combinations in one dialog: neither, a preset alone, both, then the preset taken away again.
TEST_F(RunSettingsTest, MergeDataNeedsAPresetAndVariableDataOnly) {
    const host::UIDRef doc = templateWith(1, {1});
    qv::setIntegerForDoc(doc, "mergeData", 1);
    ActionData data = recordFor(doc, 3);
    inspect([](plat::Window* w) {
        EXPECT_FALSE(enabled(w, 13));
        EXPECT_EQ(value(w, 13), 0) << "inconsistent at opening: switched off";
    });
    // The script counts pop-up items from 0, while the value read back counts from 1. So 1 is the
    // second item here, the first real preset, and 0 further down is "none".
    driver->setValue(11, 1);
    inspect([](plat::Window* w) { EXPECT_FALSE(enabled(w, 13)) << "a preset alone"; });
    driver->setState(12, 1);
    inspect([](plat::Window* w) { EXPECT_TRUE(enabled(w, 13)); });
    // Switched on so that the last look can show that losing the preset also clears the switch and
    // doesn't merely disable it.
    driver->setState(13, 1);
    driver->setValue(11, 0);
    inspect([](plat::Window* w) {
        EXPECT_FALSE(enabled(w, 13)) << "the first item again";
        EXPECT_EQ(value(w, 13), 0);
    });
    driver->click(2);
    EXPECT_FALSE(qv::getActionData(data));
    EXPECT_EQ(looks, 4);
}

// Control 7 holds the copies and 8 the number bounded by them. The number starts at 9: 3 copies
// pull it down to 3, and raising the copies to 5 leaves it there, as the bound only lowers it.
TEST_F(RunSettingsTest, TheCopiesBoundTheNumberAndTheButtonTakesTheSwitch) {
    const host::UIDRef doc = templateWith(1, {1});
    ActionData data = recordFor(doc, 10);
    inspect([&](plat::Window* w) {
        qv::setControlValue(qv::getControl(w, 8), 9);
        qv::setControlValue(qv::getControl(w, 15), 1);
        // The handler is called directly with the dialog and the record. It changes the record at
        // once, before OK, so the 1 is there at the next look.
        qv::doCutAndStapleBtn(nullptr, w, &data);
    });
    driver->setText(7, "3");
    inspect([&](plat::Window* w) {
        EXPECT_EQ(text(w, 8), "3") << "the number never exceeds the copies";
        EXPECT_EQ(data.cutAndStaple, 1) << "the button copies the switch into the record";
    });
    driver->setText(7, "5");
    inspect([](plat::Window* w) { EXPECT_EQ(text(w, 8), "3") << "below the copies: kept"; });
    driver->click(2);
    EXPECT_FALSE(qv::getActionData(data));
    EXPECT_EQ(looks, 3);
}

// With four frames the step would open as 4. OK turns range and step into start number, offset and
// copies, and stores the settings but not the start number and the copies, which belong to the
// single run.
TEST_F(RunSettingsTest, OKComputesTheRunAndStoresTheSettings) {
    const struct {
        const char* label;
        const char* range;
        const char* step;
        bool cut;
        std::int32_t startNr, offset, copies;
    } cases[] = {
        {"1-10 by 4", "1-10", "4", false, 1, 4, 3},
        {"one record", "7", "4", false, 7, 4, 1},
        {"cut and stack by the 4 frames", "1-100", nullptr, true, 1, 1, 25},
        {"no number", "abc", "4", false, 0, 4, 1},
        {"reversed", "10-1", "1", false, 10, 1, -8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const host::UIDRef doc = templateWith(1, {1, 2, 3, 4});
        ActionData data = recordFor(doc, 100);
        driver->setText(5, c.range);
        // Switched before a step is typed. The cut and stack row types none, and its offset of 1
        // comes from the dialog.
        if (c.cut) {
            driver->setState(15, 1);
        }
        if (c.step != nullptr) {
            driver->setText(6, c.step);
        }
        driver->click(1);
        ASSERT_TRUE(qv::getActionData(data));
        EXPECT_EQ(data.startNr, c.startNr);
        EXPECT_EQ(data.offset, c.offset);
        EXPECT_EQ(data.copies, c.copies);
        EXPECT_EQ(data.cutAndStaple, c.cut ? 1 : 0);
        // The record held 0 before; confirming takes the first item of the pop-up, which counts as
        // 1.
        EXPECT_EQ(data.oversetAction, 1);
        EXPECT_EQ(qv::integerForDoc(doc, "offset", 0), c.offset);
        EXPECT_EQ(qv::integerForDoc(doc, "cutAndStaple", -1), c.cut ? 1 : 0);
        EXPECT_EQ(qv::integerForDoc(doc, "oversetAction", 0), 1);
        // Without a preset an empty string is stored. The nullopt default tells this from a key
        // that was never written, as -1 does for the numbers below.
        EXPECT_EQ(qv::stringForDoc(doc, "pdfStyle", std::nullopt), std::string());
        EXPECT_EQ(qv::integerForDoc(doc, "startNr", -1), -1) << "not stored";
        EXPECT_EQ(qv::integerForDoc(doc, "copies", -1), -1) << "not stored";
    }
}

// A refusal shows its alert and leaves the dialog open, so after OK and the alert the script needs
// Cancel to end the call. The result is then false, with nothing written.
TEST_F(RunSettingsTest, RefusalsKeepTheDialogOpenAndStoreNothing) {
    const struct {
        const char* label;
        int pages;
        const char* range;
        const char* step;
        bool cut;
        long preset; // pop-up index
        const char* alert;
    } cases[] = {
        {"step 0", 1, "1-10", "0", false, 0, "invalidStepErr"},
        {"step 0 with cut and stack", 1, "1-10", "0", true, 0, "invalidStepErr"},
        {"cut and stack into PDF", 1, "1-10", nullptr, true, 1, "cutAndStackPDFErr"},
        {"5 pages x 2000 copies", 5, "1-2000", "1", false, 0, "tooManyPages"},
        {"1500000000 copies of 2 pages", 2, "1-1500000000", "1", false, 0, "tooManyPages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const host::UIDRef doc = templateWith(c.pages, {1});
        ActionData data = recordFor(doc, 10);
        if (c.preset != 0) {
            driver->setValue(11, c.preset);
        }
        if (c.cut) {
            driver->setState(15, 1);
        }
        driver->setText(5, c.range);
        // Left alone for the preset row, so that the step can't be the reason for its refusal.
        if (c.step != nullptr) {
            driver->setText(6, c.step);
        }
        driver->click(1);
        driver->expectAlert(plat::AlertButton::kFirst, c.alert);
        driver->click(2);
        const std::size_t writes = labelWrites();
        EXPECT_FALSE(qv::getActionData(data));
        EXPECT_EQ(labelWrites(), writes);
        // The offset was never stored for this new template, so the default of -1 comes back.
        EXPECT_EQ(qv::integerForDoc(doc, "offset", -1), -1);
    }
}

// The single frame makes the step open as 1, so the copies equal the records of the range. 1999 x
// 5 = 9995 pages pass without a preset; 2000 x 5 = 10000 would be refused there but pass with one.
TEST_F(RunSettingsTest, PageLimitsHoldOnlyForADocumentRun) {
    const struct {
        const char* label;
        const char* range;
        long preset;
    } cases[] = {
        {"1999 copies of 5 pages", "1-1999", 0},
        {"2000 copies with a preset", "1-2000", 1},
        {"any count with a preset", "1-2000000000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const host::UIDRef doc = templateWith(5, {1});
        ActionData data = recordFor(doc, 10);
        driver->setText(5, c.range);
        if (c.preset != 0) {
            driver->setValue(11, c.preset);
        }
        driver->click(1);
        ASSERT_TRUE(qv::getActionData(data));
        EXPECT_EQ(data.pdfStyle.empty(), c.preset == 0);
        // The template and the record must name the same preset, the empty string standing for
        // none.
        EXPECT_EQ(qv::stringForDoc(doc, "pdfStyle", std::nullopt), data.pdfStyle);
    }
}

// The template gets beforehand what OK would store: 2 as offset for its two frames, 1 for the two
// pop-ups left on their first item, and empty strings for no preset and no background. OK must
// then find nothing different and skip the writes.
TEST_F(RunSettingsTest, AnUnchangedTemplateIsNotWritten) {
    const host::UIDRef doc = templateWith(1, {1, 2});
    for (const auto& [key, v] : std::vector<std::pair<const char*, int>>{{"offset", 2},
                                                                         {"rmvEmptyLines", 1},
                                                                         {"cutAndStaple", 0},
                                                                         {"openPDF", 1},
                                                                         {"oversetAction", 1},
                                                                         {"missingImgAction", 1}}) {
        qv::setIntegerForDoc(doc, key, v);
    }
    qv::setStringForDoc(doc, "pdfStyle", std::string());
    qv::setStringForDoc(doc, "background", std::string());
    qv::setIntegerForDoc(doc, "varDataOnly", 0);
    qv::setIntegerForDoc(doc, "mergeData", 0);
    ActionData data = recordFor(doc, 4);
    driver->click(1);
    const std::size_t writes = labelWrites();
    ASSERT_TRUE(qv::getActionData(data));
    EXPECT_EQ(labelWrites(), writes);
    // Skipping the writes doesn't skip the computing: 4 records by a step of 2 make 2 copies.
    EXPECT_EQ(data.copies, 2);
}

// "Gone" is not among the loaded presets, so the pop-up falls back to its first item, and OK
// replaces the stored name with an empty string. The background "City" is a column of the table
// and survives.
TEST_F(RunSettingsTest, AStoredPresetThatIsGoneShowsNoneAndIsCleared) {
    const host::UIDRef doc = templateWith(1, {1});
    qv::setStringForDoc(doc, "pdfStyle", std::string("Gone"));
    qv::setStringForDoc(doc, "background", std::string("City"));
    ActionData data = recordFor(doc, 4);
    inspect([](plat::Window* w) {
        EXPECT_EQ(value(w, 11), 1);
        EXPECT_EQ(text(w, 17), "City") << "a stored column is selected";
        auto* presets = dynamic_cast<plat::PopUpButton*>(qv::getControl(w, 11));
        ASSERT_NE(presets, nullptr);
        std::vector<std::string> titles = presets->itemTitles();
        ASSERT_FALSE(titles.empty());
        EXPECT_EQ(titles.front(), "none");
        // Only the place of "none" is fixed; the presets are sorted so that their order in the
        // pop-up doesn't matter. "[Print Spreads]" sorts before "[Print]" because a space comes
        // before a closing bracket.
        titles.erase(titles.begin());
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, (std::vector<std::string>{"[Print Spreads]", "[Print]", "[Proof]",
                                                    "[Screen]", "[Standard]"}));
    });
    driver->click(1);
    ASSERT_TRUE(qv::getActionData(data));
    EXPECT_EQ(data.pdfStyle, "");
    EXPECT_EQ(data.background, "City");
    EXPECT_EQ(qv::stringForDoc(doc, "pdfStyle", std::nullopt), std::string());
}

} // namespace
