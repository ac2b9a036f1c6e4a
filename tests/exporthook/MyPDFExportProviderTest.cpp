// The export provider: its log line and state table on direct events, and the model plug-in
// bundle taking part in the host's real PDF export.

#include "exporthook/MyPDFExportProvider.h"

#include "document/dataNode.h"
#include "foundation/pathUtils.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPDFExportProvider.h"
#include "host/ITextModel.h"
#include "host/PlugInManager.h"
#include "host/TaskInfo.h"
#include "host/Types.h"
#include "host/documentDump.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "merge/frameProcessing.h"
#include "merge/mergePasteboard.h"
#include "merge/placeholderFill.h"
#include "merge/ruleTable.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/childProcess.h"
#include "platform/core/systemLog.h"
#include "platform/core/utf.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::PDFExportEvent;
using host::UIDRef;

// One column, Name: names("R", 3) gives the records R0, R1 and R2.
plat::Value names(const std::string& prefix, int count) {
    plat::Value rows = plat::Value::array();
    for (int i = 0; i < count; ++i) {
        plat::Value record = plat::Value::dictionary();
        record.set("Name", plat::Value(prefix + std::to_string(i)));
        rows.append(record);
    }
    return rows;
}

// The numbers are stored as text. offset is how many records one pass through the template uses:
// with 6 records and offset 2 the passes take R0 and R1, R2 and R3, R4 and R5.
plat::Value mergeDict(const plat::Value& rows, int offset) {
    plat::Value dict = plat::Value::dictionary();
    dict.set("rows", rows);
    dict.set("startNr", plat::Value("1"));
    dict.set("offset", plat::Value(std::to_string(offset)));
    return dict;
}

std::string textOf(const UIDRef& story) {
    return plat::toUtf8(story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text());
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        qv::mergePasteboard()->clearContents();
        previousSink_ = plat::setSystemLogSinkForTesting([this](std::string_view line) {
            const std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        });
        b.emplace(false);
    }
    void TearDown() override {
        // The builder goes first and the host reset comes last, the reverse of SetUp.
        b.reset();
        qv::cleanupFrameProcessing();
        qv::mergePasteboard()->clearContents();
        // The sink captured this fixture, so the earlier one must be back before the fixture is
        // destroyed; a log line would otherwise reach a dead object.
        plat::setSystemLogSinkForTesting(std::move(previousSink_));
        host::testing::resetHost();
    }

    // Frames are stacked 60 points apart and are 44 high: number 1 spans 96 to 140, number 2 spans
    // 156 to 200. The number k also decides which record of a pass fills the frame.
    UIDRef numberedText(int k, const std::u16string& text = u"<<Name>>") {
        b->textFrame({36, 36.0 + 60 * k, 400, 80.0 + 60 * k}, text);
        qv::setFrameNumberForFrame(b->last(), k);
        return b->currentStory();
    }
    std::vector<std::string> log() {
        const std::lock_guard lock(mutex_);
        return log_;
    }

    std::optional<host::testing::DocBuilder> b;

private:
    plat::SystemLogSink previousSink_;
    std::mutex mutex_;
    std::vector<std::string> log_;
};

class ProviderEvents : public ExportTest {
protected:
    // Calls the provider directly, with no export behind it, and expects true whatever the code
    // and whether or not an export is active.
    void send(int32_t code, int32_t page) {
        PDFExportEvent event(code, b->db());
        EXPECT_TRUE(provider_.PDFProcessEvent(event, page));
    }
    // The count keeps growing, so the tests compare its value before and after an event; a fill of
    // the one numbered story shows as one more.
    static int copies() { return host::testing::commandCount(host::kCmd::kCopyStory); }

    // The provider asks its boss nothing while it handles events.
    qv::MyPDFExportProvider provider_{nullptr};
};

