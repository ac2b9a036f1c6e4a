#include "platform/ui/Screen.h"

namespace plat {

namespace {

std::vector<Screen> defaultScreens() {
    // A menu bar of 25 points at the top and a Dock of 70 at the bottom.
    return {Screen({{0, 0}, {1440, 900}}, {{0, 70}, {1440, 805}})};
}

std::vector<Screen>& current() {
    static std::vector<Screen> screens = defaultScreens();
    return screens;
}

} // namespace

const std::vector<Screen>& Screen::screens() {
    return current();
}

const Screen& Screen::mainScreen() {
    return current().front();
}

void Screen::setScreensForTesting(std::vector<Screen> screens) {
    current() = screens.empty() ? defaultScreens() : std::move(screens);
}

} // namespace plat
