#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>

namespace plat {

// What a script gives: a value (a text or a list of values) or an error with its message.
struct ScriptResult {
    Value value;
    std::optional<std::string> error;

    bool ok() const { return !error.has_value(); }
    static ScriptResult failure(std::string message) { return {Value(), std::move(message)}; }
};

} // namespace plat
