/*
 * Reads a JSON list of named export presets and keeps it for lookup by index or name. load reads
 * the file's bytes and passes them to parse, which has readJsonText build the tree and readPresets
 * check and convert it. The checks are strict: an unknown key, a wrong type or a bad value rejects
 * the whole text, not just one preset. Presets loaded earlier are replaced only after everything
 * has passed, so a failed load leaves them in place.
 */
#include "host/PDFExportPresets.h"

#include "files/fileBytes.h"

#include "files/jsonRead.h"

namespace host {

namespace {

using nlohmann::json;

using detail::jsonFail;

int32_t readFlag(const json& preset, const char* key, int32_t fallback, const std::string& where) {
    auto it = preset.find(key);
    if (it == preset.end()) {
        return fallback;
    }
    if (!it->is_number_integer() || (*it != 0 && *it != 1)) {
        jsonFail(where + ": \"" + key + "\" is not 0 or 1");
    }
    return it->get<int32_t>();
}

// The default is fixed here, unlike the flags, which fall back to what a fresh prefs object holds.
IPDFExportPrefs::Layers readLayers(const json& preset, const std::string& where) {
    auto it = preset.find("layers");
    if (it == preset.end()) {
        return IPDFExportPrefs::Layers::kVisibleAndPrintable;
    }
    if (*it == "visiblePrintable") {
        return IPDFExportPrefs::Layers::kVisibleAndPrintable;
    }
    if (*it == "visible") {
        return IPDFExportPrefs::Layers::kVisible;
    }
    if (*it == "all") {
        return IPDFExportPrefs::Layers::kAll;
    }
    // jsonFail must not return: no value follows it here, and later code uses iterators that the
    // failed checks ruled out.
    jsonFail(where + ": \"layers\" is not \"visiblePrintable\", \"visible\" or \"all\"");
}

std::vector<PDFExportPresets::Preset> readPresets(const json& root, const PDFPresetLimits& limits) {
    if (!root.is_object()) {
        jsonFail("the file is not an object");
    }
    // Unknown keys fail, so a misspelt key is reported instead of quietly leaving a default in
    // force.
    for (const auto& item : root.items()) {
        if (item.key() != "format" && item.key() != "version" && item.key() != "presets") {
            jsonFail("the file has an unknown key \"" + item.key() + "\"");
        }
    }
    // A missing format reads as JSON null, which differs from the string and so fails the same
    // test.
    if (root.value("format", json()) != "qvhost-pdf-presets") {
        jsonFail("the format is not \"qvhost-pdf-presets\"");
    }
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || *version != 1) {
        jsonFail("the version is not 1");
    }
    auto list = root.find("presets");
    if (list == root.end() || !list->is_array()) {
        jsonFail("\"presets\" is not a list");
    }
    if (list->size() > limits.maxPresets) {
        jsonFail("more than " + std::to_string(limits.maxPresets) + " presets");
    }
    std::vector<PDFExportPresets::Preset> presets;
    // Counts from 0 for the messages, so the second preset is named presets[1].
    std::size_t n = 0;
    for (const json& p : *list) {
        std::string where = "presets[" + std::to_string(n++) + "]";
        if (!p.is_object()) {
            jsonFail(where + " is not an object");
        }
        for (const auto& item : p.items()) {
            static const char* const kKeys[] = {"name",   "exportSpreads", "includeNonPrinting",
                                                "layers", "pageLabels",    "extras"};
            bool known = false;
            for (const char* k : kKeys) {
                known = known || item.key() == k;
            }
            if (!known) {
                jsonFail(where + " has an unknown key \"" + item.key() + "\"");
            }
        }
        auto name = p.find("name");
        if (name == p.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            jsonFail(where + " has no name");
        }
        PDFExportPresets::Preset preset;
        preset.name = name->get<std::string>();
        // The limit counts UTF-8 bytes, not characters: "é" uses two.
        if (preset.name.size() > limits.maxNameBytes) {
            jsonFail(where + ": the name is too long");
        }
        IPDFExportPrefs& prefs = preset.prefs;
        // Each getter supplies the default of the new prefs object, so a preset only needs the
        // keys it changes.
        prefs.SetExportSpreads(readFlag(p, "exportSpreads", prefs.GetExportSpreads(), where));
        prefs.SetIncludeNonPrinting(
            readFlag(p, "includeNonPrinting", prefs.GetIncludeNonPrinting(), where));
        prefs.SetPageLabels(readFlag(p, "pageLabels", prefs.GetPageLabels(), where));
        prefs.SetLayers(readLayers(p, where));
        if (auto extras = p.find("extras"); extras != p.end()) {
            if (!extras->is_object()) {
                jsonFail(where + ": \"extras\" is not an object");
            }
            for (const auto& item : extras->items()) {
                // Tested before the conversion, because get<int64_t>() would silently cut 1.5 to
                // 1.
                if (!item.value().is_number_integer()) {
                    jsonFail(where + ": extra \"" + item.key() + "\" is not an integer");
                }
                prefs.SetExtra(item.key(), item.value().get<int64_t>());
            }
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

} // namespace

ErrorCode PDFExportPresets::load(const std::filesystem::path& file, std::string& error,
                                 const PDFPresetLimits& limits) {
    std::string text;
    std::string why;
    if (ErrorCode code = detail::readFileBytes(file, limits.maxBytes, text, why);
        code != kSuccess) {
        error = why;
        return code;
    }
    return parse(text, error, limits);
}

ErrorCode PDFExportPresets::parse(std::string_view text, std::string& error,
                                  const PDFPresetLimits& limits) {
    // Checked here as well, so that parse does not depend on load having limited the size.
    if (text.size() > limits.maxBytes) {
        error = "the preset file is too large";
        return kBadFileFormat;
    }
    // Filled apart from presets_, which stays untouched if a later preset in the list turns out
    // bad.
    std::vector<Preset> read;
    if (!detail::readJsonText(text, limits.maxDepth, error,
                              [&](const json& root) { read = readPresets(root, limits); })) {
        return kBadFileFormat;
    }
    presets_ = std::move(read);
    return kSuccess;
}

// The pointer goes into presets_ and is valid only until the next successful parse replaces the
// list.
const PDFExportPresets::Preset* PDFExportPresets::GetNth(int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= presets_.size()) {
        return nullptr;
    }
    return &presets_[static_cast<std::size_t>(n)];
}

// Compares exact bytes. Names may repeat, since reading does not reject duplicates, and then the
// first one wins. The -1 for no match can go straight to GetNth, which answers null.
int32_t PDFExportPresets::FindByName(std::string_view name) const {
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        if (presets_[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

} // namespace host
