#pragma once

#include "platform/ui/AlertRequest.h"

namespace plat {

// A modal alert. Running it hands the request to the current driver, which answers in place of
// the person in front of the screen; the answer is recorded in the driver's transcript.
class Alert {
public:
    explicit Alert(AlertRequest request) : request_(std::move(request)) {}

    const AlertRequest& request() const { return request_; }
    AlertRequest& request() { return request_; }

    AlertButton runModal() const;

private:
    AlertRequest request_;
};

} // namespace plat
