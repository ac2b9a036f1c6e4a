/*
 * Collects what a merge run needs from the document and its data table, lets the user change it in
 * a modal dialog and stores the accepted choices in the document. setupActionData has to run
 * first: it fills the ActionData that getActionData adjusts and hands to the dialog as user data,
 * so the handlers write straight into the caller's record. The OK handler checks step, preset and
 * page count before it takes over the controls' values, and its closing code of 1 is what
 * getActionData reports as success. Controls are reached by tag alone, so the tags must match the
 * dialog resource.
 */
#include "palette/runSettings.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/pdfStyles.h"
#include "document/productOps.h"
#include "foundation/alerts.h"
#include "foundation/dialogControls.h"
#include "foundation/nibDialogs.h"
#include "foundation/xmlRecords.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {

constexpr const char* kActionDataNib = "ActionData";

// The dialog's tags.
constexpr long kDataSourceTag = 3;
constexpr long kRecordsTag = 4;
constexpr long kRangeTag = 5;
constexpr long kStepTag = 6;
constexpr long kCopiesTag = 7;
constexpr long kNumberTag = 8;
constexpr long kOversetTag = 9;
constexpr long kMissingImgTag = 10;
constexpr long kPdfStyleTag = 11;
constexpr long kVarDataOnlyTag = 12;
constexpr long kMergeDataTag = 13;
constexpr long kRmvEmptyLinesTag = 14;
constexpr long kCutAndStapleTag = 15;
constexpr long kOpenPDFTag = 16;
constexpr long kBackgroundTag = 17;
constexpr long kCutAndStapleBtnTag = 18;
constexpr long kOKTag = 1;

// Clamps where a plain cast would wrap: 3000000000 becomes 2147483647 and not a negative number.
std::int32_t saturated32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The byte fields take the stored integer's low byte.
std::uint8_t lowByte(std::int64_t value) {
    // A stored 256 therefore reads as 0, which is off, and -1 reads as 255, which is on.
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The cast is unchecked: userData must be the ActionData that getActionData gave to the dialog.
ActionData& record(void* userData) {
    return *static_cast<ActionData*>(userData);
}

long valueOf(plat::Window* window, long tag) {
    return getControlValue(getControl(window, tag));
}

// Gives null when the view under the tag is not a plat::Control. The handlers in this dialog
// ignore their control argument and find controls through the window, so they work the same with
// null.
plat::Control* controlOf(plat::Window* window, long tag) {
    return dynamic_cast<plat::Control*>(getControl(window, tag));
}

// The host's PDF export presets in the order the preset pop-ups show them: case-insensitively
// sorted, equal names in the host's list order.
void appendAndSelect(plat::Window* window, long tag, const std::vector<std::string>& titles,
                     const Text& name) {
    auto* popup = dynamic_cast<plat::PopUpButton*>(getControl(window, tag));
    if (popup == nullptr) {
        return;
    }
    popup->addItemsWithTitles(titles);
    if (popup->numberOfItems() > 0) {
        // Item values count from 1, and popupTitleOrEmpty reads 1 as no choice. The pop-up is put
        // there first, then the stored name is applied.
        setControlValue(popup, 1);
        setControlText(popup, name);
    }
}

// The record keeps "no choice" as an empty string, while the pop-up setup takes it as nullopt.
Text textOrNil(const std::string& text) {
    return text.empty() ? std::nullopt : Text(text);
}

} // namespace

