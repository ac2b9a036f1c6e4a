#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace host::detail {

// A fault in a JSON file of the host's own formats; the message names where.
struct JsonReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void jsonFail(const std::string& what);

// Parses text, refusing nesting deeper than maxDepth before it is built. Throws JsonReadError
// for deep input and nlohmann::json::exception for malformed text.
nlohmann::json parseJsonWithDepthLimit(std::string_view text, int maxDepth);

// Runs read(parsed JSON) and turns every failure into a message: the reader's own, or
// "not valid JSON: ..." for malformed text. False on failure.
template <typename Read>
bool readJsonText(std::string_view text, int maxDepth, std::string& error, Read&& read) {
    try {
        read(parseJsonWithDepthLimit(text, maxDepth));
        return true;
    } catch (const JsonReadError& e) {
        error = e.what();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

} // namespace host::detail
