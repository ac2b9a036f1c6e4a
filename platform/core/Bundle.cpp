/*
 * Opens folders as bundles and finds files in their Resources folder. Opening one reads its
 * identifier from Info.plist and enters it in a registry shared by the whole process, which later
 * lookups by identifier search under a lock.
 */
#include "platform/core/Bundle.h"

#include "platform/core/plist.h"

#include <map>
#include <mutex>
#include <system_error>

namespace plat {

namespace {

// Bundles stay open for the process's life, as on the platform.
struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Bundle>, std::less<>> byIdentifier;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool isPlainName(std::string_view s) {
    return s != "." && s != ".." && s.find('/') == std::string_view::npos &&
           s.find('\0') == std::string_view::npos;
}

} // namespace

std::shared_ptr<Bundle> Bundle::atPath(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_directory(path, ec)) {
        return nullptr;
    }
    // Made absolute so that a later change of working directory does not move the bundle.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
    std::string identifier;
    const Value info = readPlistFile(absolute / "Info.plist");
    const Value id = info.get("CFBundleIdentifier");
    if (const std::string* text = id.asString()) {
        identifier = *text;
    }
    auto bundle = std::make_shared<Bundle>(Key(), absolute, identifier);
    // A bundle without an identifier still works but cannot be looked up.
    if (!identifier.empty()) {
        Registry& r = registry();
        const std::lock_guard guard(r.lock);
        // Opening the same identifier again replaces the entry; holders of the earlier bundle keep
        // theirs alive.
        r.byIdentifier.insert_or_assign(identifier, bundle);
    }
    return bundle;
}

std::shared_ptr<Bundle> Bundle::withIdentifier(std::string_view identifier) {
    Registry& r = registry();
    const std::lock_guard guard(r.lock);
    auto it = r.byIdentifier.find(identifier);
    return it == r.byIdentifier.end() ? nullptr : it->second;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name,
                                                   std::string_view type) const {
    if (name.empty()) {
        return std::nullopt;
    }
    std::string file(name);
    if (!type.empty()) {
        file += '.';
        file += type;
    }
    // Checked after joining, so a slash in the type is caught too: "a" with type "b/c" gives
    // "a.b/c" and finds nothing.
    if (!isPlainName(file)) {
        return std::nullopt;
    }
    const std::filesystem::path candidate = resourcesPath() / file;
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) {
        return std::nullopt;
    }
    return candidate.string();
}

} // namespace plat
