#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// A URL load request: the URL text, the method, an optional body, the time-out and extra
// header fields.
struct URLRequest {
    enum class CachePolicy { kUseProtocolCachePolicy = 0, kReloadIgnoringLocalCacheData = 1 };

    std::string url;
    std::string httpMethod = "GET";
    std::optional<Value::Data> httpBody;
    // Seconds without progress (connecting, or no bytes moving) after which the load fails.
    double timeoutInterval = 60;
    CachePolicy cachePolicy = CachePolicy::kUseProtocolCachePolicy;
    std::vector<std::pair<std::string, std::string>> headerFields;

    static URLRequest requestWithURL(std::string url,
                                     CachePolicy policy = CachePolicy::kUseProtocolCachePolicy,
                                     double timeoutInterval = 60) {
        URLRequest request;
        request.url = std::move(url);
        request.cachePolicy = policy;
        request.timeoutInterval = timeoutInterval;
        return request;
    }
};

} // namespace plat
