/*
 * Template frames are filled, counted, tagged and removed here, mostly by wrapping one host
 * command or one document walk per function. UIDs that arrive as plain numbers are turned into
 * references in a given database, and nearly everything else builds on such references. The
 * frame-number functions share a walk that visits an item and then the items anchored in its
 * story, carrying the caller's callback in an AnchoredWalk. Placing a multi-page PDF and the
 * preview switch both change workspace preferences, which outlive the call.
 */
#include "document/productOps.h"

#include "document/dataNode.h"
#include "document/detail/documentRefs.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/pagesAndSpreads.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"
#include "host/textUtils.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/eanBarcodePage.h"
#include "platform/core/utf.h"
#include "platform/pdf/Document.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace qv {

using host::ErrorCode;
using host::IDataBase;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// The one stored callback, created on first use. Returning a reference lets the setter replace it
// and pdfPageCount read the same object.
std::function<void(const std::string&)>& pdfOpenSpy() {
    static std::function<void(const std::string&)> spy;
    return spy;
}

// Files that do not open count 0 pages.
int pdfPageCount(const std::string& path) {
    // The spy is told before the open is tried, so it also sees paths that turn out not to be
    // readable PDFs. An empty function is skipped, since calling it would throw.
    if (pdfOpenSpy()) {
        pdfOpenSpy()(path);
    }
    const auto doc = plat::pdf::Document::open(path);
    return doc == nullptr ? 0 : static_cast<int>(doc->pageCount());
}

bool openDataBase(const UIDRef& ref) {
    return ref.GetDataBase() != nullptr && ref.GetDataBase()->IsValid();
}

// Each member's 32-bit integer value as a UID of db; members that are no number are skipped.
UIDList uidListOf(IDataBase* db, const plat::Value& uids) {
    std::vector<UID> list;
    for (std::size_t i = 0; i < uids.size(); ++i) {
        if (const auto n = uids.at(i).asInteger()) {
            list.push_back(static_cast<UID>(static_cast<int32_t>(*n)));
        }
    }
    return UIDList(db, list);
}

// Each UID is paired with db before the test, so the numbers must come from that database. The
// test is a plain function pointer and can carry no state.
int countOf(IDataBase* db, const plat::Value& uids, bool (*test)(const UIDRef&)) {
    int count = 0;
    const UIDList list = uidListOf(db, uids);
    for (const UID uid : list.uids()) {
        count += test(UIDRef(db, uid)) ? 1 : 0;
    }
    return count;
}

// The processing result is dropped, so callers are not told when the host refuses the change.
void runOnList(host::ClassID classID, const UIDList& items) {
    auto cmd = host::createCommand(classID);
    if (cmd == nullptr) {
        return;
    }
    cmd->SetItemList(items);
    host::CmdUtils::ProcessCommand(cmd.get());
}

// A wrapped callback of an anchored walk.
bool anchoredBox(const UIDRef& box, const UIDRef& /*story*/, int32_t /*textIndex*/, void* context) {
    // Unwraps the walk so that the caller's callback gets its own context, not the AnchoredWalk.
    // The story and text index are left out because a box callback has no place for them.
    const auto* walk = static_cast<const AnchoredWalk*>(context);
    return walk->callback(box, walk->context);
}

bool addFrameNumber(const UIDRef& item, void* context) {
    const std::int64_t number = frameNumberForFrame(item);
    // The lower bound matters for the cast as well: a negative number would turn into a huge
    // std::size_t. The set absorbs duplicates, so frames numbered 2, 2 and 3 leave {2, 3}.
    if (number >= 1) {
        static_cast<std::set<std::size_t>*>(context)->insert(static_cast<std::size_t>(number));
    }
    return true;
}

// Only records the item; deleting it here would change the document while it is being walked.
// Returning true keeps the walk going to the end.
bool collectStatic(const UIDRef& item, void* context) {
    if (frameNumberForFrame(item) == 0) {
        static_cast<std::vector<UIDRef>*>(context)->push_back(item);
    }
    return true;
}

} // namespace

void setPDFOpenSpyForTesting(std::function<void(const std::string&)> spy) {
    pdfOpenSpy() = std::move(spy);
}

