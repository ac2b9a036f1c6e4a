/*
 * Gives dialog tests a private world: a temporary bundle, a scripted driver that stands in for the
 * user, and freshly reset run loop, application and host. SetUp swaps the global qv::gBundle for
 * the temporary one and TearDown puts the old one back, so a derived class that overrides either
 * must call the base version. Driver complaints are collected in a list and reported at the end of
 * the test.
 */
#pragma once

#include "foundation/log.h"
#include "foundation/strings.h"
#include "host/testing/hostState.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A bundle of the test's own with the product's "Progress" nib and the nibs a test writes, a
// strict driver, and a host whose cursor-tracking counts start at zero.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        host::testing::resetHost();
        // The handler only records the complaint, so a failure raised deep inside a modal run
        // surfaces in TearDown.
        driver->setFailureHandler([this](const std::string& what) { failures.push_back(what); });
        bundleDir = qvtest::makeTempDir() / "QuorvaneUI.bundle";
        std::filesystem::create_directories(bundleDir / "Resources");
        std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) /
                                       "resources/nibs/Progress.nib",
                                   bundleDir / "Resources/Progress.nib");
        savedBundle = qv::gBundle;
        // Comes after the folder and the copied nib exist, and after the previous bundle has been
        // saved.
        qv::gBundle = plat::Bundle::atPath(bundleDir);
    }
    void TearDown() override {
        // Must run before the check of failures, so that anything it reports to the handler is
        // still counted.
        driver->verifyDone();
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
        qv::gBundle = savedBundle;
        qv::setLogging(false, false);
        // A test's sink may capture locals by reference, and those are gone by now.
        qv::setLogEchoSinkForTesting(nullptr);
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        host::testing::resetHost();
    }
    void writeNib(const std::string& name, const std::string& xml) {
        // The temporary stream is flushed and closed at the end of this statement, so the nib can
        // be loaded right after. An existing nib of that name is overwritten.
        std::ofstream(bundleDir / "Resources" / (name + ".nib")) << xml;
    }
    // Every suspend of the host's cursor tracking was resumed, and no modal run is left.
    void expectBalanced(int runs) {
        EXPECT_EQ(host::testing::cursorTrackingSuspends(), runs);
        EXPECT_EQ(host::testing::cursorTrackingResumes(), runs);
        EXPECT_FALSE(plat::Application::shared().isRunningModal());
    }

    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    // Declared after driver because it is built from it; it is also destroyed first.
    plat::ScopedDriver scope{driver};
    std::vector<std::string> failures;
    std::filesystem::path bundleDir;
    std::shared_ptr<plat::Bundle> savedBundle;
};

// A dialog with OK, Cancel and a few fields.
inline const char* kDialogNib = R"(<nib version="1">
  <panel outlet="_panel" title="Test">
    <textField tag="3" text="start"/>
    <textField tag="3" identifier="twin"/>
    <popUpButton tag="5"><item title="a"/><item title="b"/><item title="c"/></popUpButton>
    <button tag="6" kind="switch" title="check"/>
    <button tag="7" title="apply"/>
    <textField tag="4"/>
    <tableView tag="8"><column identifier="c1" title="one"/><column identifier="c2" title="two"/></tableView>
    <button tag="1" title="ok"/>
    <button tag="2" title="cancel"/>
  </panel>
</nib>)";
