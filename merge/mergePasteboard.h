#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace plat {
class Pasteboard;
}

// The merge dictionary's keys and the merge pasteboard: the one channel between the UI
// plug-in, which puts a run's dictionary on it before every export, and the model plug-in,
// which takes it at the export's start and reports overset text and missing images back.
namespace qv {

// Keys of the merge dictionary. Integers are written as decimal text and read from text or
// numbers.
inline constexpr char kRowsKey[] = "rows";       // array of records, in file order
inline constexpr char kStartNrKey[] = "startNr"; // 1-based record of the first copy
inline constexpr char kOffsetKey[] = "offset";   // records one document copy takes
inline constexpr char kCopiesKey[] = "copies";   // document copies
inline constexpr char kPageCntKey[] = "pageCnt"; // pages of one document copy
inline constexpr char kRmvEmptyLinesKey[] = "rmvEmptyLines";
inline constexpr char kOversetActionKey[] = "oversetAction";       // 2: the report is not read
inline constexpr char kMissingImgActionKey[] = "missingImgAction"; // 2: the report is not read
inline constexpr char kPathKey[] = "path";                         // the run's output file
inline constexpr char kBarcodeKey[] = "barcode";                   // the barcode program
inline constexpr char kCutAndStapleKey[] = "cutAndStaple";
inline constexpr char kPageNumKey[] = "pageNum"; // the copy the preview shows
// Added by the frame-processing setup; they name objects of one process and never travel.
inline constexpr char kDataBaseKey[] = "dataBase"; // database handle as decimal text
inline constexpr char kLinksKey[] = "links";       // UIDs of the bound graphic frames
inline constexpr char kSrcStoryKey[] = "srcStory"; // UIDs of the numbered stories
inline constexpr char kDstStoryKey[] = "dstStory"; // UIDs of their backup stories

// The pasteboard's name, the same in both plug-ins, and its types.
inline constexpr char kMergePasteboardName[] = "com.tessivar.quorvane";
inline constexpr char kMergeDictionaryType[] = "Quorvane";
inline constexpr char kOversetReport[] = "overset";
inline constexpr char kMissingImgReport[] = "missingImg";

// The merge pasteboard: a named pasteboard of the process-wide registry, so both plug-ins of
// the process see the same one.
std::shared_ptr<plat::Pasteboard> mergePasteboard();

// Clears the pasteboard, then puts the dictionary on it as a property list.
void putMergeDictionary(const plat::Value& dict);
// The dictionary on the pasteboard as a mutable copy (mutable arrays inside), or nil when it
// holds none; the pasteboard is cleared either way. "dataBase", "links", "srcStory" and
// "dstStory" are dropped: they are made by the reader's own setup, and a handle or UIDs from
// outside must not choose which stories are overwritten or which items are deleted.
plat::Value takeMergeDictionary();

// Writes the page number (counted from 1) under the report kind ("overset" or "missingImg")
// unless a report of that kind is there already: the first report of each kind stands, and a
// report never clears the other kind.
void writeMergeReport(std::string_view kind, std::int64_t page);
// The page of the report of that kind; nullopt when there is none or it is no number.
std::optional<std::int64_t> mergeReport(std::string_view kind);

} // namespace qv
