/*
 * Hands the runs of an attributed string to a callback in order until it returns false; a null
 * callback counts as success.
 */
#include "foundation/textUtils.h"

namespace qv {

bool EnumAttributedString(const plat::AttributedString& text, EnumAttributedStringProc proc,
                          void* userData) {
    if (proc == nullptr) {
        return true;
    }
    for (const plat::AttributedString::Run& run : text.runs()) {
        if (!proc(run.text, run.attributes.get("style"), userData)) {
            return false;
        }
    }
    return true;
}

} // namespace qv
