/*
 * Exports small documents to PDF through the host's export provider and inspects the files with
 * command-line tools such as pdfinfo, pdfimages, pdftotext and qpdf. The fixture builds a two-page
 * document, starts an export and waits for its task, so a test sees finished results. A setup
 * provider registered by the test receives the export's events, normally on another thread, and
 * may change the document copy being exported. Many tests compare a dump of the source document
 * before and after, since the export must work on the copy alone. Fault switches force the
 * failures and optional behaviour that ordinary input does not reach.
 */
#include "HostFixture.h"
#include "helpers/testFiles.h"
#include "host/Application.h"
#include "host/CPMUnknown.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/HostBoss.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IPDFExportProvider.h"
#include "host/IPDFExportSetupProvider.h"
#include "host/ISplineItem.h"
#include "host/ITextModel.h"
#include "host/TaskInfo.h"
#include "host/documentDump.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace host;
namespace ht = host::testing;
namespace fs = std::filesystem;

// The values are copied out of the export event, so they can be examined after the export has
// ended.
struct Event {
    int32_t code;
    int32_t page;
    IDataBase* db;
    std::thread::id thread;
    // The thread is left out of the comparison. This lets expected events be written with an empty
    // thread id, and tests that care look at the thread separately.
    bool operator==(const Event& o) const { return code == o.code && page == o.page && db == o.db; }
};

// A setup provider that records the events and runs a test's action on each.
class RecordingProvider final : public CPMUnknown<IPDFExportSetupProvider> {
public:
    explicit RecordingProvider(IPMUnknown* boss) : CPMUnknown(boss) {}
    bool PDFProcessEvent(PDFExportEvent& event, int32_t pageNum) override {
        // The event is recorded before the action runs, so it stays on the list even when the
        // action throws.
        events.push_back(
            {event.GetEventCode(), pageNum, event.GetDataBase(), std::this_thread::get_id()});
        if (action) {
            action(event, pageNum);
        }
        return false; // not looked at
    }
    // Filled on whichever thread runs the export and without a lock. Tests must read or clear it
    // just after the export's task has been waited for.
    std::vector<Event> events;
    std::function<void(PDFExportEvent&, int32_t)> action;
};

// Puts a recording provider on a boss of its own and registers it for export setup. The pointer
// returned does not own the provider: the boss does, and the registry is what keeps it reachable
// once the local pointer is gone.
RecordingProvider* registerProvider() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(0x7E57);
    auto component = std::make_unique<RecordingProvider>(boss.get());
    // The plain pointer is taken before release() empties the unique_ptr below.
    RecordingProvider* made = component.get();
    static_cast<HostBoss*>(boss.get())
        ->addImplementation(kIID::kPDFExportSetupProvider, component.release(), [](IPMUnknown* p) {
            std::unique_ptr<RecordingProvider> owned(static_cast<RecordingProvider*>(p));
        });
    GetApplication().serviceRegistry().AddServiceProvider(kService::kPDFExportSetup, 0x7E57, boss);
    return made;
}

// Finds the PDF exporter in the service registry by its class id. The result is empty when the
// registry has no such provider, so callers test it before use.
InterfacePtr<IPDFExportProvider> exportProvider() {
    InterfacePtr<IPMUnknown> boss(GetApplication().serviceRegistry().QueryServiceProviderByClassID(
        kService::kExportProvider, kCmd::kPDFExportProvider));
    return InterfacePtr<IPDFExportProvider>(boss.get());
}

// One entry per image (soft masks left out): the 1-based page it is drawn on and its encoding.
std::vector<std::pair<int, std::string>> pdfImages(const fs::path& pdf) {
    const auto r = hosttest::runTool("pdfimages -list " + hosttest::quoted(pdf));
    std::vector<std::pair<int, std::string>> out;
    std::istringstream lines(r.out);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        // The tool prints a line of column titles and a line of dashes before the first image.
        if (n < 2) {
            continue; // the header
        }
        std::istringstream f(line);
        int page = 0;
        std::string num, type, skip, enc;
        f >> page >> num >> type;
        // Five columns stand between the type and the encoding: width, height, colour space,
        // components and bits per component.
        for (int i = 0; i < 5; ++i) {
            f >> skip;
        }
        f >> enc;
        // An image with transparency is listed a second time as a soft mask. Counting that row
        // would give two entries for one picture.
        if (type == "image") {
            out.emplace_back(page, enc);
        }
    }
    return out;
}