// Turns the range text into a start and a number of copies. "1-10" with a step of 3 covers 10
// records and gives 4 copies, the last one short; a single number such as "5" covers one record.
// With cut-and-stack the highest frame number is the divisor, since the step no longer tells how
// many records a copy uses.
std::optional<RunRange> runRangeForDialog(std::string_view range, bool cutAndStaple,
                                          std::int64_t step, std::int64_t maxFrameNumber) {
    const std::int64_t divisor = cutAndStaple ? maxFrameNumber : step;
    // The run needs a step of at least 1 either way: a step of 0 with cut-and-stack gives
    // every copy the same records.
    if (step < 1 || divisor < 1) {
        return std::nullopt;
    }
    const auto parts = componentsSeparatedByCharacter(range, '-');
    // Both ends are brought into 32 bits first, so the 64-bit subtraction and the added 1 cannot
    // overflow.
    const std::int32_t a = saturated32(integerWithString(parts.empty() ? "" : parts[0]));
    const std::int32_t b = parts.size() >= 2 ? saturated32(integerWithString(parts[1])) : a;
    const std::int64_t n = std::int64_t{b} - a + 1;
    const std::int64_t copies = n / divisor + (n % divisor > 0 ? 1 : 0);
    // The copies are returned twice: clamped for the record, and unclamped so that the page check
    // sees the real size.
    return RunRange{a, saturated32(step), saturated32(copies), copies};
}

// Reaching kMaxDocumentPages already counts as too many; the product has to stay below it.
bool tooManyPagesForDocument(std::int64_t copies, std::int64_t pageCnt) {
    std::int64_t pages = 0;
    if (__builtin_mul_overflow(copies, pageCnt, &pages)) {
        // On overflow the product's sign decides: equal signs mean a huge positive page count, so
        // too many, while opposite signs mean a negative one.
        return (copies > 0) == (pageCnt > 0);
    }
    return pages >= kMaxDocumentPages;
}

// Starts from an empty record, so nothing from an earlier run survives. Without tabData the data
// fields keep their initial values, while the document's page count, frame numbers and stored
// settings are still read.
void setupActionData(ActionData& data, host::UIDRef& doc, MyTabData* tabData) {
    data = ActionData{};
    data.doc = doc;
    if (tabData != nullptr) {
        data.dataPath = tabData->path().value_or("");
        data.sheet = tabData->sheet().value_or("");
        data.keys = tabData->keys();
        data.numberOfRows = saturated32(tabData->numberOfRows());
        data.rows = tabData->rows();
    }
    data.pageCnt = pageCntForDoc(doc);
    data.maxFrameNumber = maxFrameNumberForDoc(doc);
    data.uniqueFrameNumbers = uniqueFrameNumbersForDoc(doc);
    const XmlElement node = nodeForDoc(doc);
    // A document without stored settings gets an offset of 1, with removal of empty lines and
    // opening the PDF switched on and the other options off or empty.
    data.offset = saturated32(integerForKey(node, "offset", 1));
    data.rmvEmptyLines = lowByte(integerForKey(node, "rmvEmptyLines", 1));
    data.cutAndStaple = lowByte(integerForKey(node, "cutAndStaple", 0));
    data.openPDF = lowByte(integerForKey(node, "openPDF", 1));
    data.oversetAction = saturated32(integerForKey(node, "oversetAction", 0));
    data.missingImgAction = saturated32(integerForKey(node, "missingImgAction", 0));
    data.pdfStyle = stringForKey(node, "pdfStyle", std::nullopt).value_or("");
    data.background = stringForKey(node, "background", std::nullopt).value_or("");
    data.varDataOnly = lowByte(integerForKey(node, "varDataOnly", 0));
    data.mergeData = lowByte(integerForKey(node, "mergeData", 0));
    data.errMsg.clear();
}

// Sets the proposals for this run and shows the dialog. A document without numbered frames is
// refused through errMsg before any dialog opens; a false answer with errMsg empty means that the
// dialog was not confirmed.
bool getActionData(ActionData& data) {
    if (data.maxFrameNumber < 1) {
        data.errMsg = "invalidDoc";
        return false;
    }
    data.startNr = 1;
    // The proposed step is the highest frame number, so by default consecutive copies share no
    // records. It replaces the stored offset read by setupActionData.
    data.offset = data.maxFrameNumber;
    data.copies = 0;
    if (data.uniqueFrameNumbers > 0) {
        // Rounded up so that leftover records still get a copy: 10 rows with 4 different frame
        // numbers propose 3 copies.
        data.copies = data.numberOfRows / data.uniqueFrameNumbers +
                      (data.numberOfRows % data.uniqueFrameNumbers != 0 ? 1 : 0);
    }
    return doModalDialog(kActionDataNib, initActionDataDialog, &data) == 1;
}

