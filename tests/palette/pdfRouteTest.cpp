// The PDF route: the chunk plan, labels and page ranges, and whole routes through the host's
// PDF export with a test setup provider standing in for the model plug-in's export hook.
#include "palette/pdfRoute.h"

#include "document/dataNode.h"
#include "document/pageItems.h"
#include "document/pdfStyles.h"
#include "document/productOps.h"
#include "foundation/dictRecords.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/IDataBase.h"
#include "host/IPDFExportSetupProvider.h"
#include "host/PDFExportSettings.h"
#include "host/ServiceRegistry.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/faults.h"
#include "host/testing/hostState.h"
#include "merge/mergePasteboard.h"
#include "platform/core/Bundle.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/RunLoop.h"
#include "platform/core/fileSystem.h"
#include "platform/core/standardFolders.h"
#include "platform/pdf/Document.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ht = host::testing;
using host::UIDRef;

// Checks the arithmetic of chunks, labels and page ranges, then drives whole runs in process and
// inspects the PDF and the host state they leave. A run passes a template and a merge dictionary
// to the route, and each export lets the registered hook take that dictionary and perhaps report a
// page back. The fixture's temporary folder holds the output, and its scripted driver answers
// alerts and the progress window. Hook, faults and driver steps must be set up before the run,
// which returns only when the route has ended.
TEST(ChunkPlanForCopies, FollowsTheChunkRules) {
    const auto repeat = [](std::int64_t size, int n, std::vector<std::int64_t> tail = {}) {
        std::vector<std::int64_t> plan(static_cast<std::size_t>(n), size);
        plan.insert(plan.end(), tail.begin(), tail.end());
        return plan;
    };
    // The plans fit one rule: up to 24 copies go in one chunk; more are split into chunks of a
    // fifth of the copies, rounded down and capped at 500, with the remainder as a smaller last
    // chunk. For 2499 that is five times 499 and 4 left; for 2505 the fifth would be 501, so the
    // cap leaves 5 over. Zero and negative counts give no chunk.
    const struct {
        std::int64_t copies;
        std::vector<std::int64_t> plan;
    } cases[] = {
        {0, {}},
        {-3, {}},
        {1, {1}},
        {24, {24}},
        {25, repeat(5, 5)},
        {26, repeat(5, 5, {1})},
        {29, repeat(5, 5, {4})},
        {30, repeat(6, 5)},
        {2499, repeat(499, 5, {4})},
        {2500, repeat(500, 5)},
        {2504, repeat(500, 5, {4})},
        {2505, repeat(500, 5, {5})},
        {3000, repeat(500, 6)},
        {10000, repeat(500, 20)},
        {10001, repeat(500, 20, {1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        EXPECT_EQ(qv::chunkPlanForCopies(c.copies), c.plan);
    }
}

TEST(ChunkLabelAndPageRange, NameTheRecordsAndRepeatThePages) {
    // The last record is start + copies * offset - 1, here 1 + 5 * 4 - 1 = 20, and the next chunk
    // starts right after it.
    EXPECT_EQ(qv::chunkLabel(1, 5, 4), "1-20");
    EXPECT_EQ(qv::chunkLabel(21, 5, 4), "21-40");
    // The result fits a sum clamped to INT64_MAX before the one is taken off, so the end equals
    // the start.
    EXPECT_EQ(qv::chunkLabel(INT64_MAX - 1, 5, 4), "9223372036854775806-9223372036854775806")
        << "saturates instead of wrapping";
    // The page list is repeated once per copy, so a single export yields all copies of the chunk.
    EXPECT_EQ(qv::pageRangeForChunk(3, 2), "1,2,3,1,2,3");
    EXPECT_EQ(qv::pageRangeForChunk(1, 3), "1,1,1");
    EXPECT_EQ(qv::pageRangeForChunk(2, 0), "");
}

// Stands in for the model plug-in: takes the merge dictionary at the start of each export and,
// when told, reports a page back at its end. Runs on the export thread.
class HookProvider final : public host::CPMUnknown<host::IPDFExportSetupProvider> {
public:
    explicit HookProvider(host::IPMUnknown* boss) : CPMUnknown(boss) {}
    bool PDFProcessEvent(host::PDFExportEvent& event, int32_t) override {
        const std::lock_guard lock(mutex);
        if (event.GetEventCode() == host::PDFExportEvent::kStart) {
            taken.push_back(qv::takeMergeDictionary());
        } else if (event.GetEventCode() == host::PDFExportEvent::kEnd) {
            // The start event has already added this export's entry, so size - 1 is its index,
            // counted from 0. An export without an entry in reports sends nothing back.
            const auto report = reports.find(taken.size() - 1);
            if (report != reports.end()) {
                qv::writeMergeReport(report->second.first, report->second.second);
            }
        }
        return true;
    }
    std::mutex mutex;
    std::vector<plat::Value> taken;
    // Export index -> (kind, page within the export).
    std::map<std::size_t, std::pair<std::string, std::int64_t>> reports;
};

// Red, green and blue parts of the pixel, 0 to 255.
using Rgb = std::array<int, 3>;

class PDFRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        ht::resetHost();
        driver->setFailureHandler([this](const std::string& what) { failures.push_back(what); });
        const fs::path bundleDir = dir / "QuorvaneUI.bundle";
        fs::create_directories(bundleDir / "Resources");
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "resources/nibs/Progress.nib",
                      bundleDir / "Resources/Progress.nib");
        // gBundle is global, so it is kept for TearDown to put back after the tests have used a
        // bundle with just the progress window's nib.
        savedBundle = qv::gBundle;
        qv::gBundle = plat::Bundle::atPath(bundleDir);
        qv::gStrings =
            plat::Value::dictionary({{"oversetErr", plat::Value("Overset on page %d.")},
                                     {"missingImgErr", plat::Value("Missing image on page %d.")}});
        const fs::path presets = dir / "presets.json";
        std::ofstream(presets) << R"({"format": "qvhost-pdf-presets", "version": 1, "presets": [
            {"name": "Pages"}, {"name": "Spreads", "exportSpreads": 1}]})";
        std::string error;
        ASSERT_EQ(host::GetApplication().loadPDFPresets(presets, error), host::kSuccess) << error;
        out = (dir / "out.pdf").string();
        std::ofstream(out) << "old";
    }
    void TearDown() override {
        driver->verifyDone();
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
        builder.reset();
        qv::gStrings = plat::Value();
        qv::gBundle = savedBundle;
        qv::mergePasteboard()->clearContents();
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        ht::resetHost();
    }

    // The boss is given the hook together with its deleter, so the returned pointer is borrowed:
    // use it while the host keeps the boss, and don't delete it.
    HookProvider* registerHook() {
        host::InterfacePtr<host::IPMUnknown> boss = host::HostBoss::create(0x7E58);
        auto component = std::make_unique<HookProvider>(boss.get());
        HookProvider* made = component.get();
        static_cast<host::HostBoss*>(boss.get())
            ->addImplementation(
                host::kIID::kPDFExportSetupProvider, component.release(), [](host::IPMUnknown* p) {
                    std::unique_ptr<HookProvider> owned(static_cast<HookProvider*>(p));
                });
        host::GetApplication().serviceRegistry().AddServiceProvider(host::kService::kPDFExportSetup,
                                                                    0x7E58, boss);
        return made;
    }
    // A template of square pages, so a background page lies exactly under each page.
    UIDRef makeTemplate(int pages) {
        builder.emplace(true);
        builder->pages(pages, 200, 200);
        return builder->doc();
    }
    static plat::Value params(std::int64_t startNr, std::int64_t copies, std::int64_t offset) {
        plat::Value dict = plat::Value::dictionary();
        qv::setIntegerForKey(dict, qv::kStartNrKey, startNr);
        qv::setIntegerForKey(dict, qv::kCopiesKey, copies);
        qv::setIntegerForKey(dict, qv::kOffsetKey, offset);
        return dict;
    }
    bool run(const UIDRef& doc, plat::Value& dict, const std::vector<std::string>& bg = {},
             const char* preset = "Pages") {
        return qv::saveAsPDF3(doc, out, bg, qv::getPDFStyle(qv::Text(preset)), dict, &stats);
    }
    // Must match the names the route gives its chunk files, numbered from 0; otherwise the checks
    // that they are gone would pass without meaning anything.
    std::string chunkPath(int i) const {
        return *plat::privateTemporaryFolder(nullptr) + "/quorvane_" + std::to_string(i) + ".pdf";
    }
    static long pages(const std::string& file) {
        const auto doc = plat::pdf::Document::open(file);
        return doc == nullptr ? -1 : static_cast<long>(doc->pageCount());
    }
    static bool hasPageLabels(const std::string& file) {
        // The search starts only if qpdf can read the trailer; after that the status is grep's, so
        // 0 means the key was found.
        const std::string cmd = "qpdf --show-object=trailer '" + file + "' >/dev/null 2>&1 && " +
                                "qpdf --json --json-key=qpdf '" + file +
                                "' 2>/dev/null | grep -q '/PageLabels'";
        return std::system(cmd.c_str()) == 0;
    }
    // The pixel in the middle of the page (1-based), rendered by pdftoppm.
    Rgb centre(const std::string& file, int page) const {
        const std::string prefix = (dir / ("px" + std::to_string(page))).string();
        // At 18 dots per inch a 200 point page becomes 200 * 18 / 72 = 50 pixels wide and high.
        // The -singlefile option keeps the page number out of the name, so prefix + ".ppm" finds
        // the image.
        const std::string cmd = "pdftoppm -r 18 -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " -singlefile '" + file + "' '" + prefix +
                                "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            // Each colour the tests expect has a part of 128 or more, so this value can't pass
            // within their tolerance of 8.
            return {-1, -1, -1};
        }
        std::ifstream in(prefix + ".ppm", std::ios::binary);
        std::string magic;
        int width = 0;
        int height = 0;
        int maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        // Skips the single whitespace byte that ends the PPM header; without this the samples
        // would be read one byte off.
        in.get();
        std::vector<char> pixels(static_cast<std::size_t>(width * height * 3));
        in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
        // Three bytes per pixel, row by row: for 50 by 50 pixels the index is (25 * 50 + 25) * 3 =
        // 3825.
        const std::size_t at = static_cast<std::size_t>(((height / 2) * width + width / 2) * 3);
        return {static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
                static_cast<unsigned char>(pixels[at + 2])};
    }
    // A one-page background filled with the colour.
    std::string background(const std::string& name, const Rgb& colour) const {
        const std::string path = (dir / (name + ".pdf")).string();
        char fill[64];
        // PDF takes colour parts from 0 to 1, so 128 is written as 0.502. The rectangle covers the
        // same 200 by 200 points as a template page.
        std::snprintf(fill, sizeof fill, "%.3f %.3f %.3f rg 0 0 200 200 re f", colour[0] / 255.0,
                      colour[1] / 255.0, colour[2] / 255.0);
        qvtest::writeFile(path, qvtest::onePagePdf(fill));
        return path;
    }

    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope{driver};
    std::vector<std::string> failures;
    fs::path dir = qvtest::makeTempDir("pdfRoute");
    std::shared_ptr<plat::Bundle> savedBundle;
    std::optional<ht::DocBuilder> builder;
    std::string out;
    qv::PDFRouteStats stats;
};

