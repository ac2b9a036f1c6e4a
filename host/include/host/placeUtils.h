#pragma once

#include "host/CommandData.h"
#include "host/IDFile.h"
#include "host/UIDList.h"
#include "host/importFiles.h"

#include <string>
#include <string_view>
#include <vector>

// Bringing files into a document: import, placing into frames, fitting and the links that
// remember where placed files live.
namespace host {

// The "file://" URI of a file, as the import command takes it.
std::string URIFromIDFile(const IDFile& file);

// Reads the file the URI names (kind by content) and makes an unparented image item or placed
// PDF item plus its link in db. A PDF places the workspace's page to place, clamped to the
// page count. kFileNotFound for a missing file, kBadFileFormat for anything unreadable, with
// `why` saying what; nothing is created then.
ErrorCode importFile(IDataBase* db, std::string_view uri, UID& item, std::string& why);

// Puts an unparented item into an empty or filled graphic frame (a spline without text): the
// old content goes, the item becomes child 0 at its native size at the frame's top-left.
ErrorCode PlaceItemInGraphicFrame(IDataBase* db, UID item, UID frame, int32_t position = -1);

// The fitting facade; each is one command on a frame or its content. An empty frame gives
// kInvalidItem.
ErrorCode fitContent(const UIDRef& frameOrContent, FitKind kind);
ErrorCode fitContentToFrame(const UIDRef& frameOrContent);
ErrorCode fitContentProportionally(const UIDRef& frameOrContent);
ErrorCode fillFrameProportionally(const UIDRef& frameOrContent);
ErrorCode centerContentInFrame(const UIDRef& frameOrContent);
ErrorCode fitFrameToContent(const UIDRef& frameOrContent);

// Import-and-place in one step: a new graphic frame on the spread layer at the first point
// (native size) or spanning two points, with the file's content; `fitFrame` then fits the
// frame to the content. The new frame, or the empty reference with `err` set.
UIDRef importAndPlace(const UIDRef& spreadLayer, const IDFile& file,
                      const std::vector<PMPoint>& points, bool fitFrame, ErrorCode& err);

// Loads the items (objects of one open document) into the application's place gun for the next
// place; kInvalidItem, the gun as it was, for an empty list or an unknown item. The flag is kept
// as the SDK hands it.
ErrorCode loadPlaceGun(const UIDList& items, int32_t flag);

// The links of a document in creation order.
UIDList queryLinks(const UIDRef& doc);
// Points the link at another file and reads the content's size from it again.
ErrorCode relinkLink(const UIDRef& link, const IDFile& file);
// Reads the size again from the same file and records its time; nothing for an embedded link.
ErrorCode updateLink(const UIDRef& link);
// Keeps the file's bytes in the document (at most the limits' file size); the link then reads
// available and unmodified and the export draws from the bytes. Relinking ends the embedding.
ErrorCode embedLink(const UIDRef& link, const ImportLimits& limits = {});
// Removes the link; its content stays in its frame and draws nothing.
ErrorCode deleteLink(const UIDRef& link);

} // namespace host
