// qvtool prefs [--file PATH] (path | dump | get KEYPATH [DEFAULT] | set KEYPATH TEXT [--save] |
// open): the preferences file as the start-up sets it up (folder "Tessivar/qvhost", name
// "Quorvane", seeded from the built resources), or the file at PATH. dump prints JSON (data as
// "data:<hex>", dates in seconds since 1970).

#include "Verb.h"

#include "foundation/CPrefs.h"
#include "foundation/strings.h"
#include "platform/core/Bundle.h"
#include "platform/core/json.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#ifndef QVTOOL_BUNDLE_DIR
#error "QVTOOL_BUNDLE_DIR must name the bundle that holds the seed preferences"
#endif

namespace {

// JSON cannot hold data or dates; they are shown as text and a number.
plat::Value forJson(const plat::Value& value) {
    // Each byte gives two digits, the high half first: 0x4F gives kDigits[4] and kDigits[15], so
    // "4f". Empty data still gives the bare prefix "data:".
    if (const auto* data = value.asData()) {
        std::string hex = "data:";
        constexpr char kDigits[] = "0123456789abcdef";
        for (const auto byte : *data) {
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xF];
        }
        return plat::Value(hex);
    }
    if (const auto date = value.asDate()) {
        return plat::Value(date->secondsSince1970);
    }
    // Arrays and dictionaries are rebuilt item by item, because data or a date may sit at any
    // depth; the value passed in stays unchanged.
    if (value.isArray()) {
        plat::Value out = plat::Value::array();
        for (const auto& item : value.items()) {
            out.append(forJson(item));
        }
        return out;
    }
    if (value.isDictionary()) {
        plat::Value out = plat::Value::dictionary();
        for (const auto& [key, item] : value.entries()) {
            out.set(key, forJson(item));
        }
        return out;
    }
    return value;
}

int runPrefs(std::span<const std::string> all) {
    // The arguments are copied so that the --file pair can be erased, which leaves the command at
    // index 0 in both forms. A lone "--file" is too short for that test, becomes the command
    // itself and is refused at the end of the chain.
    std::vector<std::string> args(all.begin(), all.end());
    std::optional<std::string> file;
    if (args.size() >= 2 && args[0] == "--file") {
        file = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        throw VerbError{"expected: prefs [--file PATH] (path | dump | get KEYPATH [DEFAULT] | set "
                        "KEYPATH TEXT [--save] | open)"};
    }
    const std::string command = args[0];
    // The preferences object is put in the global first and used through a reference, so gPrefs
    // must not be replaced while this function runs.
    qv::gPrefs = std::make_unique<qv::CPrefs>();
    qv::CPrefs& prefs = *qv::gPrefs;
    if (file) {
        prefs.setupWithPath(*file);
    } else {
        // The bundle is set before setup() is called, since the seed preferences come from it.
        // With --file this branch is skipped and gBundle is left as it was.
        qv::gBundle = plat::Bundle::atPath(QVTOOL_BUNDLE_DIR);
        prefs.setup(std::string("Tessivar/qvhost"), "Quorvane", 1);
    }

    if (command == "path" && args.size() == 1) {
        std::printf("%s\n", prefs.filePath().c_str());
    } else if (command == "dump" && args.size() == 1) {
        std::string error;
        // The dictionary has to pass through forJson first: a single data or date value left in it
        // could not be written as JSON.
        const auto json = plat::writeJson(forJson(prefs.dict()), {.pretty = true}, &error);
        if (!json) {
            throw VerbError{"cannot show the preferences: " + error};
        }
        std::printf("%s\n", json->c_str());
    } else if (command == "get" && (args.size() == 2 || args.size() == 3)) {
        // Without DEFAULT, def stays unset rather than becoming an empty string, so a key with no
        // value ends in the error below and not in a printed blank line.
        std::optional<std::string> def;
        if (args.size() == 3) {
            def = args[2];
        }
        const auto text = prefs.stringForKey(args[1], def);
        if (!text) {
            throw VerbError{"no value under " + args[1]};
        }
        std::printf("%s\n", text->c_str());
    } else if (command == "set" &&
               (args.size() == 3 || (args.size() == 4 && args[3] == "--save"))) {
        prefs.setStringForKey(args[1], args[2], 0);
        // The value is read back with no default to learn whether it was stored. A missing value
        // compares unequal to the text, so it counts as a failure too. This comes before the save,
        // so a value that did not take stops the command before save() is called.
        if (prefs.stringForKey(args[1], std::nullopt) != args[2]) {
            throw VerbError{"not stored: " + args[1] +
                            " (no dictionary on the key path, or the "
                            "file is unreadable)"};
        }
        // save() is called only when --save was given; otherwise the verb ends after the
        // read-back.
        if (args.size() == 4 && !prefs.save()) {
            throw VerbError{"preferences not saved: " + prefs.filePath()};
        }
    } else if (command == "open" && args.size() == 1) {
        if (!prefs.open()) {
            throw VerbError{"cannot open " + prefs.filePath()};
        }
    } else {
        // A known command with the wrong number of arguments lands here as well, for example "get"
        // without a KEYPATH, and by then the preferences have already been set up.
        throw VerbError{"unexpected arguments for '" + command + "'"};
    }
    return 0;
}

const VerbRegistrar kPrefs{
    {"prefs",
     "prefs [--file PATH] (path | dump | get KEYPATH [DEFAULT] | set KEYPATH TEXT [--save] | "
     "open)",
     runPrefs}};

} // namespace
