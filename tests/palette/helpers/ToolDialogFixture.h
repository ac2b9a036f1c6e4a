#pragma once

#include "foundation/strings.h"
#include "host/testing/hostState.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A bundle of the test's own holding the product's nibs, a strict driver whose failures fail
// the test, and a fresh host.
class ToolDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        host::testing::resetHost();
        driver->setFailureHandler([this](const std::string& what) { failures.push_back(what); });
        const std::filesystem::path bundleDir = qvtest::makeTempDir() / "QuorvaneUI.bundle";
        std::filesystem::create_directories(bundleDir / "Resources");
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(QV_SOURCE_DIR) / "resources/nibs")) {
            if (entry.path().extension() == ".nib") {
                std::filesystem::copy_file(entry.path(),
                                           bundleDir / "Resources" / entry.path().filename());
            }
        }
        savedBundle = qv::gBundle;
        qv::gBundle = plat::Bundle::atPath(bundleDir);
    }
    void TearDown() override {
        driver->verifyDone();
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
        qv::gBundle = savedBundle;
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        host::testing::resetHost();
    }
    std::size_t beeps() const { return driver->transcript().beepCount(); }
    // From now on every step of a modal run first notes the window's focus (the tag of the
    // first responder, or its identifier; "-" for none) in focusTrail and the window with its
    // control values in windowTrail.
    void watchFocus() {
        plat::Application::shared().setModalStepHook([this](plat::ModalSession& session) {
            const plat::View* view = session.window().firstResponder();
            focusTrail.push_back(view == nullptr    ? "-"
                                 : view->tag() != 0 ? std::to_string(view->tag())
                                                    : view->identifier());
            windowTrail.push_back(session.window().describe());
            return driver->performNextStep(session.window());
        });
    }

    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope{driver};
    std::vector<std::string> failures;
    std::vector<std::string> focusTrail;
    std::vector<std::string> windowTrail;
    std::shared_ptr<plat::Bundle> savedBundle;
};
