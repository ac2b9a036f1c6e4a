// The document route: the record and name arithmetic, and whole runs of the progress panel
// with its step timer, scripted questions and Cancel, on a template saved to disk.
#include "PaletteFixture.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/frameLibrary.h"
#include "document/pageItems.h"
#include "document/productOps.h"
#include "document/selection.h"
#include "foundation/strings.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "merge/placeholderFill.h"
#include "platform/core/utf.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qv::QuorvanePanelController;

// Without cut and stack the record is startNr0 + copy * offset + frame, with copies counted from 0
// and frames from 1: 0 + 3 * 4 + 2 = 14. With cut and stack, each frame number has its own run of
// `copies` records: (2 - 1) * 10 + 3 + 1 = 14. Frame number 0 marks a static item and gives no
// record, and neither does a sum that overflows.
TEST(DocumentRouteNumbers, RecordNumberForFrame) {
    const struct {
        const char* label;
        std::int64_t copy, frame, offset, startNr0, copies;
        bool cut;
        std::optional<std::int64_t> rec;
    } cases[] = {
        {"range 1-40 by 4: copy 3 frame 2", 3, 2, 4, 0, 10, false, 14},
        {"cut and stack: copy 3 frame 2", 3, 2, 1, 0, 10, true, 14},
        {"cut and stack: copy 3 frame 1", 3, 1, 1, 0, 10, true, 4},
        {"range 5-12: copy 0 frame 1", 0, 1, 4, 4, 2, false, 5},
        {"range 5-12: copy 0 frame 4", 0, 4, 4, 4, 2, false, 8},
        {"OMR frame 2 in copy 1 by 4", 1, 2, 4, 0, 10, false, 6},
        {"a static item", 3, 0, 4, 0, 10, false, std::nullopt},
        {"records beyond 32 bits", 1, 1, 4, 5000000000, 2, false, 5000000005},
        {"past 64 bits", INT64_MAX, 2, 4, 0, 10, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::recordNumberForFrame(c.copy, c.frame, c.offset, c.startNr0, c.copies, c.cut),
                  c.rec);
    }
}

