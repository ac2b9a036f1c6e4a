// The document route of a merge run: one output document holding a filled copy of the
// template's spreads per document copy, made step by step from a 1 ms timer inside the modal
// progress panel. Methods of the palette controller.
#include "palette/QuorvanePanelController.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/pageItems.h"
#include "document/productOps.h"
#include "foundation/MyModalDialogState.h"
#include "foundation/alerts.h"
#include "foundation/dictRecords.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "foundation/textUtils.h"
#include "host/Command.h"
#include "host/CommandData.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "host/Types.h"
#include "merge/placeholderFill.h"
#include "merge/rules.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace qv {

namespace {

constexpr const char* kProgressNib = "Progress2";
constexpr const char* kDocNameKey = "docName";
constexpr double kStepInterval = 0.001;
constexpr double kPollInterval = 0.25;
constexpr const char* kOutputDocErrKey = "outputDocErr";

// Both texts name the same file: compared by the file itself when both exist, else as texts.
bool samePath(const std::string& a, const std::string& b) {
    std::error_code error;
    // The overload with an error code returns false for a missing file instead of throwing, so the
    // text comparison still gets its turn.
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    return a == b;
}

struct EarlierResult {
    std::string path;
    bool closed = false;
};

// Closes the first open run result stamped with "docName" whose file is the output path.
bool closeEarlierResult(host::IDocument* doc, const Text& path, void* context) {
    auto* walk = static_cast<EarlierResult*>(context);
    if (doc == nullptr || !path || !samePath(*path, walk->path)) {
        return true;
    }
    const host::UIDRef ref = doc->GetRef();
    // A document without the stamp is not a run result and stays open, even when its path matches.
    if (!stringForDoc(ref, kDocNameKey, std::nullopt)) {
        return true;
    }
    closeDoc2(ref, false);
    walk->closed = true;
    return false;
}

bool collectSpread(host::ISpread* spread, void* context) {
    if (spread != nullptr) {
        static_cast<host::UIDList*>(context)->Append(spread->GetUID());
    }
    return true;
}

bool frameCallback(const host::UIDRef& item, void* context) {
    // processFrame takes a mutable pointer, so it gets a copy of the reference. Its result goes
    // back to the enumeration, where false ends the walk.
    host::UIDRef frame = item;
    return static_cast<QuorvanePanelController*>(context)->processFrame(&frame);
}

} // namespace

// Gives the record, counted from 1, that a numbered frame shows in a given copy. With offset 4,
// startNr0 10, copy 2 and frame 3 it is 4 * 2 + 10 + 3 = 21. Cut and staple gives each frame
// number its own run of records: with 5 copies, offset 1 and startNr0 0, frame 1 covers 1 to 5 and
// frame 3 covers 11 to 15, so copy 2 of frame 3 shows 13.
std::optional<std::int64_t> recordNumberForFrame(std::int64_t copy, std::int64_t frameNumber,
                                                 std::int64_t offset, std::int64_t startNr0,
                                                 std::int64_t copies, bool cutAndStaple) {
    // Frame numbers start at 1; for anything lower there is no record, and processFrame leaves the
    // frame as it is.
    if (frameNumber < 1) {
        return std::nullopt;
    }
    std::int64_t n = frameNumber;
    if (cutAndStaple &&
        (__builtin_mul_overflow(n - 1, copies, &n) || __builtin_add_overflow(n, 1, &n))) {
        return std::nullopt;
    }
    std::int64_t rec = 0;
    if (__builtin_mul_overflow(offset, copy, &rec) || __builtin_add_overflow(rec, startNr0, &rec) ||
        __builtin_add_overflow(rec, n, &rec)) {
        return std::nullopt;
    }
    return rec;
}

// Names a batch by its first and last record. For "card" with startNr0 0, 10 copies and offset 4
// the result is "card_1-40.qvdoc"; cut and staple with highest frame number 3 gives
// "card_1-30.qvdoc". Overflow gives nullopt.
std::optional<std::string> outputNameForBatch(const std::string& docName, std::int64_t startNr0,
                                              std::int64_t copies, std::int64_t offset,
                                              std::int64_t maxFrameNumber, bool cutAndStaple) {
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (__builtin_add_overflow(startNr0, 1, &first) ||
        __builtin_mul_overflow(cutAndStaple ? maxFrameNumber : offset, copies, &last) ||
        __builtin_add_overflow(last, startNr0, &last)) {
        return std::nullopt;
    }
    return stringWithFormat("%@_%d-%d.%@", docName, first, last, "qvdoc");
}

void QuorvanePanelController::addDocumentRouteActions() {
    addAction("processDocProc:", [this](plat::UiObject& sender) { processDocProc(sender); });
    addAction("doCancelBtn:", [this](plat::UiObject& sender) { doCancelBtn(sender); });
}

