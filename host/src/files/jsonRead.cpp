#include "files/jsonRead.h"

namespace host::detail {

void jsonFail(const std::string& what) {
    throw JsonReadError(what);
}

nlohmann::json parseJsonWithDepthLimit(std::string_view text, int maxDepth) {
    // The callback sees every nesting level as it opens, so deep input stops there.
    nlohmann::json::parser_callback_t depthGuard =
        [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > maxDepth) {
                jsonFail("the file nests deeper than " + std::to_string(maxDepth));
            }
            return true;
        };
    return nlohmann::json::parse(text.begin(), text.end(), depthGuard);
}

} // namespace host::detail
