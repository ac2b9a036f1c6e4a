#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// JSON to and from Values.
namespace plat {

struct JsonLimits {
    std::size_t maxBytes = std::size_t{256} << 20; // larger inputs are refused unread
    int maxDepth = 256;                            // container nesting
};

struct JsonWriteOptions {
    bool pretty = false; // indented by two blanks, one member per line
};

// Objects become dictionaries, arrays arrays (mutable when asked); null becomes nil (kept as
// an entry or element). nullopt when the text is no JSON, with the reason in `error`.
std::optional<Value> readJson(std::string_view text, bool mutableContainers = true,
                              std::string* error = nullptr, const JsonLimits& limits = {});

// The JSON text of a value; keys come out in dictionary order. nullopt, with the reason, for
// what JSON cannot hold: data, dates, non-finite numbers, text that is no UTF-8.
std::optional<std::string> writeJson(const Value& value, const JsonWriteOptions& options = {},
                                     std::string* error = nullptr);

} // namespace plat