// Sets the inputs the steps read. The template document, the document name and the output folder
// are not among them; doPersonalize sets those.
void QuorvanePanelController::setDocumentRunForTesting(DocumentRunForTesting run) {
    _actions = std::move(run.actions);
    _dataOffset = run.dataOffset;
    _maxFrameNumber = run.maxFrameNumber;
    _cutAndStaple = run.cutAndStaple;
    _varDataOnly = run.varDataOnly;
    _rmvEmptyLines = run.rmvEmptyLines;
    _oversetAction = run.oversetAction;
    _missingImgAction = run.missingImgAction;
    _tabData = std::move(run.tabData);
}

void QuorvanePanelController::hideFloatingWindows() {}

void QuorvanePanelController::showFloatingWindows() {}

void QuorvanePanelController::doPersonalize() {
    // Held: the run's alerts and modal loop must not end the controller under it.
    auto self = shared_from_this();
    _templateDoc = frontDocRef();
    _tmpPath = tmpPathForDoc(_templateDoc).value_or("");
    // The name is taken from the path's stem before _tmpPath is replaced by the output folder, to
    // which each batch adds its own file name.
    _docName = std::filesystem::path(_tmpPath).stem().string();
    _tmpPath = outputPath(_tmpPath).value_or("");
    hideFloatingWindows();
    runProgressPanel();
    showFloatingWindows();
    // runProgressPanel has stopped the step timer by now, so polling is started anew.
    setupTimer(kPollInterval, "timerProc:");
}

void QuorvanePanelController::runProgressPanel() {
    // Registered before the nib loads and before the timer below asks for processDocProc: by name.
    addDocumentRouteActions();
    if (!loadNib(kProgressNib, *this) || !_progressPanel) {
        _progressPanel.reset();
        return;
    }
    try {
        // Lives inside the try block, so the modal state has ended before the handler shows its
        // alert and before the panel closes.
        MyModalDialogState modal;
        setupRules(rulesForDoc(_templateDoc));
        // -1 makes the first timer step prepare a batch.
        _copiesDone = -1;
        if (auto label = _progressLabel.lock()) {
            label->setStringValue(localizeString(std::string("prepareDoc…")));
        }
        localizeWindow(*_progressPanel);
        _progressPanel->center();
        _progressPanel->orderFront();
        // Set before the modal run, since that call returns only once the run has ended; all the
        // work happens in the timer steps between.
        setupTimer(kStepInterval, "processDocProc:");
        runModalForWindow(_progressPanel.get());
    } catch (const std::exception& e) {
        msgBox(e);
    }
    // Reached after a finished run, a cancelled one and an exception alike. The timer stops first,
    // so no step can fire once the panel is gone.
    invalidateTimer();
    if (_progressPanel) {
        _progressPanel->close();
    }
    _progressPanel.reset();
    // Batches left over from a cancelled run must not start with the next one.
    _actions = plat::Value::array();
}

void QuorvanePanelController::endDocumentRun() {
    plat::Application::shared().abortModal();
}

// One timer step of the run, chosen by _copiesDone: below 0 it prepares a batch, below
// _copiesTotal it fills one copy, at _copiesTotal it only counts on, and beyond that it finishes
// the batch. With 3 copies the steps see -1, 0, 1, 2, 3 and 4. Each step does little, so the panel
// can react to Cancel in between.
void QuorvanePanelController::processDocProc(plat::UiObject&) {
    if (stepObserver_) {
        stepObserver_(_copiesDone);
    }
    // A timer is an entry from the run loop: an exception ends the route with its alert.
    try {
        if (_copiesDone < 0) {
            if (!prepareTmpDoc()) {
                cleanupTmpDoc(true);
                endDocumentRun();
            }
        } else if (_copiesDone < _copiesTotal) {
            if (!processSpreads2()) {
                _pdfStyleName.clear();
                // A stopped copy skips the remaining ones but still leads to the finishing step,
                // so the user gets to see the document as far as it was made.
                _copiesDone = _copiesTotal;
            }
        } else if (_copiesDone == _copiesTotal) {
            ++_copiesDone;
        } else {
            cleanupTmpDoc(false);
            if (_tmpDoc.GetDataBase() != nullptr) {
                // _spreads holds the unfilled originals. They go only when duplicates exist, so
                // the document is never left without spreads: 2 originals and 3 copies make 8, of
                // which 6 remain.
                if (spreadCntForDoc(_tmpDoc) > _spreadCnt) {
                    deleteSpreads(_spreads);
                }
                openWindowForDoc(_tmpDoc);
                if (_frameRef.GetDataBase() != nullptr) {
                    selectFrame(_frameRef, true);
                    _frameRef = host::UIDRef::gNull;
                    // With the remaining batches dropped, the size check below ends the run and
                    // leaves the selected frame in view.
                    _actions = plat::Value::array();
                }
            }
            if (_actions.size() > 0) {
                // Each remaining batch gets its own output document, starting over with the
                // preparation.
                _copiesDone = -1;
            } else {
                endDocumentRun();
            }
        }
    } catch (const std::exception& e) {
        // Stopped before the alert, so that no further step can start while it is open.
        invalidateTimer();
        msgBox(e);
        cleanupTmpDoc(true);
        endDocumentRun();
    }
}