// Fills the controls from the record and then connects the handlers, each with the same userData.
// The two handler calls at the end come last because they read the controls that were just filled.
unsigned char initActionDataDialog(plat::Window* window, void* userData) {
    ActionData& data = record(userData);
    if (data.sheet.empty()) {
        setControlTextWithFormat(getControl(window, kDataSourceTag), "%@", data.dataPath);
    } else {
        setControlTextWithFormat(getControl(window, kDataSourceTag), "%@ (%@)", data.dataPath,
                                 data.sheet);
    }
    setControlValue(getControl(window, kRecordsTag), data.numberOfRows);
    setControlText(getControl(window, kRangeTag), "1-" + std::to_string(data.rows.size()));
    setControlValue(getControl(window, kStepTag), data.offset);
    setControlValue(getControl(window, kCopiesTag), data.copies);
    setControlValue(getControl(window, kOversetTag), data.oversetAction);
    setControlValue(getControl(window, kMissingImgTag), data.missingImgAction);
    setupPDFStyles(window, kPdfStyleTag, textOrNil(data.pdfStyle));
    setControlValue(getControl(window, kVarDataOnlyTag), data.varDataOnly);
    setControlValue(getControl(window, kMergeDataTag), data.mergeData);
    setControlValue(getControl(window, kRmvEmptyLinesTag), data.rmvEmptyLines);
    setControlValue(getControl(window, kCutAndStapleTag), data.cutAndStaple);
    setControlValue(getControl(window, kOpenPDFTag), data.openPDF);
    setupBackground(window, kBackgroundTag, data.keys, textOrNil(data.background));

    setControlHandler(controlOf(window, kCopiesTag), doCopiesChanged, userData);
    setControlHandler(controlOf(window, kCutAndStapleTag), doCutAndStapleChanged, userData);
    setControlHandler(controlOf(window, kPdfStyleTag), updateMergeDataControl, userData);
    setControlHandler(controlOf(window, kVarDataOnlyTag), updateMergeDataControl, userData);
    setControlHandler(controlOf(window, kCutAndStapleBtnTag), doCutAndStapleBtn, userData);
    setControlHandler(controlOf(window, kOKTag), okActionDataDialog, userData);
    // A stored cut-and-stack opens with a step of 1, and switch 13 in its consistent state.
    doCutAndStapleChanged(controlOf(window, kCutAndStapleTag), window, userData);
    updateMergeDataControl(controlOf(window, kPdfStyleTag), window, userData);
    return 0;
}

// Keeps the number in control 8 from exceeding the copies: lowering the copies from 12 to 5 pulls
// a number of 9 down to 5.
unsigned char doCopiesChanged(plat::Control*, plat::Window* window, void*) {
    const long copies = valueOf(window, kCopiesTag);
    if (valueOf(window, kNumberTag) > copies) {
        setControlValue(getControl(window, kNumberTag), copies);
    }
    return 0;
}

// Only switching on sets the step; switching off leaves it at 1, as the earlier step is not kept.
unsigned char doCutAndStapleChanged(plat::Control*, plat::Window* window, void*) {
    if (valueOf(window, kCutAndStapleTag) != 0) {
        setControlValue(getControl(window, kStepTag), 1);
    }
    return 0;
}

// The merge switch can be used only with a preset chosen and variable data only switched on. When
// either is missing it is also cleared, as the OK handler reads its value whether it is enabled or
// not.
unsigned char updateMergeDataControl(plat::Control*, plat::Window* window, void*) {
    const bool enabled =
        valueOf(window, kPdfStyleTag) != 1 && valueOf(window, kVarDataOnlyTag) != 0;
    if (!enabled) {
        setControlValue(getControl(window, kMergeDataTag), 0);
    }
    enableControl(getControl(window, kMergeDataTag), enabled);
    return 0;
}

// Writes this one setting into the record at once, without waiting for OK, so it stays there even
// if the dialog is then cancelled.
unsigned char doCutAndStapleBtn(plat::Control*, plat::Window* window, void* userData) {
    record(userData).cutAndStaple = valueOf(window, kCutAndStapleTag) != 0 ? 1 : 0;
    return 0;
}

