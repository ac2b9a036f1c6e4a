/*
 * Gives the host the product name as UTF-8 text; a null target is skipped.
 */
#include "palette/MyServiceProvider.h"

#include "foundation/strings.h"

namespace qv {

void MyServiceProvider::GetName(host::PMString* name) {
    if (name != nullptr) {
        *name = host::PMString::fromUtf8(kProductName);
    }
}

} // namespace qv
