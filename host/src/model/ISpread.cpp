/*
 * Finds a spread's layers and pages through its hierarchy children. Pages are the children of the
 * spread layer that belongs to the document's first layer, so pages() and GetPagesBounds() both
 * rest on QueryLayer() and on that layer staying first.
 */
#include "host/ISpread.h"

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IPage.h"
#include "host/ISpreadLayer.h"

#include <algorithm>

namespace host {

ISpreadLayer* ISpread::QueryLayer(UID docLayer, bool guides) const {
    if (guides) {
        return nullptr;
    }
    for (UID child : hierarchy()->children()) {
        auto* layer = GetDataBase()->instantiate<ISpreadLayer>(child);
        if (layer != nullptr && layer->GetDocLayerUID() == docLayer) {
            return layer;
        }
    }
    return nullptr;
}

UID ISpread::GetLayerUID(UID docLayer, bool guides) const {
    const ISpreadLayer* layer = QueryLayer(docLayer, guides);
    return layer == nullptr ? kInvalidUID : layer->GetUID();
}

std::vector<UID> ISpread::pages() const {
    const IDocument* doc = GetDataBase()->document();
    if (doc == nullptr || doc->layers().empty()) {
        return {};
    }
    const ISpreadLayer* layer = QueryLayer(doc->layers().front());
    return layer == nullptr ? std::vector<UID>() : layer->hierarchy()->children();
}

PMRect ISpread::GetPagesBounds(const PMMatrix& matrix) const {
    // The flag keeps the default rectangle out of the union, which starts from the first page that
    // instantiates.
    bool first = true;
    PMRect out;
    for (UID uid : pages()) {
        const auto* page = GetDataBase()->instantiate<IPage>(uid);
        if (page == nullptr) {
            continue;
        }
        const PMRect& b = page->GetBounds();
        if (first) {
            out = b;
            first = false;
        } else {
            out = {std::min(out.left, b.left), std::min(out.top, b.top),
                   std::max(out.right, b.right), std::max(out.bottom, b.bottom)};
        }
    }
    // The untransformed bounds are joined first and the matrix is applied once; without a usable
    // page it is not applied at all.
    return first ? PMRect{} : matrix.Transform(out);
}

} // namespace host
