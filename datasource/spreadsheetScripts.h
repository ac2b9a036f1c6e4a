#pragma once

#include <optional>
#include <string>
#include <vector>

// Scripts from the data-type list, run by the platform's script host against the spreadsheet
// application. Values go into a template's "%@" in one pass, each with "\" and "\"" escaped,
// so a file or sheet name is always the content of a script string and never script text.
namespace qv {

// The template with its "%@" replaced by the values in order ("%@" beyond them: empty).
std::string scriptWithValues(const std::string& script, const std::vector<std::string>& values);

// The script's result as rows: each item that is a list with at least one item gives its
// items' texts ("" for an item without one); an error gives no rows.
std::vector<std::vector<std::string>> runListScript(const std::string& script,
                                                    const std::string& value1,
                                                    const std::string& value2,
                                                    const std::string& value3);

// The sheet names the script gives for the file (its name is filled in); nullopt for an empty
// script or a script error.
std::optional<std::vector<std::string>> sheetNamesWithScript(const std::string& path,
                                                             const std::string& script);

} // namespace qv