TEST_F(PDFRouteTest, OneChunkIsMovedWithItsPageLabels) {
    HookProvider* hook = registerHook();
    const UIDRef doc = makeTemplate(2);
    plat::Value dict = params(1, 3, 2);
    EXPECT_TRUE(run(doc, dict));
    EXPECT_EQ(pages(out), 6);
    EXPECT_TRUE(hasPageLabels(out));
    ASSERT_EQ(hook->taken.size(), 1u);
    const plat::Value& taken = hook->taken[0];
    EXPECT_EQ(qv::integerForKey(taken, qv::kStartNrKey, 0), 1);
    EXPECT_EQ(qv::integerForKey(taken, qv::kCopiesKey, 0), 3);
    // params doesn't set this key; the route adds the template's page count before the hook takes
    // the dictionary.
    EXPECT_EQ(qv::integerForKey(taken, qv::kPageCntKey, 0), 2);
    EXPECT_FALSE(fs::exists(chunkPath(0)));
    // The chunk's own range, which repeats the pages for each copy, must not stay behind in the
    // application's settings.
    EXPECT_EQ(host::GetApplication().pdfExportSettings().GetPageRangePrefs(),
              (host::PDFPageRangePrefs{0, "1"}));
    EXPECT_FALSE(qv::mergePasteboard()->propertyList(qv::kMergeDictionaryType).has_value());
    EXPECT_EQ(stats.chunks, 1);
    EXPECT_EQ(stats.pages, 6);
}