// The frame argument is both input and output: it keeps naming the container until the placement
// has succeeded, and is unchanged on every failure.
int16_t placeImageInFrame(UIDRef& frame, const Text& path, int pdfIndex) {
    if (!path || !openDataBase(frame)) {
        return 1;
    }
    // The cheap tests come first, so a file is opened for counting only with an index of 0 or more
    // and a PDF name. Index 2 of a five-page file sets page 3; a one-page file leaves the
    // preference as it was.
    if (pdfIndex >= 0 && pathEndsWith(*path, "pdf") && pdfPageCount(*path) >= 2) {
        if (host::WorkspacePrefs* prefs = host::GetApplication().workspacePrefs()) {
            prefs->pdfPlacePage = pdfIndex + 1;
        }
    }
    const std::string uri = host::URIFromIDFile(IDFileWithPath(path));
    auto cmd = host::createCommand(host::kCmd::kImport);
    if (cmd == nullptr || cmd->importData() == nullptr) {
        return 1;
    }
    // Importing into the frame's own database is what makes the returned UID usable together with
    // the frame's UID in the place call below.
    cmd->importData()->Set(frame.GetDataBase(), uri);
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess || cmd->GetItemList().empty()) {
        return 1;
    }
    const UID item = cmd->GetItemList()[0];
    if (item == host::kInvalidUID) {
        return 1;
    }
    IDataBase* db = frame.GetDataBase();
    // The import only created a loose item; this step puts it inside the frame, so the frame's UID
    // must still be the original one here.
    const ErrorCode err = host::PlaceItemInGraphicFrame(db, item, frame.GetUID(), -1);
    if (err == host::kSuccess) {
        // The reference now means the content, which is what fitContentToFrame receives. Callers
        // that still need the container must keep their own copy.
        frame = UIDRef(db, item);
        qv::fitContentToFrame(frame);
    }
    return static_cast<int16_t>(err);
}

Text pdfPathWithEANCode(const Text& toolPath, const Text& code, const UIDRef& frame) {
    if (!toolPath) {
        return code;
    }
    // Only the digits name the file and reach the program: no separator, blank or switch.
    std::string digits;
    // A code of "978-3 16" becomes "978316". A missing code acts like an empty one and ends at the
    // test below.
    for (const char c : code.value_or("")) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    const Text path = temporaryPath(digits, std::string("pdf"));
    if (!path) {
        return std::nullopt;
    }
    // An old file of another size must not stand in for a failed program or write.
    removeFile(*path);
    // The barcode is drawn at the size of the frame: left 10 and right 110 give a width of 100.
    const host::PMRect bounds = boundsForFrame(frame, false);
    const auto width = static_cast<float>(bounds.right - bounds.left);
    const auto height = static_cast<float>(bounds.bottom - bounds.top);
    if (const auto pdf = pdfDocWithEANCode(*toolPath, "ean13", digits, width, height)) {
        pdf->writeToFile(*path);
    }
    return path;
}

// Without the resource the dictionary is left as it is, so an entry already there survives.
void setBarcodePath(plat::Value& dict) {
    if (const auto path = pathForResource("barcode", "")) {
        dict.set("barcode", plat::Value(*path));
    }
}

// The object serves only to name the database; its UID is not used.
UIDRef createStory(const UIDRef& anyObject) {
    if (!openDataBase(anyObject)) {
        return UIDRef::gNull;
    }
    return host::createStory(anyObject.GetDataBase());
}

void copyStory(const UIDRef& source, const UIDRef& destination) {
    // One command works on one database.
    if (source.GetDataBase() != destination.GetDataBase() || !openDataBase(source)) {
        return;
    }
    host::copyStory(source, destination);
}

void deleteStory(const UIDRef& story) {
    if (openDataBase(story)) {
        host::deleteStories(UIDList(story));
    }
}

void deleteSpreads(const UIDList& spreads) {
    if (!spreads.empty()) {
        runOnList(host::kCmd::kDeleteSpreads, spreads);
    }
}

void removeStaticFrames(const UIDRef& doc) {
    std::vector<UIDRef> found;
    // The walk finishes before the first deletion, so it never runs over a document that is losing
    // items.
    EnumBoxes(doc, collectStatic, &found);
    for (const UIDRef& item : found) {
        deleteFrame(item);
    }
}

