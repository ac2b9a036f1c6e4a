/*
 * Checks how a context menu works with its delegate, using a scripted driver in place of a user.
 * Popping up the menu calls the delegate, which rebuilds the items, and the driver then picks one
 * by title. The delegate dies before the menu, whose pointer must then become null.
 */
#include "platform/ui/MenuDelegate.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fills the menu when it is about to be shown.
class Filler : public plat::MenuDelegate {
public:
    void menuNeedsUpdate(plat::Menu& menu) override {
        ++updates;
        menu.removeAllItems();
        menu.addItemWithTitle("fresh", "", "");
    }
    int updates = 0;
};

TEST(MenuDelegate, IsAskedBeforeAContextMenuShowsAndMayGoFirst) {
    plat::Application::shared().resetForTesting();
    auto driver = std::make_shared<plat::ScriptedDriver>();
    driver->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    plat::ScopedDriver scope(driver);
    plat::Menu menu("context");
    EXPECT_EQ(menu.fontSize(), 0);
    menu.setFontSize(11);
    EXPECT_EQ(menu.fontSize(), 11);
    {
        Filler filler;
        menu.setDelegate(&filler);
        // The answer is set before the popup, when no item has this title yet; it can be found
        // because the delegate fills the menu first.
        driver->chooseMenuItem(std::string("fresh"));
        plat::Application::shared().popUpContextMenu(menu, nullptr);
        EXPECT_EQ(filler.updates, 1);
        EXPECT_EQ(menu.delegate(), &filler);
    }
    EXPECT_EQ(menu.delegate(), nullptr); // gone with the delegate
    // An empty choice means nothing is picked, so the popup returns false.
    driver->chooseMenuItem(std::nullopt);
    EXPECT_FALSE(plat::Application::shared().popUpContextMenu(menu, nullptr));
    driver->verifyDone();
    plat::Application::shared().resetForTesting();
}

} // namespace
