#pragma once

#include "host/IPDFExportPrefs.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct PDFPresetLimits {
    std::size_t maxBytes = 1 << 20;  // a preset file is a few kilobytes
    std::size_t maxPresets = 4096;   // far above any real list
    std::size_t maxNameBytes = 1024; // names are shown in a pop-up menu
    int maxDepth = 8;                // the schema nests four levels deep
};

// The application's list of PDF export presets, in file order, read from a JSON file:
//
//   { "format": "qvhost-pdf-presets", "version": 1,
//     "presets": [ { "name": "[Print]", "exportSpreads": 0, "includeNonPrinting": 0,
//                    "layers": "visiblePrintable" | "visible" | "all", "pageLabels": 1,
//                    "extras": { "<key>": <integer>, ... } } ] }
//
// Every key but "name" is optional (the defaults of IPDFExportPrefs); unknown keys are errors.
// Names are compared exactly; equal names are kept as separate presets.
class PDFExportPresets {
public:
    struct Preset {
        std::string name;
        IPDFExportPrefs prefs;
    };
    // Replaces the list; on error (message in `error`) the list stays as it was.
    ErrorCode load(const std::filesystem::path& file, std::string& error,
                   const PDFPresetLimits& limits = {});
    ErrorCode parse(std::string_view text, std::string& error, const PDFPresetLimits& limits = {});

    int32_t GetCount() const { return static_cast<int32_t>(presets_.size()); }
    const Preset* GetNth(int32_t n) const;
    // Index of the first preset with exactly this name, or -1.
    int32_t FindByName(std::string_view name) const;
    void add(Preset preset) { presets_.push_back(std::move(preset)); }
    void clear() { presets_.clear(); }

private:
    std::vector<Preset> presets_;
};

} // namespace host
