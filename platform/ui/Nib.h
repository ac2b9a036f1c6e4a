#pragma once

#include "platform/ui/NibOwner.h"
#include "platform/ui/UiObject.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Bounds for reading a nib file; the files are ours, but a damaged one must not run away.
struct NibLimits {
    std::uintmax_t maxFileBytes = 1u << 20; // far above any dialog we author
    size_t maxDepth = 32;                   // nesting of views, tabs and menus
    size_t maxObjects = 10000;              // elements in the file
};

struct NibLoadResult {
    bool ok = false;
    std::string error; // set when not ok
    std::vector<std::shared_ptr<UiObject>> topLevelObjects;
    // Outlets and owner connections (delegate, data source) that the owner lacks.
    std::vector<std::string> ignoredOutlets;
    // Actions aimed at the owner that it does not implement; firing them does nothing.
    std::vector<std::string> missingActions;

    explicit operator bool() const { return ok; }
};

// A nib: windows, panels, bare views and menus with their control trees, in the XML format of
// resources/nibs/FORMAT.md. Reading checks the whole file, so instantiating never fails on its
// content; each instantiate() makes new objects and binds them to the owner.
class Nib {
public:
    static std::shared_ptr<Nib> fromText(std::string_view xml, std::string& error,
                                         const NibLimits& limits = {});
    static std::shared_ptr<Nib> fromFile(const std::filesystem::path& path, std::string& error,
                                         const NibLimits& limits = {});
    // "<folder>/<name>.nib" when it exists; nothing for a missing file or a name that is not a
    // plain file name (no separators, no leading dot).
    static std::optional<std::filesystem::path> pathForName(const std::filesystem::path& folder,
                                                            std::string_view name);

    // Builds the objects, binds outlets, actions and owner connections by name, then calls the
    // owner's awakeFromNib. A top-level window without identifier takes the nib's file name.
    NibLoadResult instantiate(NibOwner& owner) const;

    ~Nib();
    struct Node;
    explicit Nib(std::unique_ptr<Node> root);

private:
    std::unique_ptr<Node> root_;
    std::string name_; // the file's name without ".nib"; empty for a nib from text
};

// Reads the file and instantiates it with the owner; a missing or bad file is an error result.
NibLoadResult loadNibFile(const std::filesystem::path& path, NibOwner& owner,
                          const NibLimits& limits = {});

} // namespace plat
