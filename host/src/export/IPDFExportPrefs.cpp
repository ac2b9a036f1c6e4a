/*
 * Looks up an extra integer export setting by key, telling absent from zero.
 */
#include "host/IPDFExportPrefs.h"

namespace host {

std::optional<int64_t> IPDFExportPrefs::GetExtra(const std::string& key) const {
    auto it = extras_.find(key);
    if (it == extras_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace host
