// qvtool table FILE [--sheet NAME]: the columns and records a data file gives, as JSON.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

int runTable(std::span<const std::string> args) {
    std::optional<std::string> path;
    std::optional<std::string> sheet;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sheet") {
            if (i + 1 >= args.size()) {
                throw VerbError{"--sheet needs a name"};
            }
            sheet = args[++i];
        } else if (!path && !args[i].starts_with("--")) {
            path = args[i];
        } else {
            throw VerbError{"unexpected argument '" + args[i] + "'"};
        }
    }
    if (!path) {
        throw VerbError{"no data file given"};
    }
    const auto table = loadDataTable(*path, sheet);

    nlohmann::ordered_json out;
    out["columns"] = table->keys();
    auto rows = nlohmann::ordered_json::array();
    for (const plat::Value& record : table->rows().items()) {
        auto object = nlohmann::ordered_json::object();
        for (const std::string& key : table->keys()) {
            const plat::Value value = record.get(key);
            const std::string* text = value.asString();
            object[key] = text != nullptr ? *text : std::string();
        }
        rows.push_back(std::move(object));
    }
    out["records"] = std::move(rows);
    out["numColsMismatch"] = table->numColsMismatch();
    if (table->sheet()) {
        out["sheet"] = *table->sheet();
    }
    const std::string text = out.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const VerbRegistrar kTable{{"table",
                            "table FILE [--sheet NAME]  print a data file's columns and records "
                            "as JSON",
                            runTable}};

} // namespace