// The name carries the first and last record number. The first is startNr0 + 1. The last is
// startNr0 + copies * offset, or with cut and stack startNr0 + copies * maxFrame. It comes from
// whole copies and not from the range asked for: 10 records by 4 take 3 copies, so the name ends
// in 12.
TEST(DocumentRouteNumbers, OutputNameForBatch) {
    const struct {
        const char* label;
        std::int64_t startNr0, copies, offset, maxFrame;
        bool cut;
        std::optional<std::string> name;
    } cases[] = {
        {"range 1-40 by 4", 0, 10, 4, 4, false, "Letter_1-40.qvdoc"},
        {"cut and stack", 0, 10, 1, 4, true, "Letter_1-40.qvdoc"},
        {"range 5-12 by 4", 4, 2, 4, 4, false, "Letter_5-12.qvdoc"},
        {"range 1-10 by 4 ends past the range", 0, 3, 4, 4, false, "Letter_1-12.qvdoc"},
        {"64-bit numbers", 4999999999, 1, 2, 2, false, "Letter_5000000000-5000000001.qvdoc"},
        {"past 64 bits", INT64_MAX, 1, 1, 1, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(
            qv::outputNameForBatch("Letter", c.startNr0, c.copies, c.offset, c.maxFrame, c.cut),
            c.name);
    }
}

// A test builds a template and a table, collects batches in an array and hands them to run(),
// which returns only when the whole run is over. Alerts and clicks must therefore be scripted
// before run(). Afterwards the test reads the trace, the output document and the files on disk.
class DocumentRouteTest : public PaletteFixture {
protected:
    void SetUp() override {
        PaletteFixture::SetUp();
        const fs::path resources = bundleDir / "Resources";
        // copy_file without options throws when the target exists, so the base fixture has to
        // supply a fresh bundle folder for each test.
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "resources/nibs/Progress2.nib",
                      resources / "Progress2.nib");
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "resources/MyStrings_E.xml",
                      resources / "MyStrings_E.xml");
        fs::copy_file(fs::path(QV_BIN_DIR) / "barcode", resources / "barcode");
        // The string table is global, so the old one is kept before setupStrings replaces it and
        // put back in TearDown.
        savedStrings = qv::gStrings;
        qv::setupStrings(0);
        controller = std::make_shared<QuorvanePanelController>();
        // The observer captures this fixture, and TearDown releases the controller before the
        // fixture goes away.
        controller->setStepObserverForTesting([this](std::int64_t done) { trace.push_back(done); });
    }
    void TearDown() override {
        controller.reset();
        qv::gStrings = savedStrings;
        PaletteFixture::TearDown();
    }

    // The template "Letter.qvdoc": text frames numbered as given (0: static), each "<<Name>>",
    // the ones in `small` too small for a long name; with `image` a graphic frame numbered 1
    // for the column "Img". Saved to disk and in front.
    host::UIDRef makeTemplate(std::initializer_list<int> numbers, std::set<int> small = {},
                              bool image = false) {
        builder.emplace(true);
        builder->pages(1);
        double y = 0;
        for (int n : numbers) {
            // Frames start 50 apart and are at most 40 high, so they never overlap. A small frame
            // is 30 high.
            builder->textFrame({0, y, 300, y + (small.count(n) != 0 ? 30 : 40)}, u"<<Name>>");
            // last() is the item just added, so the number has to be set before the next frame is
            // built.
            qv::setFrameNumberForFrame(builder->last(), n);
            y += 50;
        }
        if (image) {
            builder->graphicFrame({0, 500, 200, 600});
            // The graphic frame shares number 1 with the first text frame, so both are filled from
            // the same record, each from its own column.
            qv::setFrameNumberForFrame(builder->last(), 1);
            qv::setColNameForFrame(builder->last(), std::string("Img"));
        }
        templatePath = (dir / "Letter.qvdoc").string();
        // Output names and their folder derive from this saved path: "Letter.qvdoc" leads to
        // "Quorvane/Letter_1-3.qvdoc" beside it. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(qv::saveDocAs(builder->doc(), templatePath), 0);
        return builder->doc();
    }
    // Records "R1" ... under "Name"; the numbers in `longOnes` get a name that cannot fit, and
    // `images` gives the "Img" cells by record number.
    std::shared_ptr<qv::MyTabData> records(int count, std::set<int> longOnes = {},
                                           std::map<int, std::string> images = {}) {
        // 400 times five characters give a name of 2000 characters, far too long for the small
        // frames.
        std::string longName;
        for (int i = 0; i < 400; ++i) {
            longName += "word ";
        }
        std::string text = "Name;Img\n";
        for (int i = 1; i <= count; ++i) {
            // Each record is one line with two cells split by a semicolon. A record missing from
            // `images` gets an empty second cell.
            text += (longOnes.count(i) != 0 ? longName : "R" + std::to_string(i)) + ";" +
                    (images.count(i) != 0 ? images[i] : "") + "\n";
        }
        auto table = qv::MyTabData::tabDataWithFile(writeFile("data.csv", text));
        EXPECT_NE(table, nullptr);
        return table;
    }
    // startNr is the number before the first record, and copies counts spreads, not records. With
    // one record per copy, batch(2, 2) covers records 3 and 4.
    static plat::Value batch(std::int64_t startNr0, std::int64_t copies) {
        plat::Value b = plat::Value::dictionary();
        b.set("startNr", plat::Value(startNr0));
        b.set("copies", plat::Value(copies));
        return b;
    }
    // `offset` is used both as records per copy and as the highest frame number, so a template
    // should number its frames from 1 to `offset`. The two action arguments are 0 unless a test
    // wants the question about overset text or missing images, for which it passes 1.
    void run(plat::Value actions, std::int64_t offset, std::shared_ptr<qv::MyTabData> table,
             std::int64_t oversetAction = 0, std::int64_t missingImgAction = 0) {
        QuorvanePanelController::DocumentRunForTesting fields;
        fields.actions = std::move(actions);
        fields.dataOffset = offset;
        fields.maxFrameNumber = offset;
        fields.oversetAction = oversetAction;
        fields.missingImgAction = missingImgAction;
        fields.tabData = std::move(table);
        controller->setDocumentRunForTesting(std::move(fields));
        controller->doPersonalize();
    }
    std::string outputPath(const std::string& name) const {
        return (dir / "Quorvane" / name).string();
    }
    // Per spread of the document, the texts of its numbered text frames by frame number.
    static std::vector<std::map<std::int64_t, std::string>> texts(const host::UIDRef& doc) {
        std::vector<std::map<std::int64_t, std::string>> out;
        const auto* document = doc.GetDataBase()->instantiate<host::IDocument>(doc.GetUID());
        for (const host::UID spreadUID : document->spreads()) {
            std::map<std::int64_t, std::string> frames;
            auto* spread = doc.GetDataBase()->instantiate<host::ISpread>(spreadUID);
            // The enumerator takes a plain function and a context pointer, so the lambda can
            // capture nothing and writes its result through the context.
            qv::EnumMySpread(
                spread,
                [](const host::UIDRef& item, void* context) {
                    const auto n = qv::frameNumberForFrame(item);
                    if (n > 0 && qv::isTextFrame(item)) {
                        auto text = qv::stringForStory(qv::storyForFrame(item)).value_or(u"");
                        // One closing paragraph mark is cut off, so that a story holding "R1" and
                        // a return compares equal to "R1".
                        if (!text.empty() && text.back() == u'\r') {
                            text.pop_back();
                        }
                        (*static_cast<std::map<std::int64_t, std::string>*>(context))[n] =
                            plat::toUtf8(text);
                    }
                    return true;
                },
                &frames);
            out.push_back(frames);
        }
        return out;
    }
    // The items of the spread for which the test holds.
    static std::vector<host::UIDRef> itemsOf(const host::UIDRef& doc, std::size_t spreadIndex) {
        std::vector<host::UIDRef> items;
        const auto* document = doc.GetDataBase()->instantiate<host::IDocument>(doc.GetUID());
        // at() throws for a spread that does not exist, so a document that is too short fails the
        // test instead of reading past the end.
        auto* spread =
            doc.GetDataBase()->instantiate<host::ISpread>(document->spreads().at(spreadIndex));
        qv::EnumMySpread(
            spread,
            [](const host::UIDRef& item, void* context) {
                static_cast<std::vector<host::UIDRef>*>(context)->push_back(item);
                return true;
            },
            &items);
        return items;
    }
    std::string label() const { return labelText; }

    std::shared_ptr<QuorvanePanelController> controller;
    plat::Value savedStrings;
    // The values passed to the step observer, in order. Each batch starts with -1, then counts up
    // from 0 and finishes at copies + 1. Later runs append to it, since nothing clears it.
    std::vector<std::int64_t> trace;
    std::string templatePath;
    // Filled only by the observer in the step trace test; it stays empty elsewhere.
    std::string labelText;
};

