#pragma once

#include "platform/script/ScriptResult.h"

#include <cstddef>
#include <string_view>

namespace plat {

class Workspace;

// Runs scripts of our small language against the workspace's in-process applications:
//
//   tell application id "ID" to tell workbook "FILE" to [tell sheet "NAME" to] get QUERY
//   QUERY: sheet names | displayed text of range "A1:END" | picture cells
//
// String literals know the escapes \" and \\ only. A script that does not parse, names no
// running application or asks what the application cannot answer gives an error result.
class ScriptHost {
public:
    static constexpr std::size_t kMaxSourceBytes = 64 * 1024;

    explicit ScriptHost(Workspace& workspace);
    ScriptResult run(std::string_view source) const;

private:
    Workspace& workspace_;
};

} // namespace plat
