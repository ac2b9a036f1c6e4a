// The merge run's checks and dispatch: methods of the palette controller.
#include "palette/runDispatch.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/selection.h"
#include "foundation/alerts.h"
#include "foundation/pathUtils.h"
#include "foundation/textUtils.h"
#include "merge/placeholderInsertion.h"
#include "merge/textFrameFill.h"
#include "palette/QuorvanePanelController.h"
#include "palette/runSettings.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

namespace {

std::string joined(const std::vector<std::string>& names, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += names[i];
    }
    return text;
}

// An entry that holds no text becomes an empty string instead of being dropped, so position i
// still belongs to record i, which is how the PDF route looks up a background.
std::vector<std::string> textsOf(const plat::Value& array) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < array.size(); ++i) {
        texts.push_back(array.at(i).stringValue().value_or(""));
    }
    return texts;
}

} // namespace

// Each start moves on by count x step records. With startNr0 0, 10 copies, batches of 4 and a step
// of 3, the batches are 4 copies from 0, 4 from 12 and 2 from 24.
std::vector<RunBatch> batchesForRun(std::int64_t startNr0, std::int64_t copies,
                                    std::int64_t batchSize, std::int64_t step) {
    std::vector<RunBatch> batches;
    // The loop counts down by batchSize, so 0 or a negative size would never bring it to an end.
    if (batchSize < 1) {
        return batches;
    }
    std::int64_t start = startNr0;
    for (std::int64_t left = copies; left >= 1; left -= batchSize) {
        const std::int64_t count = std::min(left, batchSize);
        batches.push_back(RunBatch{.startNr = start, .copies = count});
        std::int64_t advance = 0;
        // Checked after the batch is stored: an overflow drops only the batches that would follow,
        // and the one just added stays valid.
        if (__builtin_mul_overflow(count, step, &advance) ||
            __builtin_add_overflow(start, advance, &start)) {
            break;
        }
    }
    return batches;
}

// In mode 1 the current text frame is filled and no settings are asked for. Otherwise the settings
// are collected, confirmed in the dialog and then run. canPersonalize comes first because the
// later steps rely on an open, saved document and on _tabData being set.
void QuorvanePanelController::doActionBtn(plat::UiObject& /*sender*/) {
    if (!canPersonalize()) {
        return;
    }
    host::UIDRef doc = frontDocRef();
    if (mode() == 1) {
        processCurrentTextFrame(doc, _tabData.get());
        return;
    }
    // A preview still on show is ended before the settings are read, so that the run does not
    // start from a document filled with one record set.
    if (auto button = previewBtn.lock(); button && button->state() != 0) {
        doPreviewOff();
        button->setState(0);
    }
    ActionData data;
    setupActionData(data, doc, _tabData.get());
    if (getActionData(data)) {
        doPersonalize(&data);
        // Without a preset the run makes a new layout document.
        if (data.pdfStyle.empty()) {
            doPersonalize();
        }
    } else if (!data.errMsg.empty()) {
        // Cancel leaves errMsg empty and ends silently; only a refusal by getActionData itself has
        // a text to show.
        msgBox(data.errMsg.c_str());
    }
}

// The checks stop at the first failure. Missing requirements are refused with a message, while the
// last two findings are questions that the user can accept to go on.
bool QuorvanePanelController::canPersonalize() {
    const host::UIDRef doc = frontDocRef();
    if (doc.GetDataBase() == nullptr) {
        msgBox("noDocOpen");
        return false;
    }
    // The PDF's folder and name are derived from the document's path, so a document without one
    // cannot be run.
    if (!pathForDoc(doc)) {
        msgBox("docNotSavedErr");
        return false;
    }
    if (mode() == 1 && selectedText().story.GetDataBase() == nullptr) {
        msgBox("noTextFrame");
        return false;
    }
    if (!_tabData) {
        msgBox("invalidDataSrc");
        return false;
    }
    if (!stringForDoc(doc, "docName", std::nullopt).value_or("").empty() &&
        !msgBoxYesNo("processedErr")) {
        return false;
    }
    const std::vector<std::string> missing = missingPlaceHolders(doc, _tabData->keys());
    if (!missing.empty()) {
        // The names are set as message text before the question is asked, for instance "Name,
        // City".
        setMsg2(std::optional<std::string>(joined(missing, ", ")));
        if (!msgBoxYesNo("missingPHErr")) {
            return false;
        }
    }
    return true;
}

