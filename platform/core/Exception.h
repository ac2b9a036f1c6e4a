#pragma once

#include "platform/core/Value.h"

#include <exception>
#include <string>

namespace plat {

// The platform's exception: a name, a reason and optional user information. what() is the
// reason, which is what an alert shows as the exception's description.
class Exception : public std::exception {
public:
    Exception(std::string name, std::string reason, Value userInfo = {})
        : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    // Nil when there is none.
    const Value& userInfo() const { return userInfo_; }

    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    Value userInfo_;
};

} // namespace plat