// Gives the text of a single exported page, counted from 1, by using it as both the first and the
// last page. The closing dash sends the text to standard output, where runTool collects it.
std::string pdfText(const fs::path& pdf, int page) {
    return hosttest::runTool("pdftotext -f " + std::to_string(page) + " -l " +
                             std::to_string(page) + " " + hosttest::quoted(pdf) + " -")
        .out;
}

class PDFExportTest : public HostTest {
protected:
    void SetUp() override {
        // The base class comes first, since the builder creates its document in a host that is
        // already set up.
        HostTest::SetUp();
        b = std::make_unique<ht::DocBuilder>();
        b->pages(2);
    }

    void setRange(const std::string& text) {
        GetApplication().pdfExportSettings().SetPageRangePrefs({1, text});
    }

    // Runs one export and blocks until it has ended, returning the final state of the task. The
    // file and format are passed in, while the page range and preferences come from the
    // application's settings and must be set beforehand.
    int32_t exportTo(const fs::path& file, const std::u16string& format = u"PDF") {
        auto provider = exportProvider();
        EXPECT_TRUE(provider);
        // A new task is made for an export, so no state or alert is left from the one before. It
        // is a member because tests read its alerts after this method has returned.
        task = std::make_unique<TaskInfo>();
        provider->ExportToFile(IDFile(file.string()), b->db()->document(), nullptr,
                               PMString(format), K2::kSuppressUI, *task);
        return task->WaitForTask();
    }

    // A graphic frame on the current layer with the image placed and fitted.
    UIDRef imageFrame(const PMRect& rect, const fs::path& image) {
        b->graphicFrame(rect);
        const UIDRef frame = b->last();
        UID item = kInvalidUID;
        std::string why;
        // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function
        // that returns void.
        EXPECT_EQ(importFile(b->db(), URIFromIDFile(IDFile(image.string())), item, why), kSuccess)
            << why;
        EXPECT_EQ(PlaceItemInGraphicFrame(b->db(), item, frame.GetUID()), kSuccess);
        EXPECT_EQ(fitContentToFrame(frame), kSuccess);
        return frame;
    }

    // Finds a layer of the source document by name and gives null when no layer has it.
    IDocumentLayer* docLayer(const std::string& name) {
        for (UID uid : b->db()->document()->layers()) {
            auto* layer = b->db()->instantiate<IDocumentLayer>(uid);
            if (layer != nullptr && layer->GetName().utf8() == name) {
                return layer;
            }
        }
        return nullptr;
    }

    fs::path dir = qvtest::makeTempDir("export");
    std::unique_ptr<ht::DocBuilder> b;
    std::unique_ptr<TaskInfo> task;
};

// A range is a list and not a set: repeated pages are kept in order, so a document of two pages
// gives six.
TEST_F(PDFExportTest, ARepeatedRangeExportsEveryListedPage) {
    imageFrame({10, 10, 50, 50}, hosttest::writePNG(dir));
    setRange("1,2,1,2,1,2");
    RecordingProvider* provider = registerProvider();
    const std::string before = host::dump(b->db());
    const fs::path out = dir / "six.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    EXPECT_EQ(hosttest::pdfPageCount(out), 6);
    // The tool exits with 0 when it finds neither errors nor warnings in the file's structure.
    EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
    // Events 0, 1 per page (counted within the export), 4, all about the copy.
    ASSERT_FALSE(provider->events.empty());
    IDataBase* copy = provider->events.front().db;
    EXPECT_NE(copy, b->db());
    // Eight events are expected: the start, six pages and the end. The page number runs from 0 to
    // 5 through the export, so document page 1 turns up as 0, 2 and 4.
    std::vector<Event> expected{{0, 0, copy, {}}};
    for (int32_t i = 0; i < 6; ++i) {
        expected.push_back({1, i, copy, {}});
    }
    expected.push_back({4, 0, copy, {}});
    EXPECT_EQ(provider->events, expected);
    // On the export thread; the copy is closed afterwards, the source untouched.
    EXPECT_NE(provider->events.front().thread, std::this_thread::get_id());
    EXPECT_FALSE(copy->IsValid());
    EXPECT_EQ(host::dump(b->db()), before);
    EXPECT_TRUE(task->GetAlertMessages().empty());
}

