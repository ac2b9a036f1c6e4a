/*
 * Fills a document in place, once per copy, from a set of records. Setup walks the document and
 * notes in the dictionary the UIDs of its empty numbered picture frames and a backup for each
 * numbered story; every fill then puts the template text back, fills the stories, removes the
 * images of the copy before and places new ones. The dictionary carries this state from call to
 * call, so setup comes before the first fill and cleanup after the last. UIDs are turned back into
 * objects at each use, and entries that yield no story or graphic frame are skipped.
 */
#include "merge/frameProcessing.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/pageItems.h"
#include "document/productOps.h"
#include "foundation/dictRecords.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IFrameList.h"
#include "host/ITextModel.h"
#include "host/UIDList.h"
#include "merge/mergePasteboard.h"
#include "merge/placeholderFill.h"

#include <charconv>
#include <dlfcn.h>
#include <filesystem>
#include <limits>
#include <system_error>

namespace qv {

plat::Value gProcDict;

namespace {

namespace fs = std::filesystem;

std::optional<std::string> sPlugInsFolderForTesting;

bool isOpen(const host::IDataBase* db) {
    return db != nullptr && db->IsValid();
}

// An entry of a UID list: a number, or its decimal text (a preview rebuilt from the document's
// data node holds texts). nullopt for anything that is no UID.
std::optional<host::UID> uidOf(const plat::Value& entry) {
    std::int64_t value = 0;
    if (const auto i = entry.asInteger()) {
        value = *i;
    } else if (const std::string* s = entry.asString()) {
        const char* end = s->data() + s->size();
        const auto [ptr, ec] = std::from_chars(s->data(), end, value);
        // from_chars stops at the first character that is no digit, so "12a" yields 12 with ptr
        // short of the end and is refused; an empty text fails through ec.
        if (ec != std::errc() || ptr != end) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // Checked while still 64 bits wide: after the cast, a number too large would have turned into
    // the UID of some other object.
    if (value <= 0 || value > std::numeric_limits<host::UID>::max()) {
        return std::nullopt;
    }
    return static_cast<host::UID>(value);
}

host::ITextModel* storyAt(host::IDataBase* db, const plat::Value& entry) {
    const auto uid = uidOf(entry);
    return uid ? db->instantiate<host::ITextModel>(*uid) : nullptr;
}

// The database a call names, else the one whose handle the dictionary holds.
host::IDataBase* dataBaseFor(host::IDataBase* db, const plat::Value& dict) {
    if (db == nullptr) {
        const std::int64_t handle = integerForKey(dict, kDataBaseKey, 0);
        db = handle > 0 ? host::databaseFromHandle(static_cast<uintptr_t>(handle)) : nullptr;
    }
    // Tested for both sources, so callers need only compare the result with null.
    return isOpen(db) ? db : nullptr;
}

// With these defaults, frame number 1 on page p takes record p, counted from 0.
struct CopyPlan {
    std::int64_t startNr = 1;
    std::int64_t offset = 1;
    std::int64_t pageCnt = 1;
};

CopyPlan copyPlanOf(const plat::Value& dict) {
    return {integerForKey(dict, kStartNrKey, 1), integerForKey(dict, kOffsetKey, 1),
            integerForKey(dict, kPageCntKey, 1)};
}

// The record of frame number k on the page, when the records hold one.
std::optional<std::size_t> recordFor(const CopyPlan& plan, int page, std::int64_t k,
                                     const plat::Value& rows) {
    const auto row = recordRowForPage(page, plan.pageCnt, plan.startNr, plan.offset, k);
    // The row can be negative: startNr 0 with frame number 1 on the first copy gives 0 + 1 - 2 =
    // -1. The sign is tested first because the cast would make such a row a huge index.
    if (!row || *row < 0 || static_cast<std::uint64_t>(*row) >= rows.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*row);
}

void reportOverset(host::ITextModel* model, int page) {
    // A story without frames has nothing to overflow; without a composer nothing can tell.
    host::IFrameList* frames = model->frameList();
    if (frames == nullptr || !frames->HasComposer()) {
        return;
    }
    // The text has just been changed, so it is composed again before its overflow is asked for.
    frames->Recompose();
    if (frames->IsOverset()) {
        // This is the page handed to processFrames, not the page the story stands on. It is
        // widened before the addition so that the largest int does not overflow.
        writeMergeReport(kOversetReport, std::int64_t{page} + 1);
    }
}

void fillStories(host::IDataBase* db, const plat::Value& dict, const CopyPlan& plan, int page) {
    const plat::Value rows = dict.get(kRowsKey);
    const bool rmvEmptyLines = integerForKey(dict, kRmvEmptyLinesKey, 0) != 0;
    const plat::Value stories = dict.get(kSrcStoryKey);
    for (std::size_t i = 0; i < stories.size(); ++i) {
        host::ITextModel* model = storyAt(db, stories.at(i));
        if (model == nullptr) {
            continue;
        }
        const std::int64_t k = frameNumberForFrame(firstFrameForStory(model->GetRef()));
        // A story whose record is missing keeps its template text.
        if (const auto row = recordFor(plan, page, k, rows)) {
            processTextModel(model, rows, static_cast<long>(*row), rmvEmptyLines);
        }
        // Runs for stories without a record too, so template text that overflows is reported as
        // well.
        reportOverset(model, page);
    }
}

// Places the record's image, or a barcode of its code, into the frame; false when there is
// nothing to place or the place failed.
bool placeRecord(host::UIDRef frame, const plat::Value& record, const std::string& column,
                 const std::optional<std::string>& tool, std::size_t row) {
    const std::string path = pathWithHFS(stringForKey(record, column, std::nullopt).value_or(""));
    Text placed = path;
    // One column serves both uses: a value that names an existing file is placed as it is, any
    // other is taken as the code for a barcode.
    if (!pathExists(path)) {
        placed = pdfPathWithEANCode(tool, path, frame);
    }
    if (!placed || placed->empty() || !pathExists(*placed)) {
        return false;
    }
    // Limited before the cast, so that a very large row cannot become a negative index.
    const int pdfIndex =
        static_cast<int>(std::min(row, static_cast<std::size_t>(std::numeric_limits<int>::max())));
    return placeImageInFrame(frame, *placed, pdfIndex) == 0;
}

void fillFrames(host::IDataBase* db, const plat::Value& dict, const CopyPlan& plan, int page) {
    const plat::Value rows = dict.get(kRowsKey);
    const plat::Value links = dict.get(kLinksKey);
    // Looked up once per fill, since it asks the file system several times and the answer serves
    // every frame.
    const std::optional<std::string> tool = trustedBarcodeTool(dict);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto uid = uidOf(links.at(i));
        if (!uid) {
            continue;
        }
        const host::UIDRef frame(db, *uid);
        if (!isGraphicFrame(frame)) {
            continue;
        }
        const std::string column = colNameForFrame(frame);
        // A frame bound to no column is passed over without a report, as is one without a record
        // below. The missing-image report is for frames whose record was found but gave nothing
        // that could be placed.
        if (column.empty()) {
            continue;
        }
        // Walk order is not frame-number order: a frame without a record is skipped, and the
        // frames after it still get theirs.
        const auto row = recordFor(plan, page, frameNumberForFrame(frame), rows);
        if (!row) {
            continue;
        }
        if (!placeRecord(frame, rows.at(*row), column, tool, *row)) {
            writeMergeReport(kMissingImgReport, std::int64_t{page} + 1);
        }
    }
}

// The plug-ins folder: the folder of the bundle whose library holds this code, else of gBundle.
std::optional<fs::path> plugInsFolder() {
    if (sPlugInsFolderForTesting) {
        return fs::path(*sPlugInsFolderForTesting);
    }
    // The library stays where it was loaded from: asked once, not for every filled copy.
    static const std::optional<fs::path> kLoadedFrom = []() -> std::optional<fs::path> {
        // An address inside this library, so that dladdr names the file this code was loaded from
        // and not the host's program.
        static const char kAnchor = 0;
        Dl_info info{};
        std::error_code ec;
        if (dladdr(&kAnchor, &info) != 0 && info.dli_fname != nullptr) {
            const fs::path library = fs::canonical(info.dli_fname, ec);
            // Expects the library directly inside the bundle: /P/X.bundle/lib gives /P. With any
            // other layout the lookup falls through to gBundle.
            if (!ec && library.parent_path().extension() == ".bundle") {
                return library.parent_path().parent_path();
            }
        }
        return std::nullopt;
    }();
    if (kLoadedFrom) {
        return kLoadedFrom;
    }
    // Read on each call and not kept, unlike the lookup above, so a gBundle that is set later
    // still counts.
    if (gBundle != nullptr && gBundle->path().extension() == ".bundle") {
        return gBundle->path().parent_path();
    }
    return std::nullopt;
}

} // namespace

// Example: page 5 with pageCnt 2, startNr 3, offset 4 and frame number 2 is copy 5 / 2 = 2, so the
// row is 2 * 4 + 3 + 2 - 2 = 11. The 2 comes off because startNr and frameNumber both count from 1
// while the row counts from 0. Each step is checked for overflow, as the factors come from the
// dictionary and may be any 64-bit number.
std::optional<std::int64_t> recordRowForPage(std::int64_t page, std::int64_t pageCnt,
                                             std::int64_t startNr, std::int64_t offset,
                                             std::int64_t frameNumber) {
    const std::int64_t copy = page / std::max<std::int64_t>(pageCnt, 1);
    std::int64_t row = 0;
    if (__builtin_mul_overflow(copy, offset, &row) || __builtin_add_overflow(row, startNr, &row) ||
        __builtin_add_overflow(row, frameNumber, &row) || __builtin_sub_overflow(row, 2, &row)) {
        return std::nullopt;
    }
    return row;
}

std::optional<std::string> trustedBarcodeTool(const plat::Value& dict) {
    const std::optional<std::string> named = stringForKey(dict, kBarcodeKey, std::nullopt);
    const std::optional<fs::path> folder = plugInsFolder();
    if (!named || named->empty() || !folder) {
        return std::nullopt;
    }
    std::error_code ec;
    // Resolves links and ".." first, so the tests below look at the place where the file really
    // lies. A path that does not exist fails here through ec.
    const fs::path tool = fs::canonical(*named, ec);
    if (ec || tool.filename() != "barcode" || !fs::is_regular_file(tool, ec)) {
        return std::nullopt;
    }
    const fs::path resources = tool.parent_path();
    const fs::path bundle = resources.parent_path();
    if (resources.filename() != "Resources" || bundle.extension() != ".bundle") {
        return std::nullopt;
    }
    // The folder is resolved in the same way, otherwise a link on its path would make equal places
    // compare as different. With the folder /P, /P/X.bundle/Resources/barcode is accepted, while a
    // bundle one folder deeper is not.
    const fs::path plugIns = fs::canonical(*folder, ec);
    if (ec || bundle.parent_path() != plugIns) {
        return std::nullopt;
    }
    // Hands back the resolved path that was checked, not the text from the dictionary.
    return tool.string();
}

void setPlugInsFolderForTesting(std::optional<std::string> folder) {
    sPlugInsFolderForTesting = std::move(folder);
}

void appendUIDForKey(plat::Value& dict, std::string_view key, const host::UIDRef& ref) {
    if (!dict.isDictionary() || !dict.isMutable()) {
        return;
    }
    plat::Value list = arrayForKey(dict, key, true);
    if (list.isNil()) {
        // Something else under the key (an immutable array, say): a mutable list replaces it.
        list = plat::Value::array(dict.get(key).items());
        dict.set(key, list);
    }
    list.append(plat::Value(ref.GetUID()));
}

bool linkFrameCollector(const host::UIDRef& item, void* context) {
    auto* dict = static_cast<plat::Value*>(context);
    // Only frames that are empty at setup are listed. removePlacedImages relies on this: what it
    // later finds in a listed frame was put there after setup, and pictures belonging to the
    // template stay.
    if (isEmptyPictureFrame(item) && frameNumberForFrame(item) >= 1) {
        appendUIDForKey(*dict, kLinksKey, item);
    }
    return true;
}

bool storyBackupCollector(host::ITextModel* story, void* context) {
    auto* dict = static_cast<plat::Value*>(context);
    const host::UIDRef first = firstFrameForStory(story->GetRef());
    if (frameNumberForFrame(first) < 1) {
        return true;
    }
    const host::UIDRef shown = storyForFrame(first);
    const host::UIDRef backup = createStory(shown);
    // Nothing is listed unless both stories exist. The two lists are matched by index, so an entry
    // in only one of them would pair every later story with the wrong backup.
    if (shown.GetDataBase() == nullptr || backup.GetDataBase() == nullptr) {
        return true;
    }
    copyStory(shown, backup);
    appendUIDForKey(*dict, kSrcStoryKey, shown);
    appendUIDForKey(*dict, kDstStoryKey, backup);
    return true;
}

bool setupFrameProcessing(host::UIDRef& doc, plat::Value& dict) {
    if (!dict.isDictionary() || !dict.isMutable()) {
        return false;
    }
    host::IDataBase* db = doc.GetDataBase();
    if (!isOpen(db) || db->document() == nullptr) {
        return false;
    }
    // Walk the database's own document: a reference naming no document would mean the front one.
    const host::UIDRef root(db, db->GetRootUID());
    setStringForKey(dict, kDataBaseKey, std::to_string(db->handle()));
    // Replaces a page count that came with the dictionary by the one of this document.
    setIntegerForKey(dict, kPageCntKey, pageCntForDoc(root));
    // The walks append to lists already under these keys. For an export takeMergeDictionary has
    // dropped such lists beforehand.
    EnumBoxes(root, linkFrameCollector, &dict);
    EnumStories(root, storyBackupCollector, &dict);
    return true;
}

bool setupFrameProcessing(host::UIDRef& doc) {
    // Replaces the dictionary of an earlier export even when the pasteboard holds none. The page
    // count then reads as 0, and the per-page processFrames does nothing.
    gProcDict = takeMergeDictionary();
    if (gProcDict.isNil()) {
        return false;
    }
    return setupFrameProcessing(doc, gProcDict);
}

void restoreNumberedStories(host::IDataBase* db, const plat::Value& dict) {
    if (!isOpen(db)) {
        return;
    }
    const plat::Value sources = dict.get(kSrcStoryKey);
    const plat::Value backups = dict.get(kDstStoryKey);
    // Stops at the end of the shorter list, as an entry without a partner has nothing to copy. The
    // backups are only read, so this can run before every copy.
    for (std::size_t i = 0; i < sources.size() && i < backups.size(); ++i) {
        host::ITextModel* story = storyAt(db, sources.at(i));
        host::ITextModel* backup = storyAt(db, backups.at(i));
        if (story != nullptr && backup != nullptr && story != backup) {
            copyStory(backup->GetRef(), story->GetRef());
        }
    }
}

void removePlacedImages(host::IDataBase* db, const plat::Value& dict) {
    if (!isOpen(db)) {
        return;
    }
    const plat::Value links = dict.get(kLinksKey);
    host::UIDList placed(db);
    for (std::size_t i = 0; i < links.size(); ++i) {
        const auto uid = uidOf(links.at(i));
        if (!uid || !isGraphicFrame(host::UIDRef(db, *uid))) {
            continue;
        }
        // The frame's content is what gets deleted; the frame itself stays, ready for the next
        // copy.
        const host::UIDRef content = getChildRef(host::UIDRef(db, *uid));
        if (content.GetDataBase() != nullptr && content.GetUID() != host::kInvalidUID) {
            placed.Append(content.GetUID());
        }
    }
    deleteFrames(placed);
}

void processFrames(host::IDataBase* db, plat::Value& dict, int page) {
    db = dataBaseFor(db, db == nullptr ? gProcDict : dict);
    if (db == nullptr || !dict.isDictionary()) {
        return;
    }
    const CopyPlan plan = copyPlanOf(dict);
    // The fill before this one replaced the placeholders with its record's text. Without the
    // template text back, the next record would find nothing to fill.
    restoreNumberedStories(db, dict);
    fillStories(db, dict, plan, page);
    // Clears all listed frames before any is filled, so a frame without a record on this copy ends
    // up empty and does not keep the image of the copy before.
    removePlacedImages(db, dict);
    fillFrames(db, dict, plan, page);
}

void processFrames(host::IDataBase* db, int page) {
    // The default is 0, not 1 as in copyPlanOf, so a nil dictionary ends at the next test.
    const std::int64_t pageCnt = integerForKey(gProcDict, kPageCntKey, 0);
    // With pageCnt 2, pages 0, 2 and 4 each fill a copy; pages 1 and 3 belong to a copy that is
    // already filled, and return.
    if (pageCnt < 1 || page < 0 || page % pageCnt != 0) {
        return;
    }
    processFrames(db, gProcDict, page);
}

void cleanupFrameProcessing(host::IDataBase* db, plat::Value& dict) {
    db = dataBaseFor(db, dict);
    if (db == nullptr) {
        return;
    }
    // Has to come before the loop below, which deletes the backups this text is copied from.
    restoreNumberedStories(db, dict);
    const plat::Value backups = dict.get(kDstStoryKey);
    for (std::size_t i = 0; i < backups.size(); ++i) {
        // A backup story is frameless: an entry naming a story with frames is no backup.
        host::ITextModel* backup = storyAt(db, backups.at(i));
        if (backup != nullptr && backup->frameList() == nullptr) {
            deleteStory(backup->GetRef());
        }
    }
    removePlacedImages(db, dict);
}

void cleanupFrameProcessing() {
    gProcDict = plat::Value();
}

} // namespace qv
