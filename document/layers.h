#pragma once

#include "foundation/textUtils.h"
#include "host/UIDList.h"
#include "host/UIDRef.h"

#include <memory>

namespace host {
class IDocument;
class IDocumentLayer;
} // namespace host

// Document layers by name: finding, creating, deleting and locking them. Names compare exactly
// as the host compares layer names; a null document or missing list finds nothing.
namespace qv {

// 0 when no layer has the name; with `create`, a new visible, printable, unlocked layer.
host::UID docLayerByName(host::IDocument* doc, const Text& name, bool create);
// A layer of that name is deleted first; when it cannot be, nothing is made and 0 returned.
host::UID createDocLayer(host::IDocument* doc, const Text& name, bool a, bool b, bool c);
// One at a time, in order; stops at the first failure, which is logged.
void removeLayers(const host::UIDList& layers);
void removeLayer(host::IDocument* doc, const Text& name);
void removeLayer(host::IDocumentLayer* layer);
// Directly on the layer: no command and no undo step.
void setLayerLocked(host::IDocument* doc, host::UID layer);
// The hierarchy children of the object in child order; empty without a hierarchy.
std::unique_ptr<host::UIDList> getPageItems(const host::UIDRef& layer);

} // namespace qv
