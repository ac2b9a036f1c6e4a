#pragma once

#include "foundation/CPrefs.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/PlugInManager.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "palette/QuorvanePanel.h"
#include "palette/QuorvanePanelController.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/core/plist.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The palette's world for one test: a bundle of its own with the product's "Panel" nib and
// data-type list, preferences in a file of the test's own, the selection components loaded
// from their bundle, the palette's window class registered and a strict driver.
class PaletteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        host::testing::resetHost();
        std::string error;
        ASSERT_EQ(manager.LoadBundle(QV_SELECTION_BUNDLE, error), host::kSuccess) << error;
        host::GetApplication().setPlugInManager(&manager);
        driver->setFailureHandler([this](const std::string& what) { failures.push_back(what); });

        bundleDir = dir / "QuorvaneUI.bundle";
        std::filesystem::create_directories(bundleDir / "Resources");
        for (const char* file : {"nibs/Panel.nib", "MyTabData.xml"}) {
            const std::filesystem::path source =
                std::filesystem::path(QV_SOURCE_DIR) / "resources" / file;
            std::filesystem::copy_file(source, bundleDir / "Resources" / source.filename());
        }
        savedBundle = qv::gBundle;
        qv::gBundle = plat::Bundle::atPath(bundleDir);
        prefsPath = (dir / "Quorvane.plist").string();
        qv::gPrefs = std::make_unique<qv::CPrefs>();
        qv::gPrefs->setupWithPath(prefsPath);
        ASSERT_TRUE(qv::QuorvanePanel::registerNibClass());
    }
    void TearDown() override {
        if (auto controller = qv::sPanelController) {
            controller->setShuttingDown(true);
            controller->hide();
        }
        qv::sPanelController.reset();
        qv::QuorvanePanel::unregisterNibClass();
        driver->verifyDone();
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
        qv::gPrefs.reset();
        qv::gBundle = savedBundle;
        builder.reset();
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        // The windows' selections shut down while the selection bundle is still loaded.
        host::testing::resetHost();
    }

    // The palette window on screen, or null.
    qv::QuorvanePanel* palette() const {
        for (const auto& w : plat::Application::shared().windows()) {
            if (auto* p = dynamic_cast<qv::QuorvanePanel*>(w.get())) {
                return p;
            }
        }
        return nullptr;
    }
    // An entry of the preferences as the file holds it.
    std::optional<std::string> prefsFileEntry(const std::string& key) const {
        const plat::Value entry = plat::readPlistFile(prefsPath).get(key);
        const std::string* text = entry.asString();
        return text ? std::optional<std::string>(*text) : std::nullopt;
    }
    std::optional<std::string> pref(const std::string& key) const {
        return qv::gPrefs->stringForKey(key, std::nullopt);
    }
    // Moves the virtual clock on, firing the palette's ticks on the way.
    static void runFor(double seconds) {
        plat::RunLoop& loop = plat::RunLoop::main();
        loop.runMode(plat::RunLoop::kDefaultMode, loop.now() + seconds, false);
    }
    std::string writeFile(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    host::PlugInManager manager{host::GetApplication().plugInList(),
                                host::GetApplication().serviceRegistry(),
                                host::GetApplication().actionManager()};
    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope{driver};
    std::vector<std::string> failures;
    // Made first, so that members of the suites can write files into it.
    std::filesystem::path dir = qvtest::makeTempDir("palette");
    std::filesystem::path bundleDir;
    std::string prefsPath;
    std::shared_ptr<plat::Bundle> savedBundle;
    std::optional<host::testing::DocBuilder> builder;
};