TEST_F(PDFRouteTest, SeveralChunksAreJoinedWithoutPageLabels) {
    HookProvider* hook = registerHook();
    const UIDRef doc = makeTemplate(1);
    plat::Value dict = params(1, 26, 4);
    EXPECT_TRUE(run(doc, dict));
    EXPECT_EQ(pages(out), 26);
    EXPECT_FALSE(hasPageLabels(out));
    // 26 copies are planned as 5, 5, 5, 5, 5 and 1, hence six exports. A full chunk covers 5 * 4 =
    // 20 records, so the chunks start at 1, 21, 41, 61, 81 and 101.
    ASSERT_EQ(hook->taken.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(qv::integerForKey(hook->taken[i], qv::kStartNrKey, 0),
                  1 + static_cast<std::int64_t>(i) * 20);
        EXPECT_EQ(qv::integerForKey(hook->taken[i], qv::kCopiesKey, 0), i < 5 ? 5 : 1);
        EXPECT_FALSE(fs::exists(chunkPath(static_cast<int>(i))));
    }
    // The dictionary leaves with the last chunk's values.
    EXPECT_EQ(qv::integerForKey(dict, qv::kStartNrKey, 0), 101);
    EXPECT_EQ(qv::integerForKey(dict, qv::kCopiesKey, 0), 1);
}

