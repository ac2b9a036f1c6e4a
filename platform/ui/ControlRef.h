#pragma once

#include <optional>
#include <string>

namespace plat {

class View;

// Names a control in a window for a driver: by tag (3) or by identifier ("name").
struct ControlRef {
    ControlRef(long tagValue) : tag(tagValue) {} // NOLINT: implicit, so steps read click(3)
    ControlRef(int tagValue) : tag(tagValue) {}  // NOLINT
    ControlRef(std::string id) : identifier(std::move(id)) {} // NOLINT
    ControlRef(const char* id) : identifier(id) {}            // NOLINT

    std::optional<long> tag;
    std::string identifier;

    // Searches the view and its descendants.
    View* find(View& root) const;
    std::string describe() const;
};

} // namespace plat
