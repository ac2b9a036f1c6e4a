/*
 * Keeps the list of open libraries behind a provider boss. The service owns each library, and the
 * pointers it hands out are borrowed until CloseLibrary drops the entry. A library is known by its
 * resolved path, so opening the same file again returns the entry already there.
 */
#include "model/libraryService.h"

#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/ILibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace host {

// The name is taken from path_ because path has been moved from by then, so path_ has to be
// declared before name_.
ILibrary::ILibrary(std::string path)
    : path_(std::move(path)),
      name_(PMString::fromUtf8(std::filesystem::path(path_).filename().string())) {}

namespace detail {

namespace {

// The library service's provider class; ours.
constexpr ClassID kLibraryProvider = 0x9802;

class LibraryService final : public CPMUnknown<ILibraryService> {
public:
    explicit LibraryService(IPMUnknown* boss) : CPMUnknown(boss) {}

    int32_t GetLibraryCount() const override { return static_cast<int32_t>(libraries_.size()); }

    ILibrary* GetNthLibrary(int32_t index) const override {
        return index < 0 || static_cast<size_t>(index) >= libraries_.size()
                   ? nullptr
                   : libraries_[static_cast<size_t>(index)].get();
    }

    ErrorCode OpenLibrary(const std::string& path, ILibrary** out) override {
        std::error_code ec;
        // The error_code overload doesn't throw: a failed check, a folder and a missing file all
        // end as kFileNotFound, with out left unwritten.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
            return kFileNotFound;
        }
        const std::string full = std::filesystem::weakly_canonical(path, ec).string();
        // Resolving first makes "./a" and "a" meet in one entry; if that fails, the path as given
        // is the key.
        const std::string& key = ec ? path : full;
        auto it = std::find_if(libraries_.begin(), libraries_.end(),
                               [&key](const auto& l) { return l->GetPath() == key; });
        if (it == libraries_.end()) {
            libraries_.push_back(std::make_unique<ILibrary>(key));
            // push_back may have moved the list's storage, so the iterator is taken anew. The
            // libraries themselves stay put, as the list holds pointers.
            it = libraries_.end() - 1;
        }
        if (out != nullptr) {
            *out = it->get();
        }
        return kSuccess;
    }

    // Matches by address without reading through the pointer, so null or an already closed library
    // gives kInvalidItem. Later libraries move down one index.
    ErrorCode CloseLibrary(const ILibrary* library) override {
        const auto it = std::find_if(libraries_.begin(), libraries_.end(),
                                     [library](const auto& l) { return l.get() == library; });
        if (it == libraries_.end()) {
            return kInvalidItem;
        }
        libraries_.erase(it);
        return kSuccess;
    }

private:
    std::vector<std::unique_ptr<ILibrary>> libraries_;
};

void destroyService(IPMUnknown* component) {
    std::unique_ptr<LibraryService> owned(static_cast<LibraryService*>(component));
}

} // namespace

InterfacePtr<IPMUnknown> makeLibraryProvider() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(kLibraryProvider);
    auto* hostBoss = static_cast<HostBoss*>(boss.get());
    // Ownership passes to raw form here; destroyService casts back to the concrete class and
    // deletes it.
    hostBoss->addImplementation(kIID::kLibraryService,
                                std::make_unique<LibraryService>(boss.get()).release(),
                                &destroyService);
    return boss;
}

} // namespace detail

} // namespace host
