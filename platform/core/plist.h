#pragma once

#include "platform/core/Value.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Property lists (XML and binary) to and from Values.
namespace plat {

struct PlistLimits {
    std::size_t maxBytes = std::size_t{64} << 20; // larger inputs are refused unread
    int maxDepth = 256;                           // container nesting
    // Nodes a binary list expands to: an object referred to twice is built twice.
    std::size_t maxNodes = std::size_t{8} << 20;
};

// The value of an XML or binary property list; nil for anything that is no property list.
// Containers are immutable unless `mutableContainers` is set.
Value readPlist(std::string_view bytes, bool mutableContainers = false,
                const PlistLimits& limits = {});
Value readPlistFile(const std::filesystem::path& path, bool mutableContainers = false,
                    const PlistLimits& limits = {});

// The XML (or binary) property list of a value; nullopt when the value cannot be one (nil
// anywhere in it, a date outside the format's range). XML dates hold whole seconds; binary
// ones keep fractions.
std::optional<std::string> writePlistXml(const Value& value);
std::optional<std::string> writePlistBinary(const Value& value);

} // namespace plat
