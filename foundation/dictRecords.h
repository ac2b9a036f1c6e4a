#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A dictionary used as a record: values written as text (numbers in decimal), writes taking the
// key as a key path ("a.b": the entry b of the existing dictionary under a), reads and removals
// taking it as one plain key. Also the JSON and XML conversions of dictionaries.
namespace qv {

// Reading. A receiver that is no dictionary gives the default.
std::optional<std::string> stringForKey(const plat::Value& dict, std::string_view key,
                                        std::optional<std::string> def);
std::int64_t integerForKey(const plat::Value& dict, std::string_view key, std::int64_t def);
std::int32_t intForKey(const plat::Value& dict, std::string_view key, std::int32_t def);
double floatForKey(const plat::Value& dict, std::string_view key, double def);

// Writing into a mutable dictionary. A nil text removes the plain key; a key path whose
// intermediate dictionary is missing (or not mutable) stores nothing.
void setStringForKey(const plat::Value& dict, std::string_view key,
                     const std::optional<std::string>& text);
void setIntegerForKey(const plat::Value& dict, std::string_view key, std::int64_t value);
void setFloatForKey(const plat::Value& dict, std::string_view key, double value);
void setFloatForKey3(const plat::Value& dict, std::string_view key, double value);
std::string stringForFloat3(double value);

// Nested containers. With create, a missing one is made (mutable) and stored; a present value
// of another kind gives nil. arrayForKey wants a mutable array: an immutable one gives nil.
plat::Value dictForKey(const plat::Value& dict, std::string_view key, bool create);
plat::Value arrayForKey(const plat::Value& dict, std::string_view key, bool create);
// The mutable array under the key, else the default (also for an immutable array).
plat::Value arrayForKey(const plat::Value& dict, std::string_view key,
                        const plat::Value& defaultArray);

// JSON whose top level is an object, as a mutable dictionary; nil otherwise (error logged).
plat::Value dictWithJsonData(const plat::Value::Data& data);
plat::Value dictWithJsonData(std::string_view text);

// One entry per child element of the root (name to text, later wins); empty when the text is
// nil or no document.
plat::Value dictWithXMLString(const std::optional<std::string>& text);
// A document with root "d" holding one element per string entry, in key order, unindented.
std::string xmlStringWithDict(const plat::Value& dict);

// Writer option bit: indented output.
constexpr int kJsonWritingPrettyPrinted = 1;
std::optional<plat::Value::Data> jsonData(const plat::Value& object, int options);
std::optional<std::string> jsonString(const plat::Value& object, int options);
plat::Value jsonObjWithData(const std::optional<plat::Value::Data>& data);
plat::Value jsonObjWithString(std::string_view text);
// The file at the path with its extension replaced by "json".
plat::Value jsonObjWithPath(std::string_view path);

} // namespace qv
