#pragma once

#include "host/Object.h"

#include <string_view>
#include <vector>

namespace host {

// The languages of a document (in its workspace) or of the application (in the application
// database): language objects of the same database, in the order they were added.
class ILanguageList : public Object {
public:
    ILanguageList() : Object(kClass::kLanguageList) {}
    std::unique_ptr<Object> clone() const override {
        return std::make_unique<ILanguageList>(*this);
    }

    std::vector<UID>& languages() { return languages_; }
    const std::vector<UID>& languages() const { return languages_; }
    // The language with exactly this name, or 0.
    UID FindLanguage(std::u16string_view name) const;

private:
    std::vector<UID> languages_;
};

} // namespace host
