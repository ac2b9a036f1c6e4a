// Alerts of the model flavour: one system-log line each, the default button, no user interface.

#include "foundation/alerts.h"

#include "platform/core/systemLog.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gathers the system log's lines while a scripted driver stands in for the user interface, so a
// test can check both the text logged and that the driver's transcript stayed empty.
class ModelAlerts : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier sink is kept because the new one captures this and must be replaced before
        // the fixture goes away.
        previous_ = plat::setSystemLogSinkForTesting([this](std::string_view line) {
            const std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override { plat::setSystemLogSinkForTesting(std::move(previous_)); }

    // Returns a copy made under the lock, since an alert may append from another thread.
    std::vector<std::string> lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

    std::shared_ptr<plat::ScriptedDriver> driver_ = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope_{driver_};

private:
    plat::SystemLogSink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(ModelAlerts, EachAlertIsOneLogLineAndTheDefaultAnswer) {
    // This text turns up in none of the expected lines below, so it must not leak into the next
    // alert's line.
    qv::setMsg2(std::string("second text"));
    qv::msgBox("invalidDataErr");
    EXPECT_TRUE(qv::msgBoxYesNo("replaceDoc"));
    EXPECT_TRUE(qv::msgBoxOkCancel("startRun"));
    EXPECT_EQ(qv::msgBoxYesNoCancel("saveChanges"), 1);
    EXPECT_EQ(qv::msgBoxYesNoIgnore("missingCols"), 1);
    EXPECT_EQ(qv::runAlertPanel(std::string("plain message"), std::string("info"),
                                std::string("Go"), std::string("Stop"), std::nullopt),
              1);
    qv::msgBox(std::runtime_error("disk full"));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"invalidDataErr", "replaceDoc", "startRun", "saveChanges",
                                        "missingCols", "plain message", "disk full"}));
    EXPECT_TRUE(driver_->transcript().entries().empty());
}

TEST_F(ModelAlerts, AlertsFromAnotherThread) {
    // The join comes before the lines are read, so the worker's alert has been delivered by then.
    std::thread worker([] { qv::msgBox("oversetErr", 3); });
    worker.join();
    EXPECT_EQ(lines(), std::vector<std::string>{"oversetErr"});
    EXPECT_TRUE(driver_->transcript().entries().empty());
}

} // namespace
