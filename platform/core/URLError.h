#pragma once

#include <string>

namespace plat {

// Why a URL load failed. The description names the failure, never the URL's credentials.
struct URLError {
    enum Code : int {
        kUnknown = -1,
        kCancelled = -999,
        kBadURL = -1000,
        kTimedOut = -1001,
        kUnsupportedURL = -1002,
        kCannotFindHost = -1003,
        kCannotConnectToHost = -1004,
        kNetworkConnectionLost = -1005,
        kDataLengthExceedsMaximum = -1103,
        kFileDoesNotExist = -1100,
        kServerCertificateUntrusted = -1202,
    };

    int code = kUnknown;
    std::string localizedDescription;
};

} // namespace plat
