/*
 * Climbs two parents, from page to layer to spread, to map the page bounds to pasteboard
 * coordinates; if either is missing, the bounds come back untransformed.
 */
#include "host/IPage.h"

#include "host/IDataBase.h"
#include "host/ISpread.h"

namespace host {

PMRect IPage::GetPasteboardBounds() const {
    const Object* layer = GetDataBase()->instantiate(hierarchy()->GetParentUID());
    const auto* spread =
        layer == nullptr || layer->hierarchy() == nullptr
            ? nullptr
            : GetDataBase()->instantiate<ISpread>(layer->hierarchy()->GetParentUID());
    return spread == nullptr ? bounds_ : spread->GetInnerToPasteboardMatrix().Transform(bounds_);
}

} // namespace host