// Copies the confirmed settings into the controller, then runs the PDF route if a PDF is wanted.
// Without one it returns with the fields set, and doActionBtn starts the document route, which
// depends on them.
void QuorvanePanelController::doPersonalize(ActionData* data) {
    if (data == nullptr) {
        return;
    }
    // The PDF route numbers copies one after the other: it cannot cut and stack, so the pair is
    // refused as the run settings' OK refuses it, before any field changes.
    if (!data->pdfStyle.empty() && data->cutAndStaple != 0) {
        msgBox("cutAndStackPDFErr");
        return;
    }
    // The dialog counts records from 1, the batches from 0. Widening to 64 bits before subtracting
    // keeps the smallest 32-bit value from overflowing.
    _dataStartNr = std::int64_t{data->startNr} - 1;
    _dataOffset = data->offset;
    _copiesTotal = data->copies;
    _cutAndStaple = data->cutAndStaple != 0;
    _maxFrameNumber = data->maxFrameNumber;
    // Passing all copies as the batch size gives a single batch. The call has to follow the
    // assignments above it, since setupActions reads the start, offset, total, cut flag and frame
    // number from the fields.
    setupActions(data->copies);
    _rmvEmptyLines = data->rmvEmptyLines != 0;
    setPdfStyleName(data->pdfStyle);
    _oversetAction = data->oversetAction;
    _missingImgAction = data->missingImgAction;
    _varDataOnly = data->varDataOnly != 0;
    _mergeData = plat::Value(data->mergeData != 0);

    if (!willExportPDF()) {
        // The run into a new layout document is the document route, which the run button
        // starts after the settings are taken.
        return;
    }
    setupBGPaths(data->background);
    const Text templatePath = pathForDoc(data->doc);
    if (!templatePath) {
        msgBox("docNotSavedErr");
        return;
    }
    // A template at /jobs/card.tpl gives /jobs/Quorvane/card.pdf; the folder is created before the
    // export needs it.
    const std::filesystem::path templateFile(*templatePath);
    const std::string folder = (templateFile.parent_path() / "Quorvane").string();
    createDir(folder);
    const std::string outPath =
        (std::filesystem::path(folder) / (templateFile.stem().string() + ".pdf")).string();
    const std::vector<std::string> bgPaths = textsOf(_bgPaths);
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        const plat::Value action = _actions.at(i);
        const RunBatch batch{.startNr = action.get("startNr").asInteger().value_or(0),
                             .copies = action.get("copies").asInteger().value_or(0)};
        runPDFBranch(data->doc, batch, *data, data->rows, bgPaths, outPath);
    }
}

void QuorvanePanelController::setupActions(std::int64_t copiesPerBatch) {
    _actions = plat::Value::array();
    // With cut-and-stack each copy takes up as many records as the highest frame number; otherwise
    // it moves on by the chosen offset.
    const std::int64_t step = _cutAndStaple ? _maxFrameNumber : _dataOffset;
    for (const RunBatch& batch : batchesForRun(_dataStartNr, _copiesTotal, copiesPerBatch, step)) {
        plat::Value action = plat::Value::dictionary();
        action.set("startNr", plat::Value(batch.startNr));
        action.set("copies", plat::Value(batch.copies));
        _actions.append(action);
    }
    // Used up as the batches take their copies.
    if (copiesPerBatch >= 1 && _copiesTotal >= 1) {
        // The total falls by whole batches, rounded up: 10 copies in batches of 4 count as 3
        // batches and leave -2, so 0 or less means that nothing is left.
        const std::int64_t batches = (_copiesTotal - 1) / copiesPerBatch + 1;
        _copiesTotal -= batches * copiesPerBatch;
    }
}

// Builds one path per record, in row order. The result stays nil without a column, without data,
// or when the document does not have exactly one page, as the list holds one background per record
// and not per page.
void QuorvanePanelController::setupBGPaths(const std::string& column) {
    _bgPaths = plat::Value();
    if (column.empty() || !_tabData || pageCntForDoc(frontDocRef()) != 1) {
        return;
    }
    const std::vector<std::string>& keys = _tabData->keys();
    // The column name may come from settings stored with the document, and the current data need
    // not have such a column.
    if (std::find(keys.begin(), keys.end(), column) == keys.end()) {
        return;
    }
    plat::Value paths = plat::Value::array();
    const plat::Value rows = _tabData->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        paths.append(plat::Value(pathWithHFS(rows.at(i).get(column).stringValue().value_or(""))));
    }
    _bgPaths = paths;
}

plat::Value QuorvanePanelController::framesNotToPrint() {
    return qv::framesNotToPrint(frontDocRef(), _varDataOnly);
}

} // namespace qv