TEST_F(DocumentRouteTest, StepTraceOfThreeCopies) {
    // The second frame is static: it must not disturb the filling of frame 1.
    const host::UIDRef tpl = makeTemplate({1, 0});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 3));
    // The panel's label and bar, read at the finish step.
    double barValue = -1;
    // The two start values differ on purpose to the later comparison: if the bar were never found,
    // -1 and -2 would not pass as equal.
    double barMax = -2;
    // This replaces the observer from SetUp, so it has to record the trace itself.
    controller->setStepObserverForTesting([&](std::int64_t done) {
        trace.push_back(done);
        // 4 is the finish step of three copies. The panel has to be read now, because it is closed
        // once run() returns.
        if (done == 4) {
            for (const auto& w : plat::Application::shared().windows()) {
                // The panel is looked up among all open windows by view tag. The cast gives null
                // for a missing view or one of another type, so other windows are passed over.
                if (auto* field = dynamic_cast<plat::TextField*>(
                        w->contentView() ? w->contentView()->viewWithTag(4) : nullptr)) {
                    labelText = field->stringValue();
                }
                if (auto* bar = dynamic_cast<plat::ProgressIndicator*>(
                        w->contentView() ? w->contentView()->viewWithTag(3) : nullptr)) {
                    barValue = bar->doubleValue();
                    barMax = bar->maxValue();
                }
            }
        }
    });
    // The table has five records but the batch asks for three copies, so the last two must go
    // unused.
    run(actions, 1, records(5));
    EXPECT_EQ(trace, (std::vector<std::int64_t>{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(label(), "Importing records: 1...3");
    // The bar counts copies from 0, so for three copies it ends at 2.
    EXPECT_EQ(barMax, 2);
    EXPECT_EQ(barValue, barMax);

    const host::UIDRef out = controller->tmpDoc();
    ASSERT_NE(out.GetDataBase(), nullptr);
    // weakly_canonical resolves symbolic links in the test folder, so that both paths have the
    // same form.
    EXPECT_EQ(qv::pathForDoc(out), fs::weakly_canonical(outputPath("Letter_1-3.qvdoc")).string());
    const auto filled = texts(out);
    ASSERT_EQ(filled.size(), 3u) << "the template's spread is gone";
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(filled[c].at(1), "R" + std::to_string(c + 1));
    }
    // The output is stamped with the template's name under "docName", while the template itself
    // stays unstamped.
    EXPECT_EQ(qv::stringForDoc(out, "docName", std::nullopt), "Letter");
    EXPECT_EQ(qv::stringForDoc(tpl, "docName", std::nullopt), "");
    EXPECT_EQ(texts(tpl).at(0).at(1), "<<Name>>") << "the template keeps its text";
    EXPECT_NE(controller->timer(), nullptr) << "the palette's poll is back";
    EXPECT_EQ(plat::Application::shared().modalWindow(), nullptr);
}

TEST_F(DocumentRouteTest, TwoBatchesPrepareTwiceAndEachKeepsItsOutput) {
    makeTemplate({1});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 2));
    actions.append(batch(2, 2));
    run(actions, 1, records(4));
    // The count starts again at -1 for the second batch, and each batch of two copies finishes at
    // 3.
    EXPECT_EQ(trace, (std::vector<std::int64_t>{-1, 0, 1, 2, 3, -1, 0, 1, 2, 3}));
    EXPECT_TRUE(qv::docIsOpen(fs::weakly_canonical(outputPath("Letter_1-2.qvdoc")).string()));
    // tmpDoc is the output of the last batch. Its second spread holds record 2 + 1 * 1 + 1 = 4.
    EXPECT_EQ(texts(controller->tmpDoc()).at(1).at(1), "R4");
}

