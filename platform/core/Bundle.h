#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// A bundle: a folder with a Resources/ folder beside whatever else it holds, and optionally an
// Info.plist at its top whose "CFBundleIdentifier" names it. Bundles opened here are remembered
// so they can be found again by identifier.
class Bundle {
public:
    // The bundle at a folder; nullptr when the folder does not exist.
    static std::shared_ptr<Bundle> atPath(const std::filesystem::path& path);
    // A bundle opened earlier with that identifier; nullptr when none.
    static std::shared_ptr<Bundle> withIdentifier(std::string_view identifier);

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path resourcesPath() const { return path_ / "Resources"; }
    const std::string& identifier() const { return identifier_; }

    // The full path of Resources/name.type (an empty type names the file `name` itself);
    // nullopt when it does not exist. A name that would leave Resources/ ("..", "/") finds
    // nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;

    // Only atPath makes bundles; the key keeps the constructor usable by make_shared alone.
    class Key {
        friend class Bundle;
        Key() = default;
    };
    Bundle(Key, std::filesystem::path path, std::string identifier)
        : path_(std::move(path)), identifier_(std::move(identifier)) {}

private:
    std::filesystem::path path_;
    std::string identifier_;
};

} // namespace plat
