#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

// The file, text, resource and alert services the data table uses, in one place so that the
// table's code reads the same whichever layer provides them.
namespace qv::detail {

// The file's text, decoded as data files are (byte-order mark or UTF-8, else the guessed 8-bit
// encoding); nullopt when it cannot be read or decoded.
std::optional<std::string> readDataFileText(const std::string& path);
// Anything at the path, a folder too.
bool itemExistsAt(const std::string& path);
// Modification time in nanoseconds since 1970; 0 when nothing is there.
std::int64_t modTimeNanoseconds(const std::string& path);
std::optional<std::uint64_t> fileSizeAt(const std::string& path);
// The plug-in bundle's resource; nullopt when there is no bundle or no such resource.
std::optional<std::string> resourcePath(std::string_view name, std::string_view type);
// The exception's description, verbatim.
void showExceptionAlert(const std::exception& exception);
// The string-table message of the key.
void showKeyAlert(const char* key);
// The platform's string comparison (canonically equivalent texts are equal).
bool textsEqual(std::string_view a, std::string_view b);
// A record's value as text: a text unchanged, a number in decimal, anything else nil.
std::optional<std::string> recordString(const plat::Value& record, std::string_view key);

} // namespace qv::detail
