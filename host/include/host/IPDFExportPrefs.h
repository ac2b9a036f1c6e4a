#pragma once

#include "host/IPMUnknown.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace host {

// PDF export preferences: what a preset holds, what the current application preferences and
// the set-preferences command carry, and what the renderer honours. Flags are 0 or 1.
class IPDFExportPrefs {
public:
    static constexpr PMIID kDefaultIID = kIID::kPDFExportPrefs;

    // Which layers are drawn.
    enum class Layers : int32_t { kVisibleAndPrintable = 0, kVisible = 1, kAll = 2 };

    int32_t GetExportSpreads() const { return exportSpreads_; }
    void SetExportSpreads(int32_t v) { exportSpreads_ = v; }
    int32_t GetIncludeNonPrinting() const { return includeNonPrinting_; }
    void SetIncludeNonPrinting(int32_t v) { includeNonPrinting_ = v; }
    Layers GetLayers() const { return layers_; }
    void SetLayers(Layers v) { layers_ = v; }
    int32_t GetPageLabels() const { return pageLabels_; }
    void SetPageLabels(int32_t v) { pageLabels_ = v; }

    // Further named values that the renderer passes by: the host keeps them without meaning.
    std::optional<int64_t> GetExtra(const std::string& key) const;
    void SetExtra(const std::string& key, int64_t value) { extras_[key] = value; }
    const std::map<std::string, int64_t>& extras() const { return extras_; }

    void CopyPrefs(const IPDFExportPrefs& from) { *this = from; }
    bool operator==(const IPDFExportPrefs&) const = default;

private:
    int32_t exportSpreads_ = 0;
    int32_t includeNonPrinting_ = 0;
    Layers layers_ = Layers::kVisibleAndPrintable;
    int32_t pageLabels_ = 1;
    std::map<std::string, int64_t> extras_;
};

} // namespace host
