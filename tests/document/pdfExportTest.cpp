/*
 * Exports a three-page document to PDF in two ways: saveAsPDF as a free function works through the
 * export provider, while the MyDoc methods run the export command between two responder signals.
 * Faults are injected into the host, and the result is judged by the file left on disk, the
 * recorded signals and the return value. Responder data, page lists, provider lookup and alerts
 * are tested on their own. Host state outlasts a single test, so the fixture resets it on both
 * sides.
 */
#include "document/pdfExport.h"
#include "document/MyDoc.h"
#include "document/pdfStyles.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPDFExportPrefs.h"
#include "host/IResponderSignalMgr.h"
#include "host/TaskInfo.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/pdf/Document.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using host::UIDRef;
namespace fs = std::filesystem;
namespace ht = host::testing;

// The extra q is a marker: a 7 found in the preferences shows that Plain was applied.
constexpr const char* kPresets = R"({"format": "qvhost-pdf-presets", "version": 1, "presets": [
  {"name": "Plain", "extras": {"q": 7}}, {"name": "Spreads", "exportSpreads": 1}]})";

// Pages of the PDF file; -1 when it does not open.
long pdfPages(const fs::path& file) {
    const auto doc = plat::pdf::Document::open(file.string());
    return doc == nullptr ? -1 : static_cast<long>(doc->pageCount());
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PDFExportFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ht::resetHost();
        writePresets(kPresets);
        b.emplace(true);
        b->pages(3);
        out = (dir / "out.pdf").string();
        // An existing file lets the tests tell an export that replaced or removed it from one that
        // never touched it.
        std::ofstream(out) << "old";
    }
    void TearDown() override {
        b.reset();
        ht::resetHost();
        // Presets outlast resetHost(), as MyDocSaveAsPDFForms relies on when it uses Plain after a
        // reset. An empty list is therefore loaded so that the next test starts without them.
        writePresets(R"({"format": "qvhost-pdf-presets", "version": 1, "presets": []})");
    }
    void writePresets(const char* text) {
        const fs::path file = dir / "presets.json";
        std::ofstream(file) << text;
        std::string error;
        ASSERT_EQ(host::GetApplication().loadPDFPresets(file, error), host::kSuccess) << error;
    }
    host::IDocument* doc() const { return b->doc().GetDataBase()->document(); }

    fs::path dir = qvtest::makeTempDir("pdfExport");
    std::optional<ht::DocBuilder> b;
    std::string out;
};

TEST_F(PDFExportFunctionsTest, SaveAsPDFThroughTheProvider) {
    host::Application& app = host::GetApplication();
    // Leaves a range of page 2 behind; getting three pages shows that the export switched it off,
    // and mode 0 remains afterwards.
    app.pdfExportSettings().SetPageRangePrefs({1, "2"});
    EXPECT_TRUE(qv::saveAsPDF(b->doc(), out, qv::Text("Plain"), 5, host::K2::kSuppressUI));
    EXPECT_EQ(pdfPages(out), 3); // all pages: the range is off
    EXPECT_EQ(app.pdfExportSettings().GetPageRangePrefs().mode, 0);
    const host::IPDFExportPrefs current = app.pdfExportSettings().GetCurrentPrefs();
    EXPECT_EQ(current.GetExtra("q"), 7);
    // The value argument is added to the extras of the preset and does not replace them.
    EXPECT_EQ(current.GetExtra("value"), 5);

    // Value 0 sets nothing; an unknown preset leaves the preferences as the host made them.
    EXPECT_TRUE(qv::saveAsPDF(b->doc(), out, qv::Text("missing"), 0, host::K2::kSuppressUI));
    // Still equal, so the 7 and the 5 of the first run are in place. An unknown preset is no
    // failure here, whereas the MyDoc form refuses it with -1.
    EXPECT_EQ(app.pdfExportSettings().GetCurrentPrefs(), current);
}