TEST_F(PDFExportTest, ThePageAProviderChangesIsDrawnChanged) {
    const fs::path png = hosttest::writePNG(dir);
    b->graphicFrame({10, 10, 50, 50});
    // The UID is kept instead of a reference, because items have the same UID in the copy, while a
    // reference would lead back to the source database.
    const UID frame = b->last().GetUID();
    setRange("1,2,1,2,1");
    RecordingProvider* provider = registerProvider();
    provider->action = [&](PDFExportEvent& event, int32_t page) {
        // Before the third page (page 1 again), the copy's empty frame gets an image.
        if (event.GetEventCode() == PDFExportEvent::kPage && page == 2) {
            // The database must be the one from the event. Importing into the builder's would
            // change the user's document and leave the exported pages as they were.
            IDataBase* db = event.GetDataBase();
            UID item = kInvalidUID;
            std::string why;
            ASSERT_EQ(importFile(db, URIFromIDFile(IDFile(png.string())), item, why), kSuccess);
            ASSERT_EQ(PlaceItemInGraphicFrame(db, item, frame), kSuccess);
        }
    };
    const std::string before = host::dump(b->db());
    // The number of steps is noted before the export because building the document may have added
    // some of its own.
    const size_t historySteps = GetApplication().history().steps().size();
    const fs::path out = dir / "changed.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    // With the range 1,2,1,2,1 the frame's page is drawn as exported pages 1, 3 and 5. The first
    // was drawn before the change, which leaves two images.
    const auto images = pdfImages(out);
    // The frame is on page 1: exported pages 3 and 5 show the image, page 1 does not.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].first, 3);
    EXPECT_EQ(images[1].first, 5);
    EXPECT_EQ(host::dump(b->db()), before);
    // The copy's commands are no steps of the user's undo history.
    EXPECT_EQ(GetApplication().history().steps().size(), historySteps);
}

TEST_F(PDFExportTest, AStoryAProviderChangesAtTheThirdPageShowsThere) {
    b->textFrame({36, 36, 400, 100}, u"Dear Reader");
    const UID frame = b->last().GetUID();
    setRange("1,2,1,2,1,2");
    RecordingProvider* provider = registerProvider();
    provider->action = [&](PDFExportEvent& event, int32_t page) {
        if (event.GetEventCode() == PDFExportEvent::kPage && page == 2) {
            IDataBase* db = event.GetDataBase();
            // The story is reached by way of the frame in the copy, so it is the copy's story that
            // gets the new text.
            auto* story = db->instantiate<ITextModel>(storyForFrame(UIDRef(db, frame)));
            ASSERT_NE(story, nullptr);
            story->SetText(u"Changed Text");
        }
    };
    const std::string before = host::dump(b->db());
    const fs::path out = dir / "text.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    // The first page shows the old text although the same frame changes later, so a page is drawn
    // before the event for a later one is sent.
    EXPECT_NE(pdfText(out, 1).find("Dear Reader"), std::string::npos) << pdfText(out, 1);
    EXPECT_EQ(pdfText(out, 2).find("Dear Reader"), std::string::npos); // the frame is on page 1
    EXPECT_NE(pdfText(out, 3).find("Changed Text"), std::string::npos) << pdfText(out, 3);
    EXPECT_EQ(pdfText(out, 3).find("Dear Reader"), std::string::npos);
    // The copy keeps the change for the rest of the export; the source never sees it.
    EXPECT_NE(pdfText(out, 5).find("Changed Text"), std::string::npos);
    EXPECT_EQ(host::dump(b->db()), before);
    EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
}

// The frame is 30 points high, from 36 to 66, which is the room that the lines have to share.
TEST_F(PDFExportTest, OnlyTheTextThatFitsIsDrawn) {
    // Two lines fit; the third is overset and not drawn.
    b->textFrame({36, 36, 400, 66}, u"one\rtwo\rthree");
    setRange("1");
    const fs::path out = dir / "fit.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    const std::string text = pdfText(out, 1);
    EXPECT_NE(text.find("one"), std::string::npos) << text;
    EXPECT_EQ(text.find("three"), std::string::npos) << text;
}

