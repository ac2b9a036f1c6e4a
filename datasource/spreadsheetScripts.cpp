/*
 * Fills a script template with escaped values, runs it in a script host over the shared workspace
 * and turns the resulting list into plain strings. Both runners build their source with
 * scriptWithValues() and make a new host for each call. Script errors are not described to the
 * caller: one runner gives no rows, the other nullopt.
 */
#include "datasource/spreadsheetScripts.h"

#include "foundation/pathUtils.h"
#include "platform/core/Workspace.h"
#include "platform/script/ScriptHost.h"

namespace qv {

namespace {

std::string escaped(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

std::string textOf(const plat::Value& value) {
    const std::string* text = value.asString();
    return text != nullptr ? *text : std::string();
}

} // namespace

// The search moves on through the template, never through the output, so a "%@" inside a value is
// not filled in turn. The template tell "%@" with the value a"b becomes tell "a\"b".
std::string scriptWithValues(const std::string& script, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    std::size_t p = 0;
    while (p < script.size()) {
        const std::size_t at = script.find("%@", p);
        if (at == std::string::npos) {
            out.append(script, p, std::string::npos);
            break;
        }
        out.append(script, p, at - p);
        if (next < values.size()) {
            out += escaped(values[next]);
        }
        // Counts on past the last value, so surplus places simply vanish from the output.
        ++next;
        p = at + 2;
    }
    return out;
}

std::vector<std::vector<std::string>> runListScript(const std::string& script,
                                                    const std::string& value1,
                                                    const std::string& value2,
                                                    const std::string& value3) {
    std::vector<std::vector<std::string>> rows;
    const plat::ScriptHost host(plat::Workspace::shared());
    const plat::ScriptResult result = host.run(scriptWithValues(script, {value1, value2, value3}));
    if (!result.ok()) {
        return rows;
    }
    for (const plat::Value& item : result.value.items()) {
        if (!item.isArray() || item.size() == 0) {
            continue;
        }
        std::vector<std::string> cells;
        cells.reserve(item.size());
        for (const plat::Value& cell : item.items()) {
            // A cell without text still takes its place as "", which keeps later cells in their
            // columns.
            cells.push_back(textOf(cell));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::optional<std::vector<std::string>> sheetNamesWithScript(const std::string& path,
                                                             const std::string& script) {
    const std::string source = scriptWithValues(script, {lastPathComponent(path, true)});
    if (source.empty()) {
        return std::nullopt;
    }
    const plat::ScriptHost host(plat::Workspace::shared());
    const plat::ScriptResult result = host.run(source);
    if (!result.ok()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // An item without text gives an empty name, so the names keep the positions of the script's
    // list.
    for (const plat::Value& item : result.value.items()) {
        names.push_back(textOf(item));
    }
    return names;
}

} // namespace qv
