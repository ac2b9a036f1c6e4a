/*
 * Keeps the current export preferences and page range under one mutex and hands them out by value,
 * so callers never hold a reference into state another thread may change.
 */
#include "host/PDFExportSettings.h"

namespace host {

IPDFExportPrefs PDFExportSettings::GetCurrentPrefs() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void PDFExportSettings::SetCurrentPrefs(const IPDFExportPrefs& prefs) {
    std::lock_guard lock(mutex_);
    current_.CopyPrefs(prefs);
}

PDFPageRangePrefs PDFExportSettings::GetPageRangePrefs() const {
    std::lock_guard lock(mutex_);
    return pageRange_;
}

void PDFExportSettings::SetPageRangePrefs(const PDFPageRangePrefs& prefs) {
    std::lock_guard lock(mutex_);
    pageRange_ = prefs;
}

} // namespace host