// Four frames hold the same picture and differ in one property: a plain one, a non-printing one on
// the same layer, one on a hidden layer and one on a layer that does not print. The number of
// images in the file tells which were drawn.
TEST_F(PDFExportTest, HiddenAndNonPrintingContentIsLeftOut) {
    const fs::path png = hosttest::writePNG(dir);
    b->layer("Layer 1");
    imageFrame({0, 0, 20, 20}, png);
    imageFrame({30, 0, 50, 20}, png);
    graphicAttributes(b->last())->nonPrinting = true;
    b->layer("Hidden");
    imageFrame({0, 30, 20, 50}, png);
    // The switch is thrown after the frame has been filled, so building the page does not depend
    // on how hidden layers behave.
    docLayer("Hidden")->SetVisible(false);
    b->layer("Notes");
    imageFrame({30, 30, 50, 50}, png);
    docLayer("Notes")->SetPrintable(false);
    setRange("1");
    const struct {
        const char* label;
        IPDFExportPrefs::Layers layers;
        int32_t nonPrinting;
        // The expected counts add up from the frames: the plain one gives 1, and non-printing
        // items make it 2. Visible layers give the plain one and the one on Notes, also 2, and
        // everything gives 4.
        size_t images;
    } cases[] = {{"visible and printable", IPDFExportPrefs::Layers::kVisibleAndPrintable, 0, 1},
                 {"non-printing items too", IPDFExportPrefs::Layers::kVisibleAndPrintable, 1, 2},
                 {"visible layers", IPDFExportPrefs::Layers::kVisible, 0, 2},
                 {"everything", IPDFExportPrefs::Layers::kAll, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto cmd = createCommand(kCmd::kSetPDFExportPrefs);
        // Both settings are written in each case, because a new command starts from the current
        // preferences and would carry over those of the case before.
        cmd->pdfExportPrefs()->SetLayers(c.layers);
        cmd->pdfExportPrefs()->SetIncludeNonPrinting(c.nonPrinting);
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
        const fs::path out = dir / "layers.pdf";
        ASSERT_EQ(exportTo(out), TaskInfo::kDone);
        EXPECT_EQ(pdfImages(out).size(), c.images);
    }
}

TEST_F(PDFExportTest, ImagesAndPlacedPDFPagesAreDrawn) {
    imageFrame({0, 0, 100, 75}, hosttest::writeJPEG(dir, 40, 30));
    // The page has to be chosen before the PDF is imported by the next line. Page 2 is neither the
    // first nor the last, so a wrong choice would show in the text.
    GetApplication().workspacePrefs()->pdfPlacePage = 2;
    imageFrame({0, 100, 300, 500}, hosttest::writePDF(dir));
    setRange("1");
    const fs::path out = dir / "placed.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    // The JPEG goes in as it is; the PDF page as vector content with its text.
    const auto images = pdfImages(out);
    // A count of one also shows that the placed PDF page was not turned into a picture, as that
    // would have been listed as a second image.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].second, "jpeg");
    const std::string text = pdfText(out, 1);
    EXPECT_NE(text.find("SOURCEPAGE2"), std::string::npos) << text;
    EXPECT_EQ(text.find("SOURCEPAGE1"), std::string::npos) << text;
}

TEST_F(PDFExportTest, PageLabelsAreWrittenWhenThePrefsSaySo) {
    setRange("2,1");
    const fs::path out = dir / "labels.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    // The key is searched for in the raw bytes of the file. The first export runs with default
    // preferences, so it also shows that labels are on by default.
    EXPECT_NE(qvtest::readFile(out).find("/PageLabels"), std::string::npos);
    IPDFExportPrefs prefs;
    prefs.SetPageLabels(0);
    GetApplication().pdfExportSettings().SetCurrentPrefs(prefs);
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    EXPECT_EQ(qvtest::readFile(out).find("/PageLabels"), std::string::npos);
}

TEST_F(PDFExportTest, AFailedExportEndsInState3AndLeavesTheOldFile) {
    const fs::path out = dir / "keep.pdf";
    // The known content makes it possible to tell an untouched file from one that was emptied or
    // replaced.
    qvtest::writeFile(out, "old");
    const struct {
        const char* label;
        std::string range;
        std::u16string format;
        fs::path file;
    } cases[] = {{"page beyond the end", "1,3", u"PDF", out},
                 {"malformed range", "1,x", u"PDF", out},
                 {"another format", "1", u"EPS", out},
                 {"no such folder", "1", u"PDF", dir / "none" / "x.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setRange(c.range);
        // A provider registered for the case starts with an empty list, so any event in it would
        // belong to this export.
        RecordingProvider* provider = registerProvider();
        EXPECT_EQ(exportTo(c.file, c.format), TaskInfo::kFailed);
        EXPECT_FALSE(task->GetAlertMessages().empty());
        EXPECT_EQ(qvtest::readFile(out), "old");
        // A missing folder is reported as a failure and not created along the way.
        EXPECT_FALSE(fs::exists(dir / "none"));
        // An export that cannot start sends no events.
        EXPECT_TRUE(provider->events.empty());
    }
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

// The export thread has an error code of its own: a command a setup provider processes there
// neither shows in the caller's code nor takes the caller's code for its own.
TEST_F(PDFExportTest, CommandsOnTheExportThreadLeaveTheCallersErrorCode) {
    setRange("1");
    RecordingProvider* provider = registerProvider();
    ErrorCode seenOnExportThread = kSuccess;
    // This starts at a value the test does not expect, so the final comparison also proves that
    // the action ran.
    ErrorCode afterCommand = kFailure;
    provider->action = [&](PDFExportEvent& event, int32_t) {
        // The command is run for the start event alone, so the codes recorded are from before and
        // after a single command.
        if (event.GetEventCode() != PDFExportEvent::kStart) {
            return;
        }
        seenOnExportThread = GetGlobalErrorCode();
        auto cmd = createCommand(kCmd::kDeleteSpreads);
        // The list names a database but holds no items, which is a simple way to make the command
        // fail.
        cmd->SetItemList(UIDList(event.GetDataBase()));
        CmdUtils::ProcessCommand(cmd.get());
        afterCommand = GetGlobalErrorCode();
    };
    // The code is set on the calling thread before the export starts. If the threads shared one
    // code, the provider would see it at the start event.
    SetGlobalErrorCode(kFileWriteErr);
    ASSERT_EQ(exportTo(dir / "codes.pdf"), TaskInfo::kDone);
    EXPECT_EQ(seenOnExportThread, kSuccess);
    EXPECT_EQ(afterCommand, kInvalidItem); // an empty item list is refused
    EXPECT_EQ(GetGlobalErrorCode(), kFileWriteErr);
}

// Whatever a setup provider throws ends the task as failed; it never reaches the thread's
// edge, where it would end the process.
TEST_F(PDFExportTest, AProviderThatThrowsFailsTheTask) {
    setRange("1,2");
    const fs::path out = dir / "thrown.pdf";
    // The second case throws an int, which a handler for std::exception does not catch. Both kinds
    // have to end in the same result.
    const struct {
        const char* label;
        std::function<void()> toss;
    } cases[] = {{"a standard exception", [] { throw std::runtime_error("provider broke"); }},
                 {"something else", [] { throw 42; }}};
    RecordingProvider* provider = registerProvider();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // One provider serves both cases, so events from the first have to go before the second is
        // judged.
        provider->events.clear();
        provider->action = [&c](PDFExportEvent& event, int32_t page) {
            // Page 1 counts from 0 and is the second page, so the exception comes in the middle of
            // an export and not before it has begun.
            if (event.GetEventCode() == PDFExportEvent::kPage && page == 1) {
                c.toss();
            }
        };
        EXPECT_EQ(exportTo(out), TaskInfo::kFailed);
        EXPECT_EQ(task->GetAlertMessages().size(), 1u);
        // The first page was already under way when the export failed, and still no partial file
        // may remain under the requested name.
        EXPECT_FALSE(fs::exists(out));
        ASSERT_FALSE(provider->events.empty());
        EXPECT_FALSE(provider->events.front().db->IsValid()); // the copy is closed
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 0);
}

TEST_F(PDFExportTest, FaultSwitches) {
    setRange("1");
    ht::faults().taskState = TaskInfo::kFailed;
    EXPECT_EQ(exportTo(dir / "forced.pdf"), TaskInfo::kFailed);
    // The value -1 switches the forced state off again, so the exports that follow end by their
    // own result.
    ht::faults().taskState = -1;
    // Without page-range preferences every page is exported.
    ht::faults().noPageRangePrefs = true;
    ASSERT_EQ(exportTo(dir / "all.pdf"), TaskInfo::kDone);
    // The range is still set to page 1, so two pages show that it was not consulted.
    EXPECT_EQ(hosttest::pdfPageCount(dir / "all.pdf"), 2);
    ht::faults().noPDFExportProvider = true;
    // The switch has to hide the exporter from both ways of asking, the query by class id and the
    // count of providers.
    EXPECT_FALSE(exportProvider());
    EXPECT_EQ(GetApplication().serviceRegistry().GetServiceProviderCount(kService::kExportProvider),
              0);
}

TEST_F(PDFExportTest, TheNthExportFailsWhenTheSwitchSaysSo) {
    setRange("1");
    // The count covers the exports since the switch was set. The third one fails and those after
    // it work again, so the switch acts once and not from then on.
    ht::faults().failNthExport = 3;
    const int32_t expected[] = {TaskInfo::kDone, TaskInfo::kDone, TaskInfo::kFailed,
                                TaskInfo::kDone, TaskInfo::kDone};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const fs::path file = dir / ("n" + std::to_string(i) + ".pdf");
        EXPECT_EQ(exportTo(file), expected[i]);
        // A file exists exactly when its export succeeded. The names differ, so a file from one
        // round cannot stand in for another.
        EXPECT_EQ(fs::exists(file), expected[i] == TaskInfo::kDone);
    }
}

TEST_F(PDFExportTest, OptionalEventsTwoAndThree) {
    // Without this switch an export of one page sends events 0, 1 and 4. With it, 2 and 3 come
    // between the page and the end, which makes five.
    ht::faults().exportEventsTwoAndThree = true;
    setRange("2");
    RecordingProvider* provider = registerProvider();
    // The export then finishes before the call returns, and waiting for the task afterwards just
    // gives its state.
    GetApplication().setSynchronousExport(true);
    ASSERT_EQ(exportTo(dir / "x.pdf"), TaskInfo::kDone);
    ASSERT_EQ(provider->events.size(), 5u);
    const int32_t codes[] = {0, 1, 2, 3, 4};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(provider->events[i].code, codes[i]);
        // In synchronous mode on the calling thread.
        EXPECT_EQ(provider->events[i].thread, std::this_thread::get_id());
    }
}

