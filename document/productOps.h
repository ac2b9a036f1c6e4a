#pragma once

#include "document/enumCallbacks.h"
#include "document/pageItems.h"
#include "foundation/textUtils.h"
#include "foundation/units.h"
#include "host/Geometry.h"
#include "host/UIDList.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace host {
class IDataBase;
class ISpread;
} // namespace host

// The document changes particular to a merge: placing images and barcodes into frames, story
// backups, removing template spreads and static frames, non-printing frames, frame-number
// counts, and the folders a run writes to.
namespace qv {

// Placing and barcodes.

// 0, the place step's error, or 1 when the import made nothing. With a PDF index of 0 or more
// a PDF of two or more pages sets the workspace's page to place to index + 1 (left set). On
// success frame names the placed item, fitted to its frame.
int16_t placeImageInFrame(host::UIDRef& frame, const Text& path, int pdfIndex);
// With no tool path the code itself; else a barcode PDF of the frame's size in the temporary
// folder named by the code's digits, nil when the code has none. A failed program or write
// leaves no file at the returned path.
Text pdfPathWithEANCode(const Text& toolPath, const Text& code, const host::UIDRef& frame);
// "barcode": the bundle's barcode program, when it has one.
void setBarcodePath(plat::Value& dict);

// Stories, spreads and frames: each change one host command.

host::UIDRef createStory(const host::UIDRef& anyObject);
// Nothing for stories of two databases.
void copyStory(const host::UIDRef& source, const host::UIDRef& destination);
void deleteStory(const host::UIDRef& story);
void deleteSpreads(const host::UIDList& spreads);
// Deletes every walked item whose frame number is exactly 0, each in its own database.
void removeStaticFrames(const host::UIDRef& doc);
// uids: an array of numbers, UIDs in the document's database.
void setPrintingForFrames(const host::UIDRef& doc, const plat::Value& uids, bool printing);
void setPrintingForFrame(const host::UIDRef& item, bool printing);

// Frame tests and lookup.

bool isEmptyPictureFrame(const host::UIDRef& item);
bool isMyFrame(const host::UIDRef& item);
// The number is a UID.
host::UIDRef frameWithNumber(const plat::Value& uid, const host::UIDRef& doc);
int validFramesCnt(host::IDataBase* db, const plat::Value& uids);
int emptyFramesCnt(host::IDataBase* db, const plat::Value& uids);

// Frame numbers of 1 or more on the walked items and on those anchored in their stories.
std::set<std::size_t> frameNumberIndexSet(const host::UIDRef& doc);
int uniqueFrameNumbersForDoc(const host::UIDRef& doc);
// The length of the first run of consecutive frame numbers: the records one copy consumes.
int maxFrameNumberForDoc(const host::UIDRef& doc);

// The context enumBoxWithAnchored expects: the caller's callback and its context.
struct AnchoredWalk {
    BoxCallback callback = nullptr;
    void* context = nullptr;
};
// A box callback over an AnchoredWalk: the item, then the items anchored in a text frame's
// story (once per frame of a threaded story).
bool enumBoxWithAnchored(const host::UIDRef& item, void* walk);
bool EnumMySpread(host::ISpread* spread, BoxCallback callback, void* context);
bool EnumMyBoxes(const host::UIDRef& doc, BoxCallback callback, void* context);

// Paths and preferences.

// The folder "Quorvane" beside the template, made when missing.
Text outputPath(const Text& templatePath);
// The document's file, else the temporary folder with its name, else the temporary folder.
Text tmpPathForDoc(const host::UIDRef& doc);
// The previous value; the argument when the workspace has no such preference.
bool setShowPreviewAfterPDFExport(bool show);

// OMR frames and spreads.

inline constexpr float kOMRLeft = 8.503936767578125f;
inline constexpr float kOMRTop = 25.511810302734375f;
inline constexpr float kOMRWidth = 28.91338539123535f;
inline constexpr float kOMRHeight = 63.720001220703125f;

MyRect omrRectForPoint(const MyPoint& point, bool offset);
void createOMRFrame();
bool createSpreads(const host::UIDRef& doc, const host::PMRect& pageBounds,
                   const host::UIDRef& reference, int count);

// Seam for tests: sees every path that placing opens as a PDF.
void setPDFOpenSpyForTesting(std::function<void(const std::string&)> spy);

} // namespace qv