bool QuorvanePanelController::prepareTmpDoc() {
    MyLog("prepareTmpDoc");
    // Cleared before anything can fail. Otherwise a failed preparation would make
    // cleanupTmpDoc(true) close the finished document of the previous batch.
    _tmpDoc = host::UIDRef::gNull;
    _spreads = host::UIDList();
    _spreadCnt = 0;
    _copySpreadsCmd.reset();
    // The steps sit in a lambda so that the write to the template after it follows every return,
    // successful or not; an exception skips it.
    const bool result = [this] {
        if (_actions.size() == 0) {
            return false;
        }
        const plat::Value batch = _actions.at(0);
        _dataStartNr = integerForKey(batch, "startNr", 0);
        _copiesTotal = integerForKey(batch, "copies", 0);
        // Taken off the list at once, so the finishing step counts only the batches still to come.
        _actions.removeAt(0);
        if (auto bar = _progressBar.lock()) {
            bar->setDoubleValue(0);
            bar->setMaxValue(static_cast<double>(_copiesTotal - 1));
        }
        const auto name = outputNameForBatch(_docName, _dataStartNr, _copiesTotal, _dataOffset,
                                             _maxFrameNumber, _cutAndStaple);
        if (!name || _copiesTotal < 1) {
            return false;
        }
        const std::string path = (std::filesystem::path(_tmpPath) / *name).string();
        // The same sum was made with overflow checks in outputNameForBatch, which has returned a
        // name by this point. A start of 40 with 10 copies and offset 4 shows 41...80.
        const std::int64_t last = _cutAndStaple ? _maxFrameNumber * _copiesTotal + _dataStartNr
                                                : _dataOffset * _copiesTotal + _dataStartNr;
        if (auto label = _progressLabel.lock()) {
            label->setStringValue(stringWithFormat("%@: %d...%d", stringForKey("importData"),
                                                   _dataStartNr + 1, last));
        }
        if (_progressPanel) {
            _progressPanel->orderFront();
        }
        // An earlier result still open from this path has to be closed before its file is removed
        // and written again.
        EarlierResult earlier{path};
        EnumDocs(closeEarlierResult, &earlier);
        // A folder at the output path is the user's: it stays, and the run cannot write there.
        std::error_code error;
        // symlink_status looks at the entry itself, so a link to a folder does not count as a
        // folder. The order matters: the copy is saved only once the old file is gone.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error)) ||
            !removeFile(path) || saveCopyAs(_templateDoc, path) != 0) {
            msgBox(kOutputDocErrKey, path);
            return false;
        }
        const host::UIDRef doc = openDoc2(path, false);
        if (doc.GetDataBase() == nullptr) {
            msgBox(kOutputDocErrKey, path);
            return false;
        }
        _tmpDoc = doc;
        // Done before the spreads are counted and collected, so the duplicates are made from what
        // is left.
        if (_varDataOnly) {
            removeStaticFrames(_tmpDoc);
        }
        // The stamp by which closeEarlierResult recognises this document in a later run.
        setStringForDoc(_tmpDoc, kDocNameKey, _docName);
        _spreadCnt = spreadCntForDoc(_tmpDoc);
        setupCopyCmd();
        // Switches processDocProc from preparing to filling.
        _copiesDone = 0;
        return true;
    }();
    setStringForDoc(_templateDoc, kDocNameKey, "");
    return result;
}

void QuorvanePanelController::setupCopyCmd() {
    _copySpreadsCmd = host::createCommand(host::kCmd::kDuplicateSpreads);
    if (_copySpreadsCmd && _copySpreadsCmd->targetDocData() != nullptr) {
        _copySpreadsCmd->targetDocData()->Set(_tmpDoc);
    }
    // Collected once, before any duplicate exists, so every copy is made from the unfilled
    // originals and not from spreads already filled.
    host::UIDList spreads(_tmpDoc.GetDataBase());
    EnumSpreads(_tmpDoc, collectSpread, &spreads);
    _spreads = spreads;
}

bool QuorvanePanelController::processSpreads2() {
    if (!_copySpreadsCmd) {
        return false;
    }
    _copySpreadsCmd->SetItemList(_spreads);
    host::CmdUtils::ProcessCommand(_copySpreadsCmd.get());
    if (!processSpreads()) {
        return false;
    }
    // Counted only after the fill, because processFrame uses _copiesDone as the number of the
    // current copy, starting at 0.
    ++_copiesDone;
    if (auto bar = _progressBar.lock()) {
        bar->incrementBy(1);
    }
    return true;
}