TEST_F(PDFExportTest, SetPrefsCommandCopiesIntoTheCurrentPrefs) {
    auto cmd = createCommand(kCmd::kSetPDFExportPrefs);
    ASSERT_NE(cmd, nullptr);
    // These changes go to the command's own preferences. The application's current ones stay as
    // they are until the command has been processed.
    cmd->pdfExportPrefs()->SetExportSpreads(1);
    cmd->pdfExportPrefs()->SetExtra("quality", 7);
    // The forced failure is entered under the command's id, so it hits this kind of command and no
    // other.
    ht::faults().failCommand[kCmd::kSetPDFExportPrefs] = kFailure;
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd.get()), kFailure);
    // A failed command must not have applied part of its settings, so the current preferences
    // still equal a default object.
    EXPECT_EQ(GetApplication().pdfExportSettings().GetCurrentPrefs(), IPDFExportPrefs{});
    ht::faults().failCommand.clear();
    // The same command object is processed again after its failure and still has the values set
    // above.
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    EXPECT_EQ(GetApplication().pdfExportSettings().GetCurrentPrefs(), *cmd->pdfExportPrefs());
    // A new command starts from the current prefs.
    EXPECT_EQ(createCommand(kCmd::kSetPDFExportPrefs)->pdfExportPrefs()->GetExportSpreads(), 1);
}

