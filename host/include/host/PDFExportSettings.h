#pragma once

#include "host/IPDFExportPrefs.h"
#include "host/PDFExportPresets.h"
#include "host/pdfPageRange.h"

#include <mutex>

namespace host {

// The application's PDF export preferences: the preset list, the current export preferences
// (what the set-preferences command writes) and the page-range preference. Getters answer
// copies, so an export on its worker thread keeps what it started with.
class PDFExportSettings {
public:
    PDFExportPresets& presets() { return presets_; }
    const PDFExportPresets& presets() const { return presets_; }

    IPDFExportPrefs GetCurrentPrefs() const;
    void SetCurrentPrefs(const IPDFExportPrefs& prefs);
    PDFPageRangePrefs GetPageRangePrefs() const;
    void SetPageRangePrefs(const PDFPageRangePrefs& prefs);

private:
    PDFExportPresets presets_; // main thread only
    mutable std::mutex mutex_;
    IPDFExportPrefs current_;
    PDFPageRangePrefs pageRange_;
};

} // namespace host