TEST_F(PDFExportFunctionsTest, SaveAsPDFResults) {
    // The cases show the order of the work. Without a provider the old file stays, so the provider
    // is looked up before anything is removed. When the preferences command fails the old file is
    // already gone, so a failed export can cost the caller the earlier PDF. Of the three task
    // states, 3 is the one that counts as failure.
    const struct {
        const char* label;
        std::function<void()> fault;
        bool expected;
        bool oldFileStays; // else the file at the path was removed (and maybe rewritten)
    } cases[] = {
        {"task state 3 fails", [] { ht::faults().taskState = 3; }, false, false},
        {"task state 2", [] { ht::faults().taskState = 2; }, true, false},
        {"task state 1", [] { ht::faults().taskState = 1; }, true, false},
        {"no export provider", [] { ht::faults().noPDFExportProvider = true; }, false, true},
        {"no preferences command",
         [] { ht::faults().cannotCreateCommand.insert(host::kCmd::kSetPDFExportPrefs); }, false,
         false},
        {"preferences command refused",
         [] { ht::faults().failCommand[host::kCmd::kSetPDFExportPrefs] = host::kFailure; }, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(out) << "old";
        // Cleared for each case, or the fault of the one before would still act.
        ht::faults() = {};
        c.fault();
        EXPECT_EQ(qv::saveAsPDF(doc(), out, UIDRef::gNull, 0, host::K2::kSuppressUI), c.expected);
        EXPECT_EQ(fs::exists(out) && slurp(out) == "old", c.oldFileStays);
    }
    ht::faults() = {};
    // A failed export leaves no file.
    ht::faults().failNthExport = ht::records().exports + 1;
    EXPECT_FALSE(qv::saveAsPDF(doc(), out, UIDRef::gNull, 0, host::K2::kSuppressUI));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PDFExportFunctionsTest, SaveAsPDFOfNoDocument) {
    // A spread is a real object but no document. It is refused before an export starts, so the old
    // file survives.
    EXPECT_FALSE(qv::saveAsPDF(b->spread(0), out, UIDRef::gNull, 0, host::K2::kSuppressUI));
    EXPECT_FALSE(qv::saveAsPDF(UIDRef::gNull, out, qv::Text("Plain"), 0, host::K2::kSuppressUI));
    EXPECT_EQ(slurp(out), "old");
    EXPECT_EQ(ht::records().exports, 0);
}

TEST_F(PDFExportFunctionsTest, MyDocSaveAsPDFSignalsBeforeAndAfter) {
    const qv::MyDoc myDoc(b->doc());
    // nullptr in place of a page index exports the whole document.
    EXPECT_EQ(myDoc.saveAsPDF(out, UIDRef::gNull, nullptr, 0, -1), host::kSuccess);
    EXPECT_EQ(pdfPages(out), 3);
    const auto signals = ht::responderSignals();
    ASSERT_EQ(signals.size(), 2u);
    const host::ServiceID order[] = {host::kService::kBeforeExportSignal,
                                     host::kService::kAfterExportSignal};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(signals[i].service, order[i]);
        EXPECT_TRUE(signals[i].hadData);
        EXPECT_EQ(signals[i].db, b->doc().GetDataBase());
        EXPECT_EQ(signals[i].file, out);
        EXPECT_EQ(signals[i].formatName, u"PDF");
        EXPECT_EQ(signals[i].uiFlags, 0);
    }
}

TEST_F(PDFExportFunctionsTest, MyDocSaveAsPDFForms) {
    using Run = std::function<int16_t(const qv::MyDoc&, const std::string&)>;
    // The signal count tells how far a call got. An unknown preset, a nil path and a missing
    // document are refused before the first signal, giving 0. A bad page index or a refused
    // command fails after it, and the second signal is still sent, giving 2, so responders see a
    // complete pair.
    const struct {
        const char* label;
        Run run;
        int16_t expected;
        long pages; // of the file written; -1 none
        size_t signals;
    } cases[] = {
        {"one page by index",
         [](const qv::MyDoc& d, const std::string& p) {
             return d.saveAsPDF(p, UIDRef::gNull, 1, 0, 3);
         },
         0, 1, 2},
        {"by preset name",
         [](const qv::MyDoc& d, const std::string& p) {
             return d.saveAsPDF(p, qv::Text("Plain"), 2, 0, -1);
         },
         0, 1, 2},
        {"unknown preset",
         [](const qv::MyDoc& d, const std::string& p) {
             return d.saveAsPDF(p, qv::Text("none"), 0, 0, -1);
         },
         -1, -1, 0},
        {"nil path",
         [](const qv::MyDoc& d, const std::string&) {
             return d.saveAsPDF(std::nullopt, UIDRef::gNull, nullptr, 0, -1);
         },
         -1, -1, 0},
        {"page index outside",
         [](const qv::MyDoc& d, const std::string& p) {
             return d.saveAsPDF(p, UIDRef::gNull, 9, 0, -1);
         },
         host::kInvalidItem, -1, 2},
        {"export command refused: both signals all the same",
         [](const qv::MyDoc& d, const std::string& p) {
             // Set inside the run, after the loop has reset the host and built the document.
             ht::faults().failCommand[host::kCmd::kPDFExport] = host::kFailure;
             return d.saveAsPDF(p, UIDRef::gNull, nullptr, 0, -1);
         },
         host::kFailure, -1, 2},
        {"no document",
         [](const qv::MyDoc&, const std::string& p) {
             return qv::MyDoc().saveAsPDF(p, UIDRef::gNull, nullptr, 0, -1);
         },
         -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(out);
        b.reset();
        // Also empties the signal record; otherwise the counts would add up over the cases.
        ht::resetHost();
        b.emplace(true);
        b->pages(3);
        EXPECT_EQ(c.run(qv::MyDoc(b->doc()), out), c.expected);
        EXPECT_EQ(fs::exists(out) ? pdfPages(out) : -1, c.pages);
        EXPECT_EQ(ht::responderSignals().size(), c.signals);
    }
}

TEST_F(PDFExportFunctionsTest, ResponderSignalsWithoutManagerOrData) {
    const host::IDFile file(out);
    ht::faults().cannotCreateObject.insert(host::kClass::kResponderSignalMgr);
    // Without a signal manager the call sends nothing and returns quietly.
    qv::notifyResponders(doc(), host::kService::kBeforeExportSignal, file, "PDF",
                         host::K2::kSuppressUI);
    EXPECT_TRUE(ht::responderSignals().empty());

    ht::faults() = {};
    // The manager works again but the data object is missing: the signal still goes out, without
    // data.
    ht::faults().noExportSignalData = true;
    qv::MyDoc(b->doc()).notifyResponders(host::kService::kAfterExportSignal, file, "PDF",
                                         host::K2::kFullUI);
    const auto signals = ht::responderSignals();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].service, host::kService::kAfterExportSignal);
    EXPECT_FALSE(signals[0].hadData);
}

