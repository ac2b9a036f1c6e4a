/*
 * Checks that an exception thrown during modal work leaves the shared application usable. A step
 * hook throws from inside a blocking run or a single session pass, and the tests then look at the
 * modal state left behind. The fixture resets the run loop and the application on both sides of
 * each test because both are shared.
 */
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class ModalUnwind : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    void TearDown() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    plat::Application& app = plat::Application::shared();
};

TEST_F(ModalUnwind, AThrowInsideAModalRunTakesItOffTheStack) {
    auto panel = std::make_shared<plat::Panel>();
    app.setModalStepHook([](plat::ModalSession&) -> bool { throw std::runtime_error("step"); });
    EXPECT_THROW(app.runModalForWindow(*panel), std::runtime_error);
    EXPECT_FALSE(app.isRunningModal());
    EXPECT_EQ(app.modalWindow(), nullptr);

    // A later run works as usual.
    app.setModalStepHook([this](plat::ModalSession&) {
        // Without this stop the run would have no end; the code 5 passed here is what
        // runModalForWindow returns below.
        app.stopModalWithCode(5);
        return true;
    });
    EXPECT_EQ(app.runModalForWindow(*panel), 5);
}

TEST_F(ModalUnwind, AThrowInsideASessionPassEndsTheSession) {
    auto panel = std::make_shared<plat::Panel>();
    auto session = app.beginModalSessionForWindow(*panel);
    app.setModalStepHook([](plat::ModalSession&) -> bool { throw std::runtime_error("pass"); });
    EXPECT_THROW(app.runModalSession(*session), std::runtime_error);
    EXPECT_FALSE(app.isRunningModal());
    // The session object outlives the throw, so its stopped state can still be read.
    EXPECT_TRUE(session->isStopped());
    app.endModalSession(*session); // ending it again changes nothing
    EXPECT_FALSE(app.isRunningModal());
}

} // namespace
