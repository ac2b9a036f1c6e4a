// qvtool script [--open BOOK]... (SOURCE | -f FILE): runs a script in the script host, prints its
// value as JSON. A script names workbooks by file name, so they are opened first, as the data
// table does before it asks.

#include "Verb.h"

#include "foundation/workspaceUtils.h"
#include "platform/core/Value.h"
#include "platform/core/Workspace.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/WorkbookApplication.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace {

// Converts strings and, recursively, arrays; a value of any other kind becomes null. An array of
// the string "a" and a dictionary therefore prints as "a" followed by null, which keeps each item
// at its position.
nlohmann::ordered_json jsonOf(const plat::Value& value) {
    if (const std::string* text = value.asString()) {
        return *text;
    }
    if (value.isArray()) {
        auto items = nlohmann::ordered_json::array();
        for (const plat::Value& item : value.items()) {
            items.push_back(jsonOf(item));
        }
        return items;
    }
    return nullptr;
}

std::string readSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw VerbError{"cannot read " + path};
    }
    std::ostringstream text;
    // An empty file makes this insertion fail, but str() still returns an empty string, so an
    // empty script reaches the host instead of being refused here.
    text << in.rdbuf();
    return text.str();
}

// Arguments are handled from left to right and workbooks are opened as they are met, while the
// script runs only after the loop. An --open written after the script therefore still takes effect
// before it, and an error in a later argument comes after earlier workbooks were opened.
int runScript(std::span<const std::string> args) {
    std::optional<std::string> source;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--open" || args[i] == "-f") {
            if (i + 1 >= args.size()) {
                throw VerbError{args[i] + " needs a file"};
            }
            const std::string& file = args[++i];
            // The index has already moved on to the file, so the option that introduced it is one
            // place back.
            if (args[i - 1] == "-f") {
                if (source) {
                    throw VerbError{"more than one script given"};
                }
                source = readSource(file);
            } else if (!qv::openDocWithApp(file, plat::WorkbookApplication::kName, false)) {
                throw VerbError{"cannot open " + file};
            }
        } else if (!source) {
            // The first argument that is neither an option handled above nor an option's file is
            // the script text. A second one is refused, as is -f once a script is set.
            source = args[i];
        } else {
            throw VerbError{"unexpected argument '" + args[i] + "'"};
        }
    }
    if (!source) {
        throw VerbError{"expected a script, or -f and a script file"};
    }
    const plat::ScriptHost host(plat::Workspace::shared());
    const plat::ScriptResult result = host.run(*source);
    if (!result.ok()) {
        throw VerbError{*result.error};
    }
    const std::string text = jsonOf(result.value).dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const VerbRegistrar kScript{
    {"script",
     "script [--open BOOK]... (SOURCE | -f FILE)  run a script against the workspace's "
     "applications and print its value as JSON",
     runScript}};

} // namespace