TEST_F(PDFExportTest, TheExportCommandDrawsItsPageList) {
    const std::vector<UID> pages = b->db()->document()->pages();
    auto cmd = createCommand(kCmd::kPDFExport);
    ASSERT_NE(cmd, nullptr);
    const fs::path out = dir / "cmd.pdf";
    cmd->outputFileData()->Set(IDFile(out.string()));
    // The list is out of document order and repeats a page. Three pages in the result show that it
    // was neither sorted nor stripped of duplicates.
    const UIDList list(b->db(), {pages[1], pages[0], pages[1]});
    cmd->SetItemList(list);
    cmd->outputPagesData()->InitializeFrom(list, false);
    cmd->outputPagesData()->SetName(PMString(u"Letter"));
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    EXPECT_EQ(hosttest::pdfPageCount(out), 3);
    // A list naming something that is no page of the document fails without a file.
    const fs::path bad = dir / "bad.pdf";
    cmd->outputFileData()->Set(IDFile(bad.string()));
    // The document's own UID exists in the database but is no page, so checking that a UID exists
    // would not be enough. The rest of the command is kept from the successful run.
    cmd->outputPagesData()->InitializeFrom(UIDList(b->db(), {b->doc().GetUID()}), false);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd.get()), kInvalidItem);
    EXPECT_FALSE(fs::exists(bad));
}

} // namespace