TEST_F(PDFRouteTest, ReportsStopTheRunWithThePageOverTheWholeOutput) {
    // With 25 copies of two pages there are five chunks of ten pages. The hook reports page 3 of
    // the third export, which over the whole output is 2 * 10 + 3 = 23. The run stops there but
    // keeps that third chunk, giving 30 pages instead of 50. An action of 2 leaves the report of
    // its own kind unread, and the run goes on to the end.
    const struct {
        const char* label;
        const char* kind;
        std::int64_t oversetAction, missingImgAction;
        const char* alert; // nullptr: the report is not read
        long pages;
        std::int64_t reported;
    } cases[] = {
        {"overset after chunk 2", qv::kOversetReport, 0, 0, "Overset on page 23.", 30, 23},
        {"missing image after chunk 2", qv::kMissingImgReport, 1, 0, "Missing image on page 23.",
         30, 23},
        {"overset not read with action 2", qv::kOversetReport, 2, 0, nullptr, 50, 0},
        {"missing image not read with action 2", qv::kMissingImgReport, 0, 2, nullptr, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ht::resetHost();
        HookProvider* hook = registerHook();
        hook->reports[2] = {c.kind, 3};
        const UIDRef doc = makeTemplate(2);
        plat::Value dict = params(1, 25, 1);
        qv::setIntegerForKey(dict, qv::kOversetActionKey, c.oversetAction);
        qv::setIntegerForKey(dict, qv::kMissingImgActionKey, c.missingImgAction);
        if (c.alert != nullptr) {
            driver->expectAlert(plat::AlertButton::kFirst, c.alert);
        }
        // A report ends the run early but isn't a failure, so the result is still true.
        EXPECT_TRUE(run(doc, dict));
        EXPECT_EQ(pages(out), c.pages);
        // The cases share stats: expecting 0 after a case that left 23 shows that the route resets
        // it.
        EXPECT_EQ(stats.reportedPage, c.reported);
        EXPECT_EQ(hook->taken.size(), c.alert != nullptr ? 3u : 5u);
        builder.reset();
    }
}

TEST_F(PDFRouteTest, BackgroundsLieUnderTheirOwnCopies) {
    const std::vector<Rgb> colours = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255}, {255, 255, 0},
                                      {0, 255, 255}, {255, 0, 255}, {128, 0, 0}, {0, 128, 0}};
    std::vector<std::string> bg;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        bg.push_back(background("bg" + std::to_string(i), colours[i]));
    }
    const Rgb white = {255, 255, 255};
    // The background follows the record, not the output page: record r uses entry r - 1. From
    // record 3 at offset 2 the four copies are records 3, 5, 7 and 9, so entries 2, 4, 6 and 8;
    // the list ends at 7, so the last page stays white. With 25 copies a chunk holds five, so page
    // 8 lies in the second chunk and shows that the counting continues across chunks.
    const struct {
        const char* label;
        std::int64_t startNr, copies, offset;
        std::vector<std::pair<int, Rgb>> expected; // page (1-based), colour
    } cases[] = {
        {"one chunk", 1, 3, 1, {{1, colours[0]}, {2, colours[1]}, {3, colours[2]}}},
        {"from record 3 at offset 2, none past the list",
         3,
         4,
         2,
         {{1, colours[2]}, {2, colours[4]}, {3, colours[6]}, {4, white}}},
        {"several chunks", 1, 25, 1, {{1, colours[0]}, {8, colours[7]}, {9, white}, {25, white}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ht::resetHost();
        registerHook();
        const UIDRef doc = makeTemplate(1);
        plat::Value dict = params(c.startNr, c.copies, c.offset);
        EXPECT_TRUE(run(doc, dict, bg));
        EXPECT_EQ(pages(out), c.copies);
        for (const auto& [page, colour] : c.expected) {
            SCOPED_TRACE(page);
            const Rgb got = centre(out, page);
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(got[k], colour[k], 8);
            }
        }
        // Dropped before the next case resets the host, the same order as in TearDown.
        builder.reset();
    }
}

