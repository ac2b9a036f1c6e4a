#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

// Which of an alert's buttons was pressed, in the order they were given.
enum class AlertButton { kFirst, kSecond, kThird };

// Everything an alert shows, as the driver sees it.
struct AlertRequest {
    static constexpr std::size_t kMaxButtons = 3;

    std::string message;
    std::string informativeText;
    // Titles in order: default, alternate, other. Empty means the platform's standard "OK" alone.
    std::vector<std::string> buttons;
    std::optional<std::string> iconPath; // nullopt: the platform's default icon
    std::string windowTitle;
    std::optional<std::string> key; // the string-table key of the message, when there is one

    // The titles the alert really shows: "OK" when none were given, at most kMaxButtons.
    std::vector<std::string> shownButtons() const;

    bool operator==(const AlertRequest&) const = default;
};

} // namespace plat