TEST_F(ProviderEvents, EveryEventIsLogged) {
    b->pages(1);
    send(PDFExportEvent::kStart, 0);
    send(PDFExportEvent::kPage, 3);
    send(7, 2);
    // Sent by hand, since send passes the builder's database. A null one must be logged as db=0.
    PDFExportEvent none(PDFExportEvent::kEnd, nullptr);
    provider_.PDFProcessEvent(none, 0);
    char handle[32];
    std::snprintf(handle, sizeof handle, "%lx", static_cast<unsigned long>(b->db()->handle()));
    const std::string db(handle);
    EXPECT_EQ(log(), (std::vector<std::string>{"pdfEvent: db=" + db + ", msg=0, pageNum=0",
                                               "pdfEvent: db=" + db + ", msg=1, pageNum=3",
                                               "pdfEvent: db=" + db + ", msg=7, pageNum=2",
                                               "pdfEvent: db=0, msg=4, pageNum=0"}));
}

TEST_F(ProviderEvents, StateTable) {
    b->pages(2);
    const UIDRef story = numberedText(1);
    // Inactive: page and end events do nothing, even with a dictionary waiting.
    qv::putMergeDictionary(mergeDict(names("R", 3), 1));
    send(PDFExportEvent::kPage, 0);
    send(PDFExportEvent::kEnd, 0);
    EXPECT_EQ(textOf(story), "<<Name>>\r");
    EXPECT_FALSE(qv::mergePasteboard()->types().empty());

    send(PDFExportEvent::kStart, 0);
    EXPECT_TRUE(qv::mergePasteboard()->types().empty());
    // Two template pages and three records make six exported pages. The record is page / 2: pages
    // 0 and 1 show R0, 2 and 3 show R1, 4 and 5 show R2.
    const std::vector<std::string> texts = {"R0\r", "R0\r", "R1\r", "R1\r", "R2\r", "R2\r"};
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const int before = copies();
        send(PDFExportEvent::kPage, page);
        send(PDFExportEvent::kAfterPage, page);
        send(PDFExportEvent::kBeforeEnd, page);
        // The story is filled once, when a pass begins on page 0, 2 or 4. The second page of a
        // pass and the two events sent after each page copy nothing.
        EXPECT_EQ(copies() - before, page % 2 == 0 ? 1 : 0);
        EXPECT_EQ(textOf(story), texts[static_cast<std::size_t>(page)]);
    }
    send(PDFExportEvent::kEnd, 0);
    EXPECT_TRUE(qv::gProcDict.isNil());
    // Active without a dictionary: nothing.
    const int before = copies();
    // Page 2 would begin a pass, so an unchanged count shows that the end event let go of the
    // dictionary.
    send(PDFExportEvent::kPage, 2);
    EXPECT_EQ(copies(), before);
    // A start without a dictionary: inactive, nothing prepared or filled.
    const std::size_t stories = b->db()->document()->stories().size();
    send(PDFExportEvent::kStart, 0);
    send(PDFExportEvent::kPage, 0);
    EXPECT_EQ(copies(), before);
    EXPECT_EQ(b->db()->document()->stories().size(), stories);
}

TEST_F(ProviderEvents, TwoExportsUseTheirOwnDictionaries) {
    for (const char* prefix : {"A", "B"}) {
        SCOPED_TRACE(prefix);
        // Every export fills a copy of the template, as the host's snapshot is.
        b.emplace(false);
        b->pages(1);
        const UIDRef story = numberedText(1);
        qv::putMergeDictionary(mergeDict(names(prefix, 2), 1));
        send(PDFExportEvent::kStart, 0);
        // With one template page, page 1 is the second pass and takes record 1, though page 0 was
        // not sent: the record follows from the page number, not from a count of events. The
        // second round would show A1 if the first dictionary were kept.
        send(PDFExportEvent::kPage, 1);
        send(PDFExportEvent::kEnd, 0);
        EXPECT_EQ(textOf(story), std::string(prefix) + "1\r");
    }
}

