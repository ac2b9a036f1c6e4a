// qvtool table FILE [--sheet NAME | --reader xml|json] [--write json|strings | --count]
// qvtool table --pasteboard [--key-value] [--write json|strings]
// The columns and records a data file (or text on standard input, put on the general
// pasteboard) gives, as JSON; or the table's own writers' output; or, with --count, only the
// columns and the number of records, so that a load can be timed beside other readers.

#include "Verb.h"
#include "dataTable.h"

#include "datasource/MyTabData.h"
#include "datasource/TabDataLimits.h"
#include "foundation/dictRecords.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

// What parse returns obeys some rules that runTable builds on: path is set unless pasteboard is,
// keyValue comes only with pasteboard, count and writer are never both set, nor are sheet and
// reader, and reader and writer hold only the words checked in parse.
struct TableOptions {
    std::optional<std::string> path;
    std::optional<std::string> sheet;
    std::optional<std::string> reader;
    std::optional<std::string> writer;
    bool pasteboard = false;
    bool keyValue = false;
    bool count = false;
};

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The loop judges each argument by itself, and the combinations are judged after it, so the
// options may come in any order.
TableOptions parse(std::span<const std::string> args) {
    TableOptions options;
    // Takes the index by reference and moves it onto the value, so the loop's own step then passes
    // it: with --sheet at 1 the value is at 2 and the loop goes on at 3. The value is taken as it
    // stands, even if it starts with "--". The error is thrown before the index moves, so it names
    // the option.
    const auto valueOf = [&args](std::size_t& i, const char* what) {
        if (i + 1 >= args.size()) {
            throw VerbError{args[i] + " needs " + what};
        }
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sheet") {
            options.sheet = valueOf(i, "a name");
        } else if (args[i] == "--reader") {
            options.reader = valueOf(i, "xml or json");
            if (*options.reader != "xml" && *options.reader != "json") {
                throw VerbError{"--reader takes xml or json, not '" + *options.reader + "'"};
            }
        } else if (args[i] == "--write") {
            options.writer = valueOf(i, "json or strings");
            if (*options.writer != "json" && *options.writer != "strings") {
                throw VerbError{"--write takes json or strings, not '" + *options.writer + "'"};
            }
        } else if (args[i] == "--pasteboard") {
            options.pasteboard = true;
        } else if (args[i] == "--key-value") {
            options.keyValue = true;
        } else if (args[i] == "--count") {
            options.count = true;
        } else if (!options.path && !args[i].starts_with("--")) {
            options.path = args[i];
        } else {
            throw VerbError{"unexpected argument '" + args[i] + "'"};
        }
    }
    // The pasteboard form gets its text from standard input, so any option that describes a file
    // contradicts it. Without --pasteboard a path is required, which is why runTable may
    // dereference it unchecked.
    if (options.pasteboard) {
        if (options.path || options.sheet || options.reader) {
            throw VerbError{"--pasteboard reads standard input, not a file"};
        }
    } else if (!options.path) {
        throw VerbError{"no data file given"};
    }
    if (options.keyValue && !options.pasteboard) {
        throw VerbError{"--key-value goes with --pasteboard"};
    }
    if (options.count && options.writer) {
        throw VerbError{"--count prints no records: it does not go with --write"};
    }
    if (options.sheet && options.reader) {
        throw VerbError{"--sheet is for the table's own load, not --reader"};
    }
    return options;
}

std::string readStandardInput() {
    const std::uint64_t limit = qv::TabDataLimits().maxFileBytes;
    std::string text;
    char buffer[65536];
    // The last, partly filled block makes read() fail although it delivered bytes, so gcount()
    // decides whether there is something to append. For 70000 bytes the first read gives 65536,
    // the second fails with 4464, and the third gives 0 and ends the loop.
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        // Tested after each block, so endless input is stopped with at most one block more than
        // the limit in memory. Input of exactly the limit is accepted.
        if (text.size() > limit) {
            throw VerbError{"standard input holds more than " + std::to_string(limit) + " bytes"};
        }
    }
    return text;
}

