#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat::pdf {

struct ConversionLimits {
    std::chrono::milliseconds timeLimit{std::chrono::seconds(60)};
    std::size_t maxOutputBytes = std::size_t{256} * 1024 * 1024;
};

// The PDF Ghostscript makes of a PostScript program (run with -dSAFER, so it can read or write
// no files). Nothing when the program fails, Ghostscript cannot run, times out or writes more
// than the limit: a failed conversion's bytes are never returned.
std::optional<std::string> postScriptToPDF(std::string_view program,
                                           const ConversionLimits& limits = {});

} // namespace plat::pdf