// The Quorvane bundle loaded as the host loads it, and the host's own PDF export.
class BundleExport : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        host::Application& app = host::GetApplication();
        manager_.emplace(app.plugInList(), app.serviceRegistry(), app.actionManager());
        app.setPlugInManager(&*manager_);
        std::string error;
        ASSERT_EQ(manager_->LoadBundle(fs::path(QV_PLUGIN_DIR) / "Quorvane.bundle", error),
                  host::kSuccess)
            << error;
        dir_ = qvtest::makeTempDir("export");
    }
    void TearDown() override {
        // The bundle is unloaded and the manager taken out of the application before the base
        // class resets the host, so the application is not left pointing to a manager that is
        // gone.
        if (manager_) {
            manager_->UnloadAll();
            host::GetApplication().setPlugInManager(nullptr);
            manager_.reset();
        }
        // The page range is kept in the application's settings, so it is put back here for the
        // next test.
        host::GetApplication().pdfExportSettings().SetPageRangePrefs({});
        ExportTest::TearDown();
    }

    // Exports the builder's document with the page range; the texts of the PDF's pages.
    std::vector<std::string> exportPages(const std::string& range, const std::string& name) {
        host::Application& app = host::GetApplication();
        // A page named several times, as in "1,1,1", is exported that many times; this is how one
        // template page becomes several filled ones.
        app.pdfExportSettings().SetPageRangePrefs({1, range});
        host::InterfacePtr<host::IPMUnknown> boss(
            app.serviceRegistry().QueryServiceProviderByClassID(host::kService::kExportProvider,
                                                                host::kCmd::kPDFExportProvider));
        host::InterfacePtr<host::IPDFExportProvider> provider(boss.get());
        EXPECT_TRUE(provider);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing provider is
        // reported by EXPECT_TRUE and the function is left by hand.
        if (!provider) {
            return {};
        }
        const std::string pdf = (dir_ / name).string();
        host::TaskInfo task;
        provider->ExportToFile(host::IDFile(pdf), b->db()->document(), nullptr,
                               host::PMString(u"PDF"), host::K2::kSuppressUI, task);
        EXPECT_EQ(task.WaitForTask(), host::TaskInfo::kDone);
        const auto check = plat::runProcess("/usr/bin/qpdf", {"--check", pdf});
        EXPECT_TRUE(check && check->exitStatus == 0);
        const auto text = plat::runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        std::vector<std::string> pages;
        if (!text) {
            ADD_FAILURE() << "pdftotext did not run";
            return pages;
        }
        std::string page;
        // pdftotext ends each page with a form feed. Blanks and newlines are dropped so that the
        // layout does not matter; the texts of several frames on a page therefore run together, as
        // in "R0R1:.".
        for (char c : text->standardOutput) {
            if (c == '\f') {
                pages.push_back(page);
                page.clear();
            } else if (c != ' ' && c != '\n') {
                page += c;
            }
        }
        return pages;
    }

    std::optional<host::PlugInManager> manager_;
    fs::path dir_;
};

TEST_F(BundleExport, EachCopyFilledAndTheRuleTableStaysTheBundlesOwn) {
    b->pages(1);
    numberedText(1);
    numberedText(2, u"<<Name>>:<<Greeting>>.");
    // The test's own rule table knows the rule; the bundle's stays empty.
    const plat::Value savedRules = qv::gRules;
    plat::Value rule = plat::Value::dictionary();
    rule.set("contentOf", plat::Value("Name"));
    qv::gRules = plat::Value::dictionary();
    qv::gRules.set("Greeting", rule);
    b->textFrame({36, 600, 400, 640}, u"<<Greeting>>");
    const UIDRef own = b->currentStory();
    // Filled here by the test's own code, which knows the rule, so Greeting becomes Own0. The
    // export then finds plain text in this frame and prints it on all three pages.
    EXPECT_TRUE(qv::processTextModel(own, names("Own", 1), 0, false));
    EXPECT_EQ(textOf(own), "Own0\r");

    qv::putMergeDictionary(mergeDict(names("R", 6), 2));
    const std::string before = host::dump(b->db());
    // The bundle's own rule table is empty, so the Greeting placeholder in the second frame
    // becomes nothing and leaves "R1:.". If both shared one table, the value of Name would stand
    // between the colon and the dot.
    EXPECT_EQ(exportPages("1,1,1", "filled.pdf"),
              (std::vector<std::string>{"R0R1:.Own0", "R2R3:.Own0", "R4R5:.Own0"}));
    EXPECT_EQ(host::dump(b->db()), before);
    EXPECT_TRUE(qv::mergePasteboard()->types().empty());
    qv::gRules = savedRules;
}

