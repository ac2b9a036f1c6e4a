// The merge run from the run button: the batches, the checks in their order, the text-frame
// fill, the settings taken into the run fields and the background paths.
#include "palette/runDispatch.h"

#include "PaletteFixture.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/ITextModel.h"
#include "platform/core/utf.h"
#include "platform/ui/AlertRequest.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using plat::AlertButton;
using qv::sPanelController;

// A batch starts size times step after the one before it, and the last batch takes what remains:
// 10 copies by 4 with step 3 start at 0, 12 and 24 and hold 4, 4 and 2. In the last row the second
// start would be INT64_MAX - 1 + 2, so the list ends after one batch although 2 copies are left.
TEST(BatchesForRun, SplitsCopiesByTheBatchSizeAndStep) {
    // A local copy of the two fields with a defaulted equality, so that whole lists can be
    // compared in one expectation.
    struct Batch {
        std::int64_t startNr, copies;
        bool operator==(const Batch&) const = default;
    };
    const struct {
        const char* label;
        std::int64_t start, copies, size, step;
        std::vector<Batch> batches;
    } cases[] = {
        {"10 copies in one batch", 4, 10, 10, 3, {{4, 10}}},
        {"batches of 4 by a step of 3", 0, 10, 4, 3, {{0, 4}, {12, 4}, {24, 2}}},
        {"cut and stack steps by the frame count", 2, 4, 2, 5, {{2, 2}, {12, 2}}},
        {"no copies", 0, 0, 10, 1, {}},
        {"negative copies", 0, -8, 10, 1, {}},
        {"a batch size below 1 makes none", 0, 10, 0, 1, {}},
        {"beyond 32 bits", 0, 3, 1, INT32_MAX, {{0, 1}, {INT32_MAX, 1}, {2LL * INT32_MAX, 1}}},
        {"stops before leaving 64 bits", INT64_MAX - 1, 3, 1, 2, {{INT64_MAX - 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Batch> got;
        for (const qv::RunBatch& b : qv::batchesForRun(c.start, c.copies, c.size, c.step)) {
            got.push_back({b.startNr, b.copies});
        }
        EXPECT_EQ(got, c.batches);
    }
}

class RunDispatchTest : public PaletteFixture {
protected:
    // The controller is made new for each test, so mode, table and run fields don't carry over
    // from the test before. A fatal failure here keeps the test body from running without a
    // palette.
    void SetUp() override {
        PaletteFixture::SetUp();
        sPanelController = std::make_shared<qv::QuorvanePanelController>();
        sPanelController->show();
        ASSERT_NE(palette(), nullptr);
    }
    // A one-page (or more) template with one numbered text frame, saved when asked.
    host::UIDRef templateWith(const std::u16string& text, bool saved, int pages = 1) {
        // Emplacing replaces the builder of an earlier call, so a test or row works on its latest
        // template.
        builder.emplace(true);
        builder->pages(pages);
        builder->textFrame({0, 0, 300, 200}, text);
        qv::setFrameNumberForFrame(builder->last(), 1);
        // The unsaved state matters to the checks: a template without a file stops the run with
        // "docNotSavedErr".
        if (saved) {
            EXPECT_EQ(qv::saveDocAs(builder->doc(), (dir / "letter.qvdoc").string()), 0);
        }
        return builder->doc();
    }
    void records(const std::string& text) {
        auto table = qv::MyTabData::tabDataWithFile(writeFile("data.csv", text));
        // A failed assertion leaves only this helper, not the test; the controller then keeps the
        // table it had.
        ASSERT_NE(table, nullptr);
        sPanelController->setTabData(table);
    }
    std::string storyText() const {
        const host::UIDRef story = builder->currentStory();
        return plat::toUtf8(
            story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text());
    }
};

// The rows follow the order of the checks: a row gets past the checks of the rows above it and is
// stopped by the next one. The text-frame row also has no table, yet "noTextFrame" is expected and
// not "invalidDataSrc", which pins the order of those two.
TEST_F(RunDispatchTest, ChecksInOrderEachStoppingTheRun) {
    struct Row {
        const char* label;
        std::function<void()> setUp;
        // The answers in the order the alerts appear. For the two questions the first button is
        // yes and goes on, the second is no and stops the run.
        std::vector<std::pair<AlertButton, std::string>> alerts;
        bool result;
    };
    const std::vector<Row> rows = {
        {"no document", [] {}, {{AlertButton::kFirst, "noDocOpen"}}, false},
        {"never saved",
         [this] { templateWith(u"<<Name>>", false); },
         {{AlertButton::kFirst, "docNotSavedErr"}},
         false},
        {"text-frame mode without a text selection",
         [this] {
             templateWith(u"<<Name>>", true);
             sPanelController->setMode(1);
         },
         {{AlertButton::kFirst, "noTextFrame"}},
         false},
        {"no data table",
         [this] { templateWith(u"<<Name>>", true); },
         {{AlertButton::kFirst, "invalidDataSrc"}},
         false},
        {"a run result, answered no",
         [this] {
             // The stored "docName" is what makes a template count as the result of an earlier
             // run. The table has the placeholder's column, so no second question follows.
             qv::setStringForDoc(templateWith(u"<<Name>>", true), "docName", "letter");
             records("Name\nA\n");
         },
         {{AlertButton::kSecond, "processedErr"}},
         false},
        {"missing placeholders, answered no",
         [this] {
             templateWith(u"<<Nome>> <<Name>>\r<<Nome>>", true);
             records("Name\nA\n");
         },
         {{AlertButton::kSecond, "missingPHErr"}},
         false},
        {"yes to both goes on",
         [this] {
             qv::setStringForDoc(templateWith(u"<<Nome>>", true), "docName", "letter");
             records("Name\nA\n");
         },
         {{AlertButton::kFirst, "processedErr"}, {AlertButton::kFirst, "missingPHErr"}},
         true},
        {"nothing to ask",
         [this] {
             templateWith(u"<<Name>>", true);
             records("Name\nA\n");
         },
         {},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The rows share one controller, so what the last row left must go. Mode 1 from the
        // text-frame row, for example, would make the row without a table stop at "noTextFrame"
        // instead.
        builder.reset();
        sPanelController->setTabData(nullptr);
        sPanelController->setMode(0);
        driver->transcript().clear();
        row.setUp();
        // The answers are scripted before the call because the alerts come up inside
        // canPersonalize.
        for (const auto& [answer, key] : row.alerts) {
            driver->expectAlert(answer, key);
        }
        EXPECT_EQ(sPanelController->canPersonalize(), row.result);
        driver->verifyDone();
    }
}

// A name is listed once per occurrence, not once per name: "Nome" stands in both paragraphs and
// gives "Nome, Nome", while "Name" is a column of the table and is left out.
TEST_F(RunDispatchTest, MissingPlaceholdersAreTheQuestionsInformativeText) {
    templateWith(u"<<Nome>> <<Name>>\r<<Nome>>", true);
    records("Name\nA\n");
    driver->expectAlert(AlertButton::kSecond, "missingPHErr");
    EXPECT_FALSE(sPanelController->canPersonalize());
    const auto alerts = driver->transcript().alerts();
    // Asserted, since the next line reads the first element.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].informativeText, "Nome, Nome");
}

// The run puts one filled paragraph per record into the story: "Anna" and "Bert" each end in a
// return, and one more return closes the text.
TEST_F(RunDispatchTest, RunButtonInTextFrameModeFillsTheSelectedStory) {
    templateWith(u"<<Name>>", true);
    records("Name\nAnna\nBert\n");
    sPanelController->setMode(1);
    // An insertion point is enough of a selection. Without it the run in mode 1 would stop at
    // "noTextFrame".
    host::activeSelection()->SelectText(builder->currentStory(), 0, 0);
    plat::UiObject& sender = *palette();
    sPanelController->doActionBtn(sender);
    EXPECT_EQ(storyText(), "Anna\rBert\r\r");
}

// The settings are handed over directly, without the dialog. The start number counts from 1 in the
// settings and from 0 in the run, so 3 becomes 2, both in the field and in the batch.
TEST_F(RunDispatchTest, SettingsBecomeTheRunFieldsWithOneBatch) {
    const host::UIDRef doc = templateWith(u"<<Name>>", true);
    records("Name\nA\n");
    qv::ActionData data;
    data.doc = doc;
    data.startNr = 3;
    data.offset = 2;
    data.copies = 10;
    data.maxFrameNumber = 4;
    data.rmvEmptyLines = 1;
    data.varDataOnly = 1;
    data.oversetAction = 1;
    data.missingImgAction = 2;
    sPanelController->doPersonalize(&data);
    EXPECT_EQ(sPanelController->dataStartNr(), 2);
    EXPECT_EQ(sPanelController->dataOffset(), 2);
    EXPECT_EQ(sPanelController->maxFrameNumber(), 4);
    EXPECT_TRUE(sPanelController->rmvEmptyLines());
    EXPECT_TRUE(sPanelController->varDataOnly());
    // Left at its default in the record above, so the run doesn't cut and stack.
    EXPECT_FALSE(sPanelController->cutAndStaple());
    EXPECT_EQ(sPanelController->oversetAction(), 1);
    EXPECT_EQ(sPanelController->missingImgAction(), 2);
    EXPECT_FALSE(sPanelController->willExportPDF());
    const plat::Value& actions = sPanelController->actions();
    // All 10 copies fit one batch; asserted because the lines below read element 0.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions.at(0).get("startNr").asInteger(), 2);
    EXPECT_EQ(actions.at(0).get("copies").asInteger(), 10);
    EXPECT_LT(sPanelController->copiesTotal(), 1) << "used up by the batches";
}

// The rest of the record is a plain run of one copy, so the refusal comes from the preset together
// with cut and stack.
TEST_F(RunDispatchTest, PresetWithCutAndStackIsRefusedBeforeAnythingChanges) {
    const host::UIDRef doc = templateWith(u"<<Name>>", true);
    records("Name\nA\n");
    qv::ActionData data;
    data.doc = doc;
    data.startNr = 1;
    data.offset = 1;
    data.copies = 1;
    data.maxFrameNumber = 1;
    data.cutAndStaple = 1;
    data.pdfStyle = "[Print]";
    driver->expectAlert(AlertButton::kFirst, "cutAndStackPDFErr");
    sPanelController->doPersonalize(&data);
    // Nil actions show that no batches were set up, and the absent folder that nothing was written
    // there before the refusal.
    EXPECT_TRUE(sPanelController->actions().isNil());
    EXPECT_FALSE(sPanelController->willExportPDF());
    EXPECT_FALSE(std::filesystem::exists(dir / "Quorvane"));
}

// A path starting with a slash is kept, while "Other:b.pdf" is read as volume and file and becomes
// "/Volumes/Other/b.pdf".
TEST_F(RunDispatchTest, BackgroundPathsOnlyForAOnePageTemplateAndAKnownColumn) {
    struct Row {
        const char* label;
        int pages;
        std::string column;
        std::vector<std::string> paths;
    };
    const Row rows[] = {
        {"one page", 1, "BG", {"/bg/a.pdf", "/Volumes/Other/b.pdf"}},
        {"two pages give none", 2, "BG", {}},
        {"no column named", 1, "", {}},
        {"a column the table lacks", 1, "Nope", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        builder.reset();
        templateWith(u"<<Name>>", true, row.pages);
        records("Name;BG\nA;/bg/a.pdf\nB;Other:b.pdf\n");
        // Starts from an empty array, not nil, so that the nil expected below proves that
        // setupBGPaths itself cleared the paths.
        sPanelController->setBgPaths(plat::Value::array());
        sPanelController->setupBGPaths(row.column);
        const plat::Value& paths = sPanelController->bgPaths();
        std::vector<std::string> got;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            got.push_back(paths.at(i).stringValue().value_or(""));
        }
        EXPECT_EQ(got, row.paths);
        // An empty list alone would also fit an untouched array; nil is the stricter check.
        if (row.paths.empty()) {
            EXPECT_TRUE(paths.isNil());
        }
    }
}

} // namespace