TEST_F(DocumentRouteTest, RecordsBeyondTheTableKeepTheTemplateText) {
    makeTemplate({1, 2, 3, 4});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 3));
    // Three copies of four frames ask for 12 records, but there are 10. In copy 2, frame 2 takes
    // record 2 * 4 + 2 = 10, and frames 3 and 4 ask for 11 and 12, which do not exist. The file
    // name still runs to 12.
    run(actions, 4, records(10));
    ASSERT_NE(controller->tmpDoc().GetDataBase(), nullptr);
    const auto filled = texts(controller->tmpDoc());
    ASSERT_EQ(filled.size(), 3u);
    EXPECT_EQ(qv::pathForDoc(controller->tmpDoc()),
              fs::weakly_canonical(outputPath("Letter_1-12.qvdoc")).string());
    EXPECT_EQ(filled[1].at(2), "R6");
    EXPECT_EQ(filled[2].at(1), "R9");
    EXPECT_EQ(filled[2].at(2), "R10");
    EXPECT_EQ(filled[2].at(3), "<<Name>>");
    EXPECT_EQ(filled[2].at(4), "<<Name>>");
}

TEST_F(DocumentRouteTest, NoToOversetStopsInThatCopyAndSelectsTheFrame) {
    makeTemplate({1}, {1});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 10));
    // The second button answers No. Record 4 is the only long one, and with one record per copy it
    // falls in copy 3.
    driver->expectAlert(plat::AlertButton::kSecond, "oversetErr");
    run(actions, 1, records(10, {4}), 1);
    ASSERT_NE(controller->tmpDoc().GetDataBase(), nullptr);
    const auto filled = texts(controller->tmpDoc());
    ASSERT_EQ(filled.size(), 4u) << "copies 0 to 3, the template's spread gone";
    EXPECT_EQ(filled[2].at(1), "R3");
    const auto alerts = driver->transcript().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("(4)"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(alerts[0].informativeText, "Record 4");
    // The copy has a single item, so the selected frame can be compared with it directly.
    const auto copy3 = itemsOf(controller->tmpDoc(), 3);
    ASSERT_EQ(copy3.size(), 1u);
    EXPECT_EQ(qv::selectedFrame(), copy3[0]);
    // Stopping early still goes through the normal finish step, 10 + 1, even though only four
    // copies were made.
    EXPECT_EQ(trace.back(), 11) << "no jumps past the finish";
}

