/*
 * Offers the import service's answer to which formats the host can read. makeImportProvider
 * creates the boss and hangs one ImportProvider on it, and CanImportThisFormat compares a name
 * with the fixed list.
 */
#include "place/importProvider.h"

#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/IImportProvider.h"

#include <array>
#include <memory>
#include <string_view>

namespace host::detail {

namespace {

// The formats the host's import reads (importFile sniffs the content; these are their names).
constexpr std::array<std::u16string_view, 3> kFormats = {u"PNG", u"JPEG", u"PDF"};

class ImportProvider final : public CPMUnknown<IImportProvider> {
public:
    explicit ImportProvider(IPMUnknown* boss) : CPMUnknown(boss) {}

    bool CanImportThisFormat(const PMString& formatName) const override {
        for (std::u16string_view format : kFormats) {
            // Whole names are compared, so "PNG" is accepted while a longer name that merely
            // starts with it is not.
            if (formatName.text() == format) {
                return true;
            }
        }
        return false;
    }
};

void destroyProvider(IPMUnknown* component) {
    std::unique_ptr<ImportProvider> owned(static_cast<ImportProvider*>(component));
}

} // namespace

InterfacePtr<IPMUnknown> makeImportProvider() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(kClass::kImportProvider);
    auto* hostBoss = static_cast<HostBoss*>(boss.get());
    // The unique_ptr gives up the object here, so destroyProvider travels with the raw pointer: it
    // casts back to ImportProvider and deletes it.
    hostBoss->addImplementation(kIID::kImportProvider,
                                std::make_unique<ImportProvider>(boss.get()).release(),
                                &destroyProvider);
    return boss;
}

} // namespace host::detail
