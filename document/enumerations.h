#pragma once

#include "document/enumCallbacks.h"
#include "foundation/textUtils.h"
#include "host/UIDList.h"

#include <string>
#include <vector>

namespace host {
class IDataBase;
class IDocument;
class IHierarchy;
class ISpread;
class ITextModel;
class Object;
} // namespace host

// The walks over documents, spreads, page items, stories, anchored items, links, layers, fonts,
// libraries and style names, in fixed orders. A walk answers false when a callback stopped it
// and true when it visited everything or found nothing to visit; the exceptions are said per
// walk. Each walk reads its list once into a copy and skips an entry the host yields nothing
// for, also one a callback deleted or whose database it closed; nothing is changed.
namespace qv {

bool EnumDocs(DocCallback callback, void* context);

bool EnumSpreads(const host::UIDRef& doc, SpreadCallback callback, void* context);
bool EnumSpreads(host::IDocument* doc, SpreadCallback callback, void* context);

// Children of one node, last to first. False for a node without hierarchy.
bool EnumHierarchy(host::IHierarchy* node, BoxCallback callback, void* context);
bool EnumHierarchy(host::Object* node, BoxCallback callback, void* context);
bool EnumHierarchy(host::IDataBase* db, host::UID node, BoxCallback callback, void* context);
// The same with groups opened: their members come in the group's place, last first.
bool EnumHierarchy2(host::IHierarchy* node, BoxCallback callback, void* context);
bool EnumHierarchy2(host::Object* node, BoxCallback callback, void* context);
bool EnumHierarchy2(host::IDataBase* db, host::UID node, BoxCallback callback, void* context);

// The spread's layers 1.. of its document, each with EnumHierarchy; a missing spread layer gives
// false after the layers before it.
bool EnumSpread(host::ISpread* spread, BoxCallback callback, void* context);
// False when the reference names no spread.
bool EnumSpread(const host::UIDRef& spread, BoxCallback callback, void* context);
bool EnumSpread2(host::ISpread* spread, BoxCallback callback, void* context);
// Only the layers that print.
bool EnumSpreadPrintable(host::ISpread* spread, BoxCallback callback, void* context);

// Every top-level page item: spread by spread, layer 1, 2, ..., topmost first. A null document
// or a reference that names no document means the front document.
bool EnumBoxes(host::IDocument* doc, BoxCallback callback, void* context);
bool EnumBoxes(const host::UIDRef& doc, BoxCallback callback, void* context);
bool EnumBoxes(host::IDataBase* db, BoxCallback callback, void* context);
// Only the spread numbered from 1; a number outside the document walks nothing.
bool EnumBoxes(const host::UIDRef& doc, int spreadNumber, BoxCallback callback, void* context);
bool EnumBoxes(const host::UIDList& items, BoxCallback callback, void* context);

// The items anchored in start..end of a story (end -1: to its end), in strand order.
bool EnumAnchoredBoxes(host::ITextModel* story, AnchoredBoxCallback callback, int start, int end,
                       void* context);
bool EnumAnchoredBoxes(const host::UIDRef& story, AnchoredBoxCallback callback, int start, int end,
                       void* context);
bool EnumAnchoredBoxes(const host::UIDRef& story, AnchoredBoxCallback callback, void* context);

// No fallback to the front document.
bool EnumStories(host::IDocument* doc, StoryCallback callback, void* context);
bool EnumStories(const host::UIDRef& doc, StoryCallback callback, void* context);

// False for a null document (the database form: true without link manager).
bool EnumLinks(host::IDataBase* db, BoxCallback callback, void* context);
bool EnumLinks(host::IDocument* doc, BoxCallback callback, void* context);
bool EnumLinks(const host::UIDRef& doc, BoxCallback callback, void* context);

bool EnumDocLayers(const host::UIDRef& doc, DocLayerCallback callback, void* context);
bool EnumDocLayers(host::IDocument* doc, DocLayerCallback callback, void* context);

// The document's used fonts, at most 32767 (the count is 16-bit).
bool EnumFonts(host::IDocument* doc, FontCallback callback, void* context);
// The application's open libraries, each with its name without the file extension.
bool EnumLibraries(LibraryCallback callback, void* context);
// False without the application's preset list.
bool EnumPDFStyles(StyleNameCallback callback, void* context);
// False without the execution context or the workspace's print-style list.
bool EnumPrintStyles(StyleNameCallback callback, void* context);

// Built on the walks. A nil path matches no document.
bool docIsOpen(const Text& path);
host::IDocument* docForPath(const Text& path);
host::UIDRef docRefForPath(const Text& path);
int getNumberOfDocs();
// Closes the document of the path, if open; with `deleteFile` removes the file (never a
// folder), open or not.
void closeDocIfOpen(const Text& path, bool deleteFile);
void closeDocs();
void redrawDocs();
std::vector<std::string> layerNames(const host::UIDRef& doc);

} // namespace qv