TEST_F(DocumentRouteTest, YesToOversetOnceAsksNoMore) {
    makeTemplate({1}, {1});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 10));
    // Three records are too long but only one answer is scripted. The first Yes has to cover
    // records 5 and 7 as well, and all ten copies are made.
    driver->expectAlert(plat::AlertButton::kFirst, "oversetErr");
    run(actions, 1, records(10, {2, 5, 7}), 1);
    ASSERT_NE(controller->tmpDoc().GetDataBase(), nullptr);
    EXPECT_EQ(texts(controller->tmpDoc()).size(), 10u);
}

TEST_F(DocumentRouteTest, CancelClosesTheOutputUnsaved) {
    const host::UIDRef tpl = makeTemplate({1});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 10));
    // The wait lets the run get under way before the click on the view with tag 2, which cancels
    // it. It must stay shorter than ten steps take, which the check on the trace below confirms.
    driver->wait(0.0035).click(2);
    // Counted with the template already open, so an equal count afterwards means that the output
    // was closed.
    const auto docsBefore = qv::getNumberOfDocs();
    run(actions, 1, records(10));
    EXPECT_EQ(controller->tmpDoc(), host::UIDRef::gNull);
    EXPECT_EQ(qv::getNumberOfDocs(), docsBefore);
    EXPECT_FALSE(qv::docIsOpen(fs::weakly_canonical(outputPath("Letter_1-10.qvdoc")).string()));
    EXPECT_EQ(qv::stringForDoc(tpl, "docName", std::nullopt), "");
    EXPECT_LT(trace.back(), 10);
    // The file holds the unfilled copy of the template.
    const host::UIDRef file = qv::openDoc2(outputPath("Letter_1-10.qvdoc"), false);
    ASSERT_NE(file, host::UIDRef::gNull);
    EXPECT_EQ(texts(file).size(), 1u);
}