// An empty list, or one holding no numbers, ends here without a host call.
void setPrintingForFrames(const UIDRef& doc, const plat::Value& uids, bool printing) {
    const UIDList items = uidListOf(doc.GetDataBase(), uids);
    if (!items.empty()) {
        setFramePrinting(items, printing);
    }
}

void setPrintingForFrame(const UIDRef& item, bool printing) {
    setFramePrinting(item, printing);
}

bool isEmptyPictureFrame(const UIDRef& item) {
    // The object must exist before its class is asked for, so a UID that no longer resolves is
    // simply not an empty picture frame.
    if (!openDataBase(item) || item.GetDataBase()->instantiate(item.GetUID()) == nullptr) {
        return false;
    }
    // Emptiness means a spline item with no child. Once a picture is placed inside, the frame has
    // a child and this turns false.
    return item.GetDataBase()->GetClass(item.GetUID()) == host::kClass::kSplineItem &&
           getChildRef(item).GetUID() == host::kInvalidUID;
}

// A picture frame that already has content passes only if isOMRFrame accepts it, so validFramesCnt
// can drop after placing.
bool isMyFrame(const UIDRef& item) {
    return qv::isTextFrame(item) || isEmptyPictureFrame(item) || isOMRFrame(item);
}

// A value that is no number gives UID 0, and the result is not checked against the database;
// callers must test it before relying on it.
UIDRef frameWithNumber(const plat::Value& uid, const UIDRef& doc) {
    const auto n = uid.asInteger().value_or(0);
    return UIDRef(doc.GetDataBase(), static_cast<UID>(static_cast<int32_t>(n)));
}

int validFramesCnt(IDataBase* db, const plat::Value& uids) {
    return countOf(db, uids, isMyFrame);
}

int emptyFramesCnt(IDataBase* db, const plat::Value& uids) {
    return countOf(db, uids, isEmptyPictureFrame);
}

std::set<std::size_t> frameNumberIndexSet(const UIDRef& doc) {
    std::set<std::size_t> numbers;
    EnumMyBoxes(doc, addFrameNumber, &numbers);
    return numbers;
}

int uniqueFrameNumbersForDoc(const UIDRef& doc) {
    return static_cast<int>(frameNumberIndexSet(doc).size());
}

int maxFrameNumberForDoc(const UIDRef& doc) {
    int length = 0;
    // Returning false stops after the first range, so {1, 2, 3, 7, 8} gives 3 and {4, 5, 9} gives
    // 2. The result is a run length, not the highest number. With no range reported it stays 0.
    enumerateRangesInIndexSet(frameNumberIndexSet(doc), [&](plat::Range range) {
        length = static_cast<int>(range.length);
        return false;
    });
    return length;
}

bool enumBoxWithAnchored(const UIDRef& item, void* walk) {
    auto* w = static_cast<AnchoredWalk*>(walk);
    // The item itself is offered first, and a false answer ends the walk before its story is
    // looked at.
    if (!w->callback(item, w->context)) {
        return false;
    }
    if (!qv::isTextFrame(item)) {
        return true;
    }
    const UIDRef story = qv::storyForFrame(item);
    // A text frame without a story counts as "go on". Otherwise the result of the anchored walk is
    // passed up, so a stop asked for inside a story stops the outer walk too.
    return story.GetDataBase() == nullptr || EnumAnchoredBoxes(story, anchoredBox, w);
}

bool EnumMySpread(host::ISpread* spread, BoxCallback callback, void* context) {
    // The walk lives on this stack frame, so its address must not be kept after EnumSpread
    // returns.
    AnchoredWalk walk{callback, context};
    return EnumSpread(spread, enumBoxWithAnchored, &walk);
}

bool EnumMyBoxes(const UIDRef& doc, BoxCallback callback, void* context) {
    AnchoredWalk walk{callback, context};
    return EnumBoxes(doc, enumBoxWithAnchored, &walk);
}

Text outputPath(const Text& templatePath) {
    if (!templatePath) {
        return std::nullopt;
    }
    // The template's file name is cut off first: "/jobs/card.indd" leads to "/jobs/Quorvane". The
    // path is returned whether or not creating the folder worked.
    const std::string folder = std::filesystem::path(*templatePath).parent_path().string();
    const std::string path =
        stringByAppendingPathComponents(folder, std::string("Quorvane"), std::nullopt);
    if (!pathExists(path)) {
        createDir(path);
    }
    return path;
}

