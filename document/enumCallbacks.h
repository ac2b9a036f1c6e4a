#pragma once

#include "foundation/textUtils.h"
#include "host/Geometry.h"
#include "host/UIDRef.h"

#include <cstdint>

namespace host {
class IDataBase;
class IDocument;
class IDocumentLayer;
class ISpread;
class ISpreadLayer;
class ITextModel;
class IUsedFontList;
class ILibrary;
} // namespace host

// The callbacks of the walks. Each gets the item (and what the walk hands over with it) and the
// caller's context unchanged; true goes on, false stops the walk. Items are borrowed for the one
// call: a callback that keeps a reference copies it.
namespace qv {

using DocCallback = bool (*)(host::IDocument* doc, const Text& path, void* context);
using SpreadCallback = bool (*)(host::ISpread* spread, void* context);
using BoxCallback = bool (*)(const host::UIDRef& item, void* context);
using AnchoredBoxCallback = bool (*)(const host::UIDRef& box, const host::UIDRef& story,
                                     int32_t textIndex, void* context);
using StoryCallback = bool (*)(host::ITextModel* story, void* context);
using DocLayerCallback = bool (*)(host::IDocumentLayer* layer, const Text& name, void* context);
using SpreadLayerCallback = bool (*)(host::ISpread* spread, host::ISpreadLayer* layer,
                                     const Text& name, void* context);
using PageCallback = bool (*)(const host::PMRect& bounds, void* context);
using FontCallback = bool (*)(host::IDataBase* db, host::IUsedFontList* list, host::UID font,
                              void* context);
using LibraryCallback = bool (*)(host::ILibrary* library, const Text& name, void* context);
using StyleNameCallback = bool (*)(const Text& name, void* context);

} // namespace qv
