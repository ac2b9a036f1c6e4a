#pragma once

#include <optional>
#include <string>

namespace plat {

// One question a script puts to an application about an open workbook.
struct ScriptRequest {
    enum class Query { kSheetNames, kDisplayedText, kPictureCells };
    std::string workbook;             // the workbook's file name, as opened
    std::optional<std::string> sheet; // none: the first sheet
    Query query = Query::kSheetNames;
    std::string range; // kDisplayedText: "A1:F120", or "A1:" for the used range
};

} // namespace plat