TEST_F(BundleExport, AnExportNobodyPreparedPassesUntouched) {
    b->pages(1);
    numberedText(1);
    const std::string before = host::dump(b->db());
    EXPECT_EQ(exportPages("1,1", "plain.pdf"), (std::vector<std::string>{"<<Name>>", "<<Name>>"}));
    EXPECT_EQ(host::dump(b->db()), before);
    // A prepared export after it, then an unprepared one again.
    qv::putMergeDictionary(mergeDict(names("R", 2), 1));
    EXPECT_EQ(exportPages("1,1", "filled.pdf"), (std::vector<std::string>{"R0", "R1"}));
    // The same loaded bundle serves all four exports, so this one shows that no record of the
    // export before it stays behind.
    EXPECT_EQ(exportPages("1", "again.pdf"), std::vector<std::string>{"<<Name>>"});
    qv::putMergeDictionary(mergeDict(names("S", 2), 1));
    EXPECT_EQ(exportPages("1,1", "other.pdf"), (std::vector<std::string>{"S0", "S1"}));
}

TEST_F(BundleExport, BarcodesOnlyFromABundleBesideThePlugIn) {
    const std::string code = "4006381333931";
    const fs::path own = fs::path(QV_PLUGIN_DIR) / "Quorvane.bundle" / "Resources" / "barcode";
    const fs::path strayResources = dir_ / "plugins" / "Other.bundle" / "Resources";
    fs::create_directories(strayResources);
    // An exact copy of the program, so that the folder is what differs from the case that is
    // accepted.
    fs::copy_file(own, strayResources / "barcode");
    // The path at which the barcode for this code is made; whether the file exists after the
    // export tells if that happened.
    const fs::path made = *qv::temporaryPath(code, std::string("pdf"));
    struct Case {
        const char* label;
        std::string tool;
        bool placed;
    };
    const std::vector<Case> cases = {
        {"the plug-ins' own program", own.string(), true},
        {"a copy in another folder", (strayResources / "barcode").string(), false},
        {"another program", "/bin/true", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        b.emplace(false);
        b->pages(1)
            .graphicFrame({36, 36, 200, 120})
            .label("Quorvane",
                   u"<Quorvane><frameNum>1</frameNum><colName>Code</colName></Quorvane>");
        plat::Value rows = plat::Value::array();
        plat::Value record = plat::Value::dictionary();
        record.set("Code", plat::Value(code));
        rows.append(record);
        plat::Value dict = mergeDict(rows, 1);
        dict.set("barcode", plat::Value(c.tool));
        // The first case makes this file. Without the removal the second would find it and fail.
        fs::remove(made);
        qv::putMergeDictionary(dict);
        // The page texts are not needed here, but exportPages still checks that the PDF is well
        // formed, also where the program was refused.
        exportPages("1", "code.pdf");
        EXPECT_EQ(fs::exists(made), c.placed);
        // A refused program counts as one missing image; an accepted one leaves no count at all,
        // rather than a zero.
        EXPECT_EQ(qv::mergeReport(qv::kMissingImgReport),
                  c.placed ? std::nullopt : std::optional<std::int64_t>(1));
        qv::mergePasteboard()->clearContents();
    }
}

TEST_F(BundleExport, OnlyGetPlugInIsExported) {
    const auto symbols = plat::runProcess(
        "/usr/bin/nm", {"-D", "--defined-only",
                        (fs::path(QV_PLUGIN_DIR) / "Quorvane.bundle" / "libQuorvane.so").string()});
    ASSERT_TRUE(symbols && symbols->exitStatus == 0);
    std::vector<std::string> names;
    std::string line;
    // The added newline closes a last line that has none, since a line is looked at when its
    // newline comes.
    for (char c : symbols->standardOutput + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        const auto blank = line.rfind(' ');
        // An nm line holds address, type and name, so the name starts behind the last blank. T
        // marks a global symbol in the code section; weak and data symbols have other letters and
        // are not collected.
        if (!line.empty() && line.find(" T ") != std::string::npos) {
            names.push_back(line.substr(blank + 1));
        }
        line.clear();
    }
    EXPECT_EQ(names, std::vector<std::string>{"GetPlugIn"});
    EXPECT_TRUE(
        fs::is_regular_file(fs::path(QV_PLUGIN_DIR) / "Quorvane.bundle" / "Resources" / "barcode"));
}

} // namespace