TEST_F(PDFExportFunctionsTest, PageUIDsInPageListOrder) {
    host::UIDList list(b->doc().GetDataBase());
    // An entry already in the list stays in front, and the three pages follow it: 1 + 3 = 4.
    list.Append(77);
    qv::setupPageUIDs(doc(), &list);
    ASSERT_EQ(list.size(), 4);
    std::vector<host::UID> expected = {77};
    for (host::UID page : doc()->pages()) {
        expected.push_back(page);
    }
    EXPECT_EQ(list.uids(), expected);
    qv::setupPageUIDs(nullptr, &list);
    EXPECT_EQ(list.size(), 4);
}

TEST_F(PDFExportFunctionsTest, ProviderIndexes) {
    // -1 means that no provider was found. PNG, JPEG and PDF share import index 0, so an index
    // names a provider and not a format. Upper and lower case count as different.
    const struct {
        const char* label;
        bool import;
        std::u16string format;
        int expected;
    } cases[] = {
        {"export PDF", false, u"PDF", 0},      {"export EPS", false, u"EPS", -1},
        {"import PNG", true, u"PNG", 0},       {"import JPEG", true, u"JPEG", 0},
        {"import PDF", true, u"PDF", 0},       {"import TIFF", true, u"TIFF", -1},
        {"import is exact", true, u"png", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const host::PMString format(c.format);
        EXPECT_EQ(c.import ? qv::getImportProviderIndex(doc(), format)
                           : qv::getExportProviderIndex(doc(), format),
                  c.expected);
    }
    EXPECT_EQ(qv::getExportProviderIndex(nullptr, host::PMString(u"PDF")), -1);
    ht::faults().noPDFExportProvider = true;
    EXPECT_EQ(qv::getExportProviderIndex(doc(), host::PMString(u"PDF")), -1);
}

TEST_F(PDFExportFunctionsTest, TaskAlertsShownVerbatim) {
    auto driver = std::make_shared<plat::ScriptedDriver>();
    driver->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    plat::ScopedDriver scoped(driver);
    host::TaskInfo none;
    // The transcript below holds a single alert, so this call must not have shown one.
    qv::showAlertMessages(none); // nothing shown

    host::TaskInfo task;
    // The %@ must come through unchanged, which shows that the text is not used as a format. Both
    // messages are joined by a line break into one alert, the failure first.
    task.Fail(host::PMString(u"Page 9 is out of range %@"));
    task.AddAlertMessage(host::PMString(u"second"));
    driver->expectAlert(plat::AlertButton::kFirst, "Page 9 is out of range %@\nsecond");
    qv::showAlertMessages(task);
    EXPECT_EQ(driver->pendingSteps(), 0u);
    const auto alerts = driver->transcript().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Page 9 is out of range %@\nsecond");
}

} // namespace
