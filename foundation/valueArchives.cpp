#include "foundation/textUtils.h"

#include "platform/core/plist.h"

namespace qv {

std::optional<std::string> archivedDataWithObj(const plat::Value& object) {
    return plat::writePlistBinary(object);
}

plat::Value objWithArchivedData(std::optional<std::string_view> data) {
    if (!data) {
        return {};
    }
    if (data->starts_with("bplist")) {
        if (plat::Value object = plat::readPlist(*data); !object.isNil()) {
            return object;
        }
    }
    // The older form is XML text; the reader would take other list syntaxes too.
    const std::size_t start = data->find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || (*data)[start] != '<') {
        return {};
    }
    return plat::readPlist(*data);
}

} // namespace qv