void printTable(const qv::MyTabData& table) {
    nlohmann::ordered_json out;
    out["columns"] = table.keys();
    auto rows = nlohmann::ordered_json::array();
    // The rows are held in a local because the loop reads items() out of it; calling items() on
    // the temporary would leave the loop with nothing to stand on.
    const plat::Value records = table.rows();
    for (const plat::Value& record : records.items()) {
        auto object = nlohmann::ordered_json::object();
        // Goes by the table's columns rather than the record's own entries, so each record shows
        // the same keys in column order. A missing value or one that is not a string is printed as
        // an empty string, so the two cannot be told apart in the output.
        for (const std::string& key : table.keys()) {
            const plat::Value value = record.get(key);
            const std::string* text = value.asString();
            object[key] = text != nullptr ? *text : std::string();
        }
        rows.push_back(std::move(object));
    }
    out["records"] = std::move(rows);
    out["numColsMismatch"] = table.numColsMismatch();
    if (table.sheet()) {
        out["sheet"] = *table.sheet();
    }
    // The "keyValues" key appears only when the table has such values, just as "sheet" appears
    // only when one is known. An entry that gives no string is printed as empty.
    if (const plat::Value keyValues = table.keyValues(); !keyValues.isNil()) {
        auto object = nlohmann::ordered_json::object();
        for (const auto& [key, value] : keyValues.entries()) {
            object[key] = value.stringValue().value_or("");
        }
        out["keyValues"] = std::move(object);
    }
    print(out.dump(2) + "\n");
}

// Uses numberOfRows() and does not build the records as JSON, which keeps that cost out of a timed
// load.
void printCount(const qv::MyTabData& table) {
    nlohmann::ordered_json out;
    out["columns"] = table.keys();
    out["records"] = table.numberOfRows();
    print(out.dump(2) + "\n");
}

int runTable(std::span<const std::string> args) {
    // Parsing is complete before any input is touched, so a wrong option is reported without
    // waiting for standard input.
    const TableOptions options = parse(args);
    std::shared_ptr<qv::MyTabData> table;
    if (options.pasteboard) {
        table = pasteboardDataTable(readStandardInput(), options.keyValue);
        if (!table) {
            throw VerbError{"no table: the pasteboard holds no text, or its text could not be "
                            "saved for loading"};
        }
    } else {
        // Without --reader the file's extension decides. parse lets only "xml" and "json" through,
        // so whatever is not "xml" here is "json".
        const DataReader reader = !options.reader            ? DataReader::kByExtension
                                  : *options.reader == "xml" ? DataReader::kXml
                                                             : DataReader::kJson;
        table = loadDataTable(*options.path, options.sheet, reader);
    }
    // The count is asked for first; parse has already refused it together with --write. In the
    // last branch the writer can only be "strings".
    if (options.count) {
        printCount(*table);
    } else if (!options.writer) {
        printTable(*table);
    } else if (*options.writer == "json") {
        print(table->jsonStr() + "\n");
    } else {
        const plat::Value lines = table->stringsList(); // held: items() points into it
        for (const plat::Value& line : lines.items()) {
            // Each list goes on a line of its own as separate JSON text, not as one enclosing
            // array. If no text can be made for a list, "[]" stands in, so the number of lines
            // still equals the number of lists.
            print(qv::jsonString(line, 0).value_or("[]") + "\n");
        }
    }
    return 0;
}

const VerbRegistrar kTable{{"table",
                            "table FILE [--sheet NAME | --reader xml|json] [--write json|strings | "
                            "--count]  print a data file's columns and records as JSON (--count: "
                            "the columns and the number of records)\n"
                            "  table --pasteboard [--key-value] [--write json|strings]  the same "
                            "for standard input, put on the general pasteboard",
                            runTable}};

} // namespace