bool QuorvanePanelController::processSpreads() {
    // Only the spreads just made are filled; the originals keep their placeholders for the next
    // copy.
    const host::UIDList made = _copySpreadsCmd->GetResultList();
    for (std::size_t i = 0; i < made.size(); ++i) {
        const host::UIDRef ref = made.GetRef(i);
        auto* spread = ref.GetDataBase() != nullptr
                           ? ref.GetDataBase()->instantiate<host::ISpread>(ref.GetUID())
                           : nullptr;
        if (spread != nullptr && !EnumMySpread(spread, frameCallback, this)) {
            return false;
        }
    }
    return true;
}

// Fills one frame according to its kind and returns false only when the run is to stop. Frames
// without a record number and frames of other kinds are left alone.
bool QuorvanePanelController::processFrame(host::UIDRef* frame) {
    const auto rec = recordNumberForFrame(_copiesDone, frameNumberForFrame(*frame), _dataOffset,
                                          _dataStartNr, _copiesTotal, _cutAndStaple);
    if (!rec) {
        return true;
    }
    // Records count from 1 and data rows from 0. Text and images take the row, the OMR frame the
    // record number.
    const std::int64_t row = *rec - 1;
    if (isTextFrame(*frame)) {
        host::UIDRef story = storyForFrame(*frame);
        return processStory(&story, frame, row);
    }
    if (isOMRFrame(*frame)) {
        setOmrNumberForFrame(*frame, *rec);
        return true;
    }
    if (isEmptyPictureFrame(*frame)) {
        return processImage(frame, row);
    }
    return true;
}

bool QuorvanePanelController::processStory(host::UIDRef* story, host::UIDRef* frame,
                                           std::int64_t row) {
    const plat::Value rows = _tabData ? _tabData->rows() : plat::Value();
    // A question is asked only when processTextModel returns false and _oversetAction is 1; in
    // every other case the run goes on.
    if (processTextModel(*story, rows, static_cast<long>(row), _rmvEmptyLines) ||
        _oversetAction != 1) {
        return true;
    }
    _frameRef = *frame;
    setMsg2("oversetRow", row + 1);
    if (msgBoxYesNo("oversetErr", row + 1)) {
        // After a yes, later oversets pass without a question.
        _oversetAction = 2;
        return true;
    }
    return false;
}

// Places the image named by the row's value in the frame's column. Missing data, no column name or
// an empty value leave the frame empty without a question.
bool QuorvanePanelController::processImage(host::UIDRef* frame, std::int64_t row) {
    if (!_tabData) {
        return true;
    }
    const plat::Value record = _tabData->mappingForRow(row);
    if (record.isNil()) {
        return true;
    }
    const std::string column = colNameForFrame(*frame);
    if (column.empty()) {
        return true;
    }
    const Text value = record.get(column).stringValue();
    if (!value || value->empty()) {
        return true;
    }
    Text imagePath;
    // An existing file wins over the "EAN" prefix, so a file whose path begins that way is placed
    // as it is.
    if (pathIsFile(*value)) {
        imagePath = value;
    } else if (stringStartsWith(value, Text("EAN"))) {
        imagePath = pdfPathWithEANCode(pathForResource("barcode", ""), value, *frame);
    }
    // Checked again, because the generated path may be missing or name no file.
    if (imagePath && pathIsFile(*imagePath)) {
        placeImageInFrame(*frame, imagePath, static_cast<int>(row));
        return true;
    }
    if (_missingImgAction != 1) {
        return true;
    }
    _frameRef = *frame;
    setMsg2(value);
    if (msgBoxYesNo("missingImgErr", row + 1)) {
        _missingImgAction = 2;
        return true;
    }
    return false;
}

// The copy command goes in either case. Without close, _tmpDoc stays set for the finishing step;
// with close it is cleared, so a second call does not close it twice.
void QuorvanePanelController::cleanupTmpDoc(bool close) {
    MyLog("cleanupTmpDoc");
    _copySpreadsCmd.reset();
    if (close && _tmpDoc.GetDataBase() != nullptr) {
        closeDoc(_tmpDoc);
        _tmpDoc = host::UIDRef::gNull;
    }
}

void QuorvanePanelController::doCancelBtn(plat::UiObject&) {
    // The document is closed first; ending the modal run then lets runProgressPanel stop the timer
    // and close the panel.
    cleanupTmpDoc(true);
    endDocumentRun();
}

// Fills the frames of the output document in place, without duplicating spreads, and counts that
// as one copy.
void QuorvanePanelController::processFrames() {
    EnumBoxes(_tmpDoc, frameCallback, this);
    ++_copiesDone;
}

} // namespace qv
