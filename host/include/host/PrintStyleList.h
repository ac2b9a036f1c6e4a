#pragma once

#include "host/PMString.h"
#include "host/UIDRef.h"

#include <string>
#include <vector>

namespace host {

namespace kClass {
constexpr ClassID kPrintStyle = 0x1021; // a print preset in the application database
} // namespace kClass

// The workspace's print styles (print presets) in list order, each a name and an object of the
// application database, so a preset has a UIDRef. The default preset is named
// "kPrSt_DefaultName".
class PrintStyleList {
public:
    struct Entry {
        std::u16string name;
        UIDRef ref;
    };

    int32_t GetNumStyles() const { return static_cast<int32_t>(entries_.size()); }
    // An empty name for an index outside the list.
    PMString GetNthStyleName(int32_t index) const;
    // An empty reference for an index outside the list.
    UIDRef GetNthStyleRef(int32_t index) const;
    // The index of the first style with exactly this name, or -1.
    int32_t FindByName(const PMString& name) const;

    const std::vector<Entry>& entries() const { return entries_; }
    void setEntries(std::vector<Entry> entries) { entries_ = std::move(entries); }

private:
    std::vector<Entry> entries_;
};

} // namespace host