TEST_F(PDFRouteTest, CancelBeforeTheOnlyChunkLeavesNoOutput) {
    HookProvider* hook = registerHook();
    const UIDRef doc = makeTemplate(1);
    plat::Value dict = params(1, 3, 1);
    driver->click(2);
    // Cancelling counts as a normal end, so the result is true; only the cancelled flag in stats
    // tells it from a full run.
    EXPECT_TRUE(run(doc, dict));
    EXPECT_FALSE(fs::exists(out)) << "the old output is removed, no new one written";
    EXPECT_TRUE(hook->taken.empty());
    EXPECT_EQ(ht::records().exports, 0);
    EXPECT_TRUE(stats.cancelled);
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
}

TEST_F(PDFRouteTest, AStaleChunkNeverReachesTheOutput) {
    registerHook();
    // The plan has five chunks of five copies, and this file lies where the fourth would be
    // written. If the route joined whatever it found there, the output would have 16 pages instead
    // of 15.
    qvtest::writeFile(chunkPath(3), qvtest::onePagePdf("0 0 1 rg 0 0 200 200 re f"));
    const UIDRef doc = makeTemplate(1);
    plat::Value dict = params(1, 25, 1);
    // Cancel at the fourth chunk, after two passes of the progress window per chunk.
    for (int pass = 0; pass < 6; ++pass) {
        driver->wait(0.01);
    }
    driver->click(2);
    EXPECT_TRUE(run(doc, dict));
    EXPECT_EQ(pages(out), 15);
    EXPECT_EQ(stats.exported, 3);
    EXPECT_TRUE(stats.cancelled);
    // The file lies outside the fixture's own folder, so it could outlast this test and disturb
    // others that look at the same path.
    fs::remove(chunkPath(3));
}

TEST_F(PDFRouteTest, AFailedExportStopsWithTheChunksBeforeIt) {
    HookProvider* hook = registerHook();
    const UIDRef doc = makeTemplate(1);
    plat::Value dict = params(1, 25, 1);
    // The fault counts exports from the host's running total, so it is set relative to that: the
    // third export of this run fails.
    ht::faults().failNthExport = ht::records().exports + 3;
    driver->expectAlert(plat::AlertButton::kFirst, "failNthExport");
    // Unlike a cancel or a report, a failed export gives false, though the two finished chunks, 10
    // pages, are still written.
    EXPECT_FALSE(run(doc, dict));
    EXPECT_EQ(pages(out), 10);
    EXPECT_EQ(hook->taken.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fs::exists(chunkPath(i))) << i;
    }
}