Text tmpPathForDoc(const UIDRef& doc) {
    host::IDocument* document = detail::documentOf(doc);
    if (document == nullptr) {
        return temporaryPath(std::nullopt, std::nullopt);
    }
    // A document that has a file path uses it directly; the temporary folder is only worked out
    // for one that has none.
    if (const Text path = pathForDoc(doc)) {
        return path;
    }
    const Text folder = temporaryPath(std::nullopt, std::nullopt);
    if (!folder) {
        return std::nullopt;
    }
    return checkedPathByAppendingComponent(*folder, document->GetName().utf8(), std::nullopt);
}

bool setShowPreviewAfterPDFExport(bool show) {
    host::WorkspacePrefs* prefs = host::GetApplication().workspacePrefs();
    if (prefs == nullptr) {
        return show;
    }
    // The old value is read before it is overwritten, so a caller can pass the result back later
    // to restore the setting.
    const bool previous = prefs->viewPDFAfterExport;
    prefs->viewPDFAfterExport = show;
    return previous;
}

// With the offset, point (100, 50) gives a rectangle at about (108.5, 75.5); without it the
// rectangle starts at the point itself. The size is the same in both cases.
MyRect omrRectForPoint(const MyPoint& point, bool offset) {
    MyRect rect(point.x, point.y, kOMRWidth, kOMRHeight);
    if (offset) {
        rect.x += kOMRLeft;
        rect.y += kOMRTop;
    }
    return rect;
}

void createOMRFrame() {
    host::IDocument* doc = frontDoc();
    if (doc == nullptr || doc->spreads().empty()) {
        return;
    }
    IDataBase* db = doc->GetDataBase();
    auto* spread = db->instantiate<host::ISpread>(doc->spreads().front());
    if (spread == nullptr) {
        return;
    }
    // A page item needs a layer of the spread as its parent, so the document's active layer is
    // translated into this spread's layer first.
    const UID layer = spread->GetLayerUID(doc->GetActiveLayer());
    if (layer == host::kInvalidUID) {
        return;
    }
    // The bounds are asked for in pasteboard coordinates, and their top-left corner becomes the
    // origin of the mark's offset.
    const host::PMRect pages = spread->GetPagesBounds(spread->GetInnerToPasteboardMatrix());
    const MyRect omr = omrRectForPoint(
        MyPoint{static_cast<float>(pages.left), static_cast<float>(pages.top)}, true);
    const UIDRef frame = host::newRectangle(UIDRef(db, layer), omr.pmRect(),
                                            host::INewPageItemCmdData::kDefaultGraphicAttributes);
    if (frame.GetDataBase() == nullptr) {
        return;
    }
    // The two tags are written only once the rectangle exists, and the redraw comes last so that
    // it follows all the changes.
    setIntegerForNode(frame, "frameNum", 1);
    setIntegerForNode(frame, "omr", 1);
    redrawDoc(doc);
}

bool createSpreads(const UIDRef& doc, const host::PMRect& pageBounds, const UIDRef& reference,
                   int count) {
    auto cmd = host::createCommand(host::kCmd::kNewSpread);
    // All data interfaces are checked before any is filled, so a command lacking one is never
    // processed half set.
    if (cmd == nullptr || cmd->newSpreadData() == nullptr || cmd->spreadRefData() == nullptr) {
        return false;
    }
    host::NewSpreadCmdData* data = cmd->newSpreadData();
    data->doc = doc;
    data->position = -1;
    // New spreads take their page count from the document's spread 0, while their page size comes
    // from the caller's bounds: left 0 and right 200 give a width of 200.
    data->pageCount = pageCntForSpread(doc, 0);
    data->pageWidth = pageBounds.Width();
    data->pageHeight = pageBounds.Height();
    cmd->spreadRefData()->spreadCount = count;
    cmd->spreadRefData()->reference = reference;
    cmd->spreadRefData()->flag = 1;
    const ErrorCode err = host::CmdUtils::ProcessCommand(cmd.get());
    if (err != host::kSuccess) {
        MyLog("%screateSpreads: %d", std::string(kFailureMark), static_cast<int32_t>(err));
        return false;
    }
    return true;
}

} // namespace qv
