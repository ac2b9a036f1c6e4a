#pragma once

#include "host/IPMUnknown.h"
#include "host/PMString.h"

namespace host {

namespace kIID {
constexpr PMIID kImportProvider = 0x7302;
} // namespace kIID

namespace kClass {
constexpr ClassID kImportProvider = 0x7303; // the host's own provider of the import service
} // namespace kClass

// A provider of the import service (kService::kImportProvider): says which file formats it
// reads.
class IImportProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kImportProvider;

    // True for a format name the provider reads ("PNG", "JPEG", "PDF" for the host's own),
    // compared exactly.
    virtual bool CanImportThisFormat(const PMString& formatName) const = 0;
};

} // namespace host
