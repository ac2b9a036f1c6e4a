// The preview: the front document filled in place with one record set at a time, by the same
// frame processing that fills each copy of a PDF export. Methods of the palette controller.
#include "palette/preview.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/productOps.h"
#include "foundation/alerts.h"
#include "foundation/dialogControls.h"
#include "foundation/dictRecords.h"
#include "foundation/log.h"
#include "foundation/textUtils.h"
#include "host/IDataBase.h"
#include "merge/frameProcessing.h"
#include "merge/mergePasteboard.h"
#include "palette/QuorvanePanelController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <exception>
#include <limits>
#include <string>

namespace qv {

namespace {

constexpr char kStoriesKey[] = "stories";
constexpr char kDocLinksKey[] = "links";

// A UID entry as the stored form writes it: numbers from the setup, decimal texts from a
// preview rebuilt from the document.
std::string uidText(const plat::Value& entry) {
    if (const auto number = entry.asInteger()) {
        return std::to_string(*number);
    }
    return entry.stringValue().value_or("");
}

// The stored form: each numbered story followed by its backup, separated by single blanks.
std::string storiesText(const plat::Value& dict) {
    const plat::Value src = dict.get(kSrcStoryKey);
    const plat::Value dst = dict.get(kDstStoryKey);
    std::string stories;
    for (std::size_t i = 0; i < src.size() && i < dst.size(); ++i) {
        stories += (i == 0 ? "" : " ") + uidText(src.at(i)) + " " + uidText(dst.at(i));
    }
    return stories;
}

// The dictionary is the full preview (records and all) that was switched on in this database.
bool isFullPreviewOf(const plat::Value& dict, const host::IDataBase* db) {
    return db != nullptr && !dict.get(kRowsKey).isNil() &&
           integerForKey(dict, kDataBaseKey, 0) == static_cast<std::int64_t>(db->handle());
}

} // namespace

std::optional<std::int64_t> previewTarget(std::int64_t records, std::int64_t offset,
                                          std::int64_t current, long tag) {
    if (offset < 1 || records < 1) {
        return std::nullopt;
    }
    const std::int64_t sets = records / offset + (records % offset >= 1 ? 1 : 0);
    std::int64_t target = 0;
    if (tag == kPreviewFirstTag) {
        target = 0;
    } else if (tag == kPreviewLastTag) {
        target = sets - 1;
    } else if (__builtin_add_overflow(current, static_cast<std::int64_t>(tag), &target)) {
        return std::nullopt;
    }
    if (target < 0 || target >= sets) {
        return std::nullopt;
    }
    return target;
}

void QuorvanePanelController::doPreviewBtn(plat::UiObject& sender) {
    // An action from the palette: nothing may escape into the run loop.
    try {
        if (frontDocRef().GetDataBase() == nullptr) {
            previewErrMsg("noDocOpen");
            return;
        }
        if (mode() == 1) {
            previewErrMsg("previewModeErr");
            return;
        }
        const auto* button = dynamic_cast<const plat::Button*>(&sender);
        if (button != nullptr && button->state() != 0) {
            // A preview the document holds already is shown as held: backing up its filled
            // stories again would lose the template text.
            if (!loadPreviewData()) {
                doPreviewOn();
            }
        } else {
            doPreviewOff();
        }
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

int QuorvanePanelController::doPreviewOn() {
    host::UIDRef doc = frontDocRef();
    const XmlElement node = nodeForDoc(doc);
    plat::Value dict = plat::Value::dictionary();
    setIntegerForKey(dict, kStartNrKey, 1);
    setIntegerForKey(dict, kOffsetKey, maxFrameNumberForDoc(doc));
    setIntegerForKey(dict, kCopiesKey, _tabData ? _tabData->numberOfRows() : 0);
    setIntegerForKey(dict, kRmvEmptyLinesKey, integerForKey(node, kRmvEmptyLinesKey, 1));
    setIntegerForKey(dict, kCutAndStapleKey, integerForKey(node, kCutAndStapleKey, 0));
    setIntegerForKey(dict, kPageNumKey, 0);
    dict.set(kRowsKey, _tabData ? _tabData->rows() : plat::Value::array());
    setBarcodePath(dict);
    _previewData = dict;

    setupFrameProcessing(doc, _previewData);
    savePreviewData();
    qv::processFrames(doc.GetDataBase(), _previewData, 0);
    if (auto row = previewRow.lock()) {
        row->setStringValue("1");
    }
    enablePreviewBtns(true);
    return 0;
}

void QuorvanePanelController::doPreviewAdvanceBtn(plat::UiObject& sender) {
    try {
        if (_previewData.isNil()) {
            beep();
            return;
        }
        const auto* view = dynamic_cast<const plat::View*>(&sender);
        const long tag = view != nullptr ? view->tag() : 0;
        const std::int64_t offset = integerForKey(_previewData, kOffsetKey, 1);
        const auto records = static_cast<std::int64_t>(_previewData.get(kRowsKey).size());
        const std::int64_t current = integerForKey(_previewData, kPageNumKey, 0);
        const auto target = previewTarget(records, offset, current, tag);
        std::int64_t page = 0;
        std::int64_t firstRecord = 0;
        const std::int64_t pageCnt = integerForKey(_previewData, kPageCntKey, 1);
        // The page of the copy is handed on as an int: a set beyond it has no page to show.
        if (!target || __builtin_mul_overflow(*target, pageCnt, &page) ||
            page > std::numeric_limits<int>::max() || page < 0 ||
            __builtin_mul_overflow(offset, *target, &firstRecord)) {
            beep();
            return;
        }
        if (auto row = previewRow.lock()) {
            row->setStringValue(std::to_string(firstRecord + 1));
        }
        setIntegerForKey(_previewData, kPageNumKey, *target);
        qv::processFrames(frontDocRef().GetDataBase(), _previewData, static_cast<int>(page));
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

int QuorvanePanelController::doPreviewOff() {
    cleanupFrameProcessing(frontDocRef().GetDataBase(), _previewData);
    _previewData = plat::Value();
    savePreviewData();
    if (auto row = previewRow.lock()) {
        row->setStringValue("");
    }
    enablePreviewBtns(false);
    return 0;
}

void QuorvanePanelController::previewErrMsg(const char* key) {
    if (auto button = previewBtn.lock()) {
        button->setState(0);
    }
    msgBox(key);
}

void QuorvanePanelController::savePreviewData() {
    try {
        const host::UIDRef doc = frontDocRef();
        const XmlElement node = nodeForDoc(doc);
        if (!_previewData.isNil()) {
            const std::string stories = storiesText(_previewData);
            setStringForKey(node, kStoriesKey, stories);
            MyLog("savePreview: %@", stories);
        } else {
            setStringForKey(node, kStoriesKey, std::string());
            setStringForKey(node, kDocLinksKey, std::string());
        }
        setNodeForDoc(doc, node);
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

bool QuorvanePanelController::loadPreviewData() {
    const host::UIDRef doc = frontDocRef();
    const std::string stories = stringForDoc(doc, kStoriesKey, std::string()).value_or("");
    // A tick that saw only another selection in the previewed document keeps the records, so
    // the navigation goes on; another document, or changed pairs, rebuild from the document.
    if (!stories.empty() && isFullPreviewOf(_previewData, doc.GetDataBase()) &&
        storiesText(_previewData) == stories) {
        return true;
    }
    _previewData = plat::Value();
    if (stories.empty()) {
        return false;
    }
    plat::Value src = plat::Value::array();
    plat::Value dst = plat::Value::array();
    const auto items = componentsSeparatedByCharacter(stories, ' ');
    // An odd last item has no partner and is left out.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        src.append(plat::Value(std::string(items[i])));
        dst.append(plat::Value(std::string(items[i + 1])));
    }
    plat::Value dict = plat::Value::dictionary();
    dict.set(kSrcStoryKey, src);
    dict.set(kDstStoryKey, dst);
    _previewData = dict;
    return true;
}

void QuorvanePanelController::enablePreviewBtns(bool enabled) {
    if (auto buttons = previewBtns.lock()) {
        for (const auto& button : buttons->subviews()) {
            enableControl(button.get(), enabled);
        }
    }
}

} // namespace qv