TEST_F(PDFRouteTest, WithoutAHookNothingIsWritten) {
    const UIDRef doc = makeTemplate(1);
    plat::Value dict = params(1, 3, 1);
    // The fixture's gStrings has no entry for this text, so the alert is expected to carry the key
    // itself.
    driver->expectAlert(plat::AlertButton::kFirst, "noExportHookErr");
    EXPECT_FALSE(run(doc, dict));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(chunkPath(0)));
}

TEST_F(PDFRouteTest, RefusalsBeforeAnyExport) {
    const struct {
        const char* label;
        std::function<void()> fault;
        // Shows how early a refusal comes: a missing provider is noticed before the old output is
        // removed, the other two only afterwards.
        bool oldOutputStays;
    } cases[] = {
        {"no export provider", [] { ht::faults().noPDFExportProvider = true; }, true},
        {"no page-range preference", [] { ht::faults().noPageRangePrefs = true; }, false},
        {"preferences refused",
         [] { ht::faults().failCommand[host::kCmd::kSetPDFExportPrefs] = host::kFailure; }, false},
    };
    const UIDRef doc = makeTemplate(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Written anew for each case, because a case may remove it and the next one needs to see
        // whether its own run does.
        std::ofstream(out) << "old";
        ht::faults() = {};
        c.fault();
        plat::Value dict = params(1, 3, 1);
        EXPECT_FALSE(run(doc, dict));
        EXPECT_EQ(fs::exists(out), c.oldOutputStays);
        EXPECT_EQ(ht::records().exports, 0);
    }
    ht::faults() = {};
}

TEST_F(PDFRouteTest, TheBranchGivesPrintingBackAndOpensOnlyWhatExists) {
    registerHook();
    const UIDRef doc = makeTemplate(1);
    builder->textFrame({10, 10, 100, 50}, u"<<Name>>\r");
    const UIDRef numbered = builder->last();
    // The frame number is what marks a frame as variable; the graphic frame below gets none and is
    // therefore the one switched off.
    qv::setFrameNumberForFrame(numbered, 1);
    builder->graphicFrame({10, 60, 100, 150});
    const UIDRef unnumbered = builder->last();

    // This call switches printing off as well as returning the UIDs of the frames it changed. The
    // list has to be kept, because setPrintingForFrames needs it to switch the same frames back
    // on.
    const plat::Value uids = qv::framesNotToPrint(doc, true);
    ASSERT_EQ(uids.size(), 1u);
    EXPECT_EQ(uids.at(0).asInteger(), static_cast<std::int64_t>(unnumbered.GetUID()));
    EXPECT_FALSE(qv::frameIsPrinting(unnumbered));
    EXPECT_TRUE(qv::frameIsPrinting(numbered));
    qv::setPrintingForFrames(doc, uids, true);
    EXPECT_EQ(qv::framesNotToPrint(doc, false).size(), 0u);

    qv::ActionData settings;
    settings.offset = 1;
    settings.varDataOnly = 1;
    settings.openPDF = 1;
    settings.pdfStyle = "Pages";
    plat::Value rows = plat::Value::array();
    EXPECT_TRUE(qv::runPDFBranch(doc, {0, 2}, settings, rows, {}, out));
    EXPECT_TRUE(qv::frameIsPrinting(unnumbered));
    EXPECT_EQ(pages(out), 2);
    const auto opened = driver->transcript().texts(plat::Transcript::Kind::kOpenedFile);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], out);

    // A refused run opens nothing, and still gives the printing back.
    ht::faults().noPDFExportProvider = true;
    // Without a provider the route leaves an old output in place, so the first run's file is
    // removed here to leave nothing that could be opened.
    fs::remove(out);
    EXPECT_FALSE(qv::runPDFBranch(doc, {0, 2}, settings, rows, {}, out));
    EXPECT_TRUE(qv::frameIsPrinting(unnumbered));
    // The transcript still holds the first run's entry, so a count of 1 means that the refused run
    // opened nothing.
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kOpenedFile).size(), 1u);
    ht::faults() = {};
}

} // namespace