// Validates, takes the controls' values into the record, stores them in the document and closes
// the dialog. The checks must stay ahead of the first assignment, because a refusal returns with
// the dialog still open.
unsigned char okActionDataDialog(plat::Control*, plat::Window* window, void* userData) {
    ActionData& data = record(userData);
    const bool cut = valueOf(window, kCutAndStapleTag) != 0;
    const auto range = runRangeForDialog(getControlText(getControl(window, kRangeTag)).value_or(""),
                                         cut, valueOf(window, kStepTag), data.maxFrameNumber);
    // Each refusal leaves the dialog open for a correction and changes nothing.
    if (!range) {
        msgBox("invalidStepErr");
        return 0;
    }
    const std::string pdfStyle = popupTitleOrEmpty(window, kPdfStyleTag);
    // A PDF run has no cut-and-stack: it would give overlapping records to its copies.
    if (cut && !pdfStyle.empty()) {
        msgBox("cutAndStackPDFErr");
        return 0;
    }
    // The limit applies to a run without a preset, which puts all copies into one new layout
    // document. A PDF run exports its copies in chunks and skips the check.
    if (pdfStyle.empty() && tooManyPagesForDocument(range->copies64, data.pageCnt)) {
        msgBox("tooManyPages");
        return 0;
    }

    data.startNr = range->startNr;
    data.offset = range->offset;
    data.copies = range->copies;
    data.oversetAction = saturated32(valueOf(window, kOversetTag));
    data.missingImgAction = saturated32(valueOf(window, kMissingImgTag));
    data.pdfStyle = pdfStyle;
    data.background = popupTitleOrEmpty(window, kBackgroundTag);
    data.varDataOnly = valueOf(window, kVarDataOnlyTag) != 0 ? 1 : 0;
    data.mergeData = valueOf(window, kMergeDataTag) != 0 ? 1 : 0;
    data.rmvEmptyLines = valueOf(window, kRmvEmptyLinesTag) != 0 ? 1 : 0;
    data.cutAndStaple = cut ? 1 : 0;
    data.openPDF = valueOf(window, kOpenPDFTag) != 0 ? 1 : 0;

    // Stored only when something changed: an unchanged template is not touched.
    const XmlElement stored = nodeForDoc(data.doc);
    // The edits go into a deep copy, so the stored node keeps its old values for the comparison
    // that follows.
    const XmlElement node = stored.deepCopy();
    setIntegerForKey(node, "offset", data.offset);
    setIntegerForKey(node, "rmvEmptyLines", data.rmvEmptyLines);
    setIntegerForKey(node, "cutAndStaple", data.cutAndStaple);
    setIntegerForKey(node, "openPDF", data.openPDF);
    setIntegerForKey(node, "oversetAction", data.oversetAction);
    setIntegerForKey(node, "missingImgAction", data.missingImgAction);
    setStringForKey(node, "pdfStyle", data.pdfStyle);
    setStringForKey(node, "background", data.background);
    setIntegerForKey(node, "varDataOnly", data.varDataOnly);
    setIntegerForKey(node, "mergeData", data.mergeData);
    if (!node.deepEquals(stored)) {
        setNodeForDoc(data.doc, node);
    }
    // getActionData compares the dialog's result with this 1, so any other code would count as not
    // confirmed.
    quitModalDialog(window, 1);
    return 0;
}

void setupPDFStyles(plat::Window* window, long tag, const Text& name) {
    appendAndSelect(window, tag, pdfStyles({}), name);
}

void setupBackground(plat::Window* window, long tag, const std::vector<std::string>& titles,
                     const Text& name) {
    appendAndSelect(window, tag, titles, name);
}

// Values below 2 mean that nothing is selected or that the first entry is, and both give an empty
// name. The first entry's own title therefore never ends up in the settings as a preset or column.
std::string popupTitleOrEmpty(plat::Window* window, long tag) {
    const plat::View* popup = getControl(window, tag);
    if (getControlValue(popup) < 2) {
        return {};
    }
    return getControlText(popup).value_or("");
}

} // namespace qv