TEST_F(DocumentRouteTest, AnEarlierResultIsReplacedOnlyAtTheSamePath) {
    makeTemplate({1});
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 2));
    run(actions, 1, records(2));
    const host::UIDRef earlier = controller->tmpDoc();
    // A stamped result of the same name in another folder.
    fs::create_directories(dir / "elsewhere");
    const std::string otherPath = (dir / "elsewhere" / "Letter_1-2.qvdoc").string();
    ASSERT_EQ(qv::saveCopyAs(earlier, otherPath), 0);
    const host::UIDRef other = qv::openDoc2(otherPath, false);
    // With the same file name and the same stamp, only the folder tells this document from the
    // earlier result.
    qv::setStringForDoc(other, "docName", "Letter");

    // The template has to be in front again before the second run, because other documents have
    // been opened since.
    ASSERT_TRUE(qv::makeDocActive(builder->doc()));
    actions = plat::Value::array();
    actions.append(batch(0, 2));
    const int docsBefore = qv::getNumberOfDocs();
    run(actions, 1, records(2));
    ASSERT_NE(controller->tmpDoc().GetDataBase(), nullptr);
    // Before the run the template, the earlier result and the copy elsewhere are open. One is
    // closed and one is added, so the count stays the same.
    EXPECT_EQ(qv::getNumberOfDocs(), docsBefore) << "the earlier result was closed";
    EXPECT_NE(controller->tmpDoc().GetDataBase(), earlier.GetDataBase());
    EXPECT_TRUE(qv::docIsOpen(qv::pathForDoc(other)));
    EXPECT_EQ(texts(controller->tmpDoc()).size(), 2u);
}

TEST_F(DocumentRouteTest, BarcodesAndMissingImages) {
    makeTemplate({1}, {}, true);
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 2));
    driver->expectAlert(plat::AlertButton::kFirst, "missingImgErr");
    // The prefix makes the first cell a barcode to be drawn. The second has the same digits
    // without it, so it is taken as an image that cannot be found and brings up the question.
    run(actions, 1, records(2, {}, {{1, "EAN4006381333931"}, {2, "4006381333931"}}), 0, 1);
    const auto alerts = driver->transcript().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("(2)"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(alerts[0].informativeText, "4006381333931");
    const host::UIDRef out = controller->tmpDoc();
    std::vector<std::string> placed;
    for (std::size_t s = 0; s < 2; ++s) {
        for (const auto& item : itemsOf(out, s)) {
            // Each spread has one graphic frame, so the index in `placed` is the copy. A frame
            // without a path counts as an empty string.
            if (!qv::isTextFrame(item)) {
                placed.push_back(qv::pathForFrame(item, false).value_or(""));
            }
        }
    }
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NE(placed[0].find("4006381333931"), std::string::npos) << placed[0];
    EXPECT_EQ(placed[1], "");
}

TEST_F(DocumentRouteTest, NoCopiesEndAtTheFirstStep) {
    makeTemplate({1});
    plat::Value actions = plat::Value::array();
    // With no batch in the array the run ends after its first step and makes no document. A batch
    // of zero copies would have been named "1-0", so that file must not exist either.
    run(actions, 1, records(2));
    EXPECT_EQ(trace, (std::vector<std::int64_t>{-1}));
    EXPECT_EQ(controller->tmpDoc(), host::UIDRef::gNull);
    EXPECT_FALSE(fs::exists(dir / "Quorvane" / "Letter_1-0.qvdoc"));
}

TEST_F(DocumentRouteTest, AFolderAtTheOutputPathStaysAndEndsTheRun) {
    makeTemplate({1});
    // The inner folder shows that nothing at the output path was cleared away, neither the folder
    // nor its contents.
    fs::create_directories(dir / "Quorvane" / "Letter_1-2.qvdoc" / "keep");
    plat::Value actions = plat::Value::array();
    actions.append(batch(0, 2));
    driver->expectAlert(plat::AlertButton::kFirst, "outputDocErr");
    run(actions, 1, records(2));
    EXPECT_TRUE(fs::is_directory(dir / "Quorvane" / "Letter_1-2.qvdoc" / "keep"));
    EXPECT_EQ(controller->tmpDoc(), host::UIDRef::gNull);
    // The run ends in the preparing step, before any copy is made.
    EXPECT_EQ(trace, (std::vector<std::int64_t>{-1}));
}

} // namespace
