#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// The response to a URL load: status (0 for other schemes than http and https), the expected
// length of the body (-1 when unknown) and the header fields in the order received.
struct URLResponse {
    std::string url;
    long statusCode = 0;
    std::int64_t expectedContentLength = -1;
    std::vector<std::pair<std::string, std::string>> headerFields;

    // The first field of that name, compared without regard to ASCII case.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
};

} // namespace plat
