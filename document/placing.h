#pragma once

#include "foundation/textUtils.h"
#include "host/Geometry.h"
#include "host/Types.h"
#include "host/UIDList.h"
#include "host/URI.h"

namespace host {
class IDataBase;
class IDocument;
class ISpreadLayer;
} // namespace host

// Bringing content into a document and out of it: imports, placing pictures on a spread layer,
// the place gun, deleting, text wrap, snippet files, and a page item's kind for the log.
namespace qv {

// The first imported item; 0 on any failure.
host::UID importFile(host::IDataBase* db, const Text& path);
// The same, loading the host's place gun too; empty on any failure.
host::UIDRef importFileWithPlaceGun(host::IDataBase* db, const Text& path);

// Points in pasteboard coordinates: one (top-left, native size) or two opposite corners. With
// fit, the new frame is fitted to its content. The placed frame; empty on any failure.
host::UIDRef placePicture(host::ISpreadLayer* layer, const host::URI& uri,
                          host::K2Vector<host::PMPoint>& points, bool fit);
// Only an existing file is placed; a PDF file places its first page (mode 3).
host::UIDRef placePicture(host::ISpreadLayer* layer, const Text& path,
                          host::K2Vector<host::PMPoint>& points, bool fit);
host::UIDRef placePicture(host::ISpreadLayer* layer, const Text& path, host::PMRect& rect,
                          bool fit);
host::UIDRef placePicture(host::UIDRef& layer, const Text& path, host::PMRect& rect, bool fit);
// The page and mode of the next PDF placed; nothing without the workspace preferences.
void setPDFPlaceMode(int mode);

// Always 0.
int loadPlaceGun(host::UIDList& items);
int loadPlaceGun(host::IDataBase* db, host::UID item);
// A failure beeps.
void deletePageItems(host::UIDList& items);
// margins hold left, top, right, bottom; the host takes them as top, left, bottom, right.
host::ErrorCode setTextWrap(host::UIDRef& item, host::IStandOff::mode mode, host::PMRect* margins);

// Writes the items to path with its extension made "idms". kInvalidItem, writing nothing, for
// no items or items of another document; 1 when the file cannot be made.
host::ErrorCode saveSnippetForFrames(host::IDocument* doc, host::UIDList& items, const Text& path);
// Copies a snippet file's items onto the target, a spread layer or a document. kInvalidItem for
// no document or a target that takes no snippet, kFileNotFound when the file cannot be opened,
// kBadFileFormat (adding nothing) for a damaged or foreign file.
host::ErrorCode importSnippet(host::UIDRef& target, const Text& path);

// The item's host class (0 without database or object); with log, its name and kind are logged.
host::ClassID getBoss(host::UIDRef& item, bool log);

} // namespace qv
