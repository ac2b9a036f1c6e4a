/*
 * Checks one-shot timer procedures and the item-by-item progress run against the main run loop.
 * The loop's clock moves with its timers instead of real time, so the tests compare now() with
 * exact values such as 0 or 1.5. Procedures are plain functions that report through a void*
 * userData, which points at a local of the test and must stay alive until the call. The fixture
 * resets the loop and the application before and after each test, since both are shared objects.
 */
#include "foundation/runLoopTimers.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class RunLoopTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        plat::Application::shared().resetForTesting();
        auto content = std::make_shared<plat::View>();
        // The bar goes in first because logItem finds it as the first subview of the content view.
        content->addSubview(bar);
        content->addSubview(field);
        panel->setTitle("Progress");
        panel->setContentView(content);
    }
    void TearDown() override {
        loop.resetForTesting();
        plat::Application::shared().resetForTesting();
    }

    plat::RunLoop& loop = plat::RunLoop::main();
    // A strict driver with no steps: the runs must end by their timers alone.
    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    // Member order matters: scope takes the driver, so the driver has to be constructed before it.
    plat::ScopedDriver scope{driver};
    std::shared_ptr<plat::Panel> panel = std::make_shared<plat::Panel>();
    std::shared_ptr<plat::ProgressIndicator> bar = std::make_shared<plat::ProgressIndicator>();
    std::shared_ptr<plat::TextField> field = std::make_shared<plat::TextField>();
};

void countCall(void* userData) {
    ++*static_cast<int*>(userData);
}

TEST_F(RunLoopTimersTest, TimerProcFiresOnTheNextPassNeverInsideTheCall) {
    for (const double delay : {0.0, -3.0}) {
        SCOPED_TRACE(delay);
        loop.resetForTesting();
        int calls = 0;
        qv::runTimerProc(countCall, delay, &calls);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(loop.timerCount(), 1u);
        // The 10 is a limit, not a wait: with the timer fired and none left, the run returns and
        // the clock stays at 0.
        loop.runMode(plat::RunLoop::kDefaultMode, 10, false);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(loop.now(), 0) << "a negative delay counts as none";
        EXPECT_EQ(loop.timerCount(), 0u) << "the block is gone after the call";
    }
}

TEST_F(RunLoopTimersTest, TimerProcWaitsItsDelayInTheDefaultModeOnly) {
    int calls = 0;
    qv::runTimerProc(countCall, 1.5, &calls);
    // No timer is scheduled for the modal mode, so the run finishes at once. It does not use up
    // its 5 seconds either, or the clock would later read more than 1.5.
    EXPECT_EQ(loop.runMode(plat::RunLoop::kModalPanelMode, 5, false),
              plat::RunLoop::RunResult::kFinished);
    EXPECT_EQ(calls, 0);
    loop.runMode(plat::RunLoop::kDefaultMode, 10, false);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(loop.now(), 1.5);
}

TEST_F(RunLoopTimersTest, TimerProcWithoutAProcedureOnlyGoesAway) {
    qv::runTimerProc(nullptr, 0, nullptr);
    loop.runMode(plat::RunLoop::kDefaultMode, 10, false);
    EXPECT_EQ(loop.timerCount(), 0u);
}

void throwAlways(void*) {
    throw std::runtime_error("the procedure failed");
}

TEST_F(RunLoopTimersTest, TimerProcFailureIsShownNotThrownIntoTheRunLoop) {
    // The strict driver must know of the alert before the loop runs. No pending step afterwards
    // proves that it was shown.
    driver->expectAlert(plat::AlertButton::kFirst, "the procedure failed");
    qv::runTimerProc(throwAlways, 0, nullptr);
    EXPECT_NO_THROW(loop.runMode(plat::RunLoop::kDefaultMode, 10, false));
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(driver->pendingSteps(), 0u);
    EXPECT_TRUE(driver->transcript().errors().empty());
}

struct ProgressLog {
    std::vector<std::string> items;
    std::vector<double> barValues;
    std::vector<double> times;
    std::size_t falseAt = 99; // the call (from 0) that answers false
    plat::Panel* panel = nullptr;
    plat::TextField* field = nullptr;
};

bool logItem(const plat::Value& item, plat::Panel& panel, plat::TextField* field, void* userData) {
    auto& log = *static_cast<ProgressLog*>(userData);
    log.items.push_back(item.stringValue().value_or("?"));
    log.times.push_back(plat::RunLoop::main().now());
    log.panel = &panel;
    log.field = field;
    // The procedure is not handed the bar, so it is looked up through the panel. front() needs at
    // least one subview, and nothing is logged if the first one is another kind of view.
    if (auto* bar =
            dynamic_cast<plat::ProgressIndicator*>(panel.contentView()->subviews().front().get())) {
        log.barValues.push_back(bar->doubleValue());
    }
    EXPECT_TRUE(panel.isVisible());
    // The item is already in the list, so size() - 1 is the index of this call: with falseAt 1,
    // the second call has size 2 and answers false.
    return log.items.size() - 1 != log.falseAt;
}

plat::Value texts(std::vector<std::string> items) {
    plat::Value out = plat::Value::array();
    for (auto& item : items) {
        out.append(plat::Value(std::move(item)));
    }
    return out;
}

TEST_F(RunLoopTimersTest, ProgressRunsOneItemPerTick) {
    struct Case {
        const char* label;
        std::vector<std::string> items;
        std::size_t falseAt;
        std::vector<std::string> called;
        double endsAt; // the tick that ends the run
        double barMax;
    };
    // A run with n items needs n ticks of 1 ms for the calls and one more to notice the end, so
    // three items end at 0.004 and none at 0.001. An answer of false ends the run in the same
    // tick, 0.002 for the second call. The bar's maximum is the count minus one: 3 - 1 = 2, and 0
    // - 1 = -1.
    const Case cases[] = {
        {"empty: ends at the first tick without a call", {}, 99, {}, 0.001, -1},
        {"false for the second: two calls", {"a", "b", "c"}, 1, {"a", "b"}, 0.002, 2},
        {"all done: one more tick ends the run", {"a", "b", "c"}, 99, {"a", "b", "c"}, 0.004, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The expected times are absolute, so the clock must start at zero for each case.
        loop.resetForTesting();
        bar->setMinValue(0);
        bar->setMaxValue(100);
        bar->setDoubleValue(0); // the run sets the bounds, not the value
        ProgressLog log;
        log.falseAt = c.falseAt;
        const std::size_t timersBefore = loop.timerCount();
        qv::runProgressWithArray(texts(c.items), logItem, *panel, field.get(), bar.get(), &log);
        EXPECT_EQ(log.items, c.called);
        EXPECT_NEAR(loop.now(), c.endsAt, 1e-9);
        EXPECT_EQ(bar->minValue(), 0);
        EXPECT_EQ(bar->maxValue(), c.barMax);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(plat::Application::shared().isRunningModal());
        EXPECT_EQ(loop.timerCount(), timersBefore) << "the 1 ms timer is gone";
        if (!c.called.empty()) {
            EXPECT_EQ(log.panel, panel.get());
            EXPECT_EQ(log.field, field.get());
            EXPECT_EQ(log.barValues.front(), 1) << "the bar moves before the call";
            EXPECT_NEAR(log.times.front(), 0.001, 1e-9);
        }
    }
    EXPECT_TRUE(driver->transcript().errors().empty());
}

TEST_F(RunLoopTimersTest, ProgressTimerFiresInsideTheModalRunOnly) {
    // An unrelated default-mode timer due meanwhile does not fire inside the modal run.
    int calls = 0;
    // Due before the first 1 ms tick, yet it is the one timer left afterwards. It still points at
    // calls, so the loop must be reset before it runs again.
    qv::runTimerProc(countCall, 0, &calls);
    ProgressLog log;
    qv::runProgressWithArray(texts({"a", "b"}), logItem, *panel, nullptr, nullptr, &log);
    EXPECT_EQ(log.items.size(), 2u);
    EXPECT_EQ(log.field, nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(loop.timerCount(), 1u);
}

bool throwAtSecond(const plat::Value& item, plat::Panel&, plat::TextField*, void* userData) {
    // Counted before the throw, so the failing call is included: "a" and "b" give 2.
    ++*static_cast<int*>(userData);
    if (item.stringValue() == "b") {
        throw std::runtime_error("item b failed");
    }
    return true;
}

TEST_F(RunLoopTimersTest, AThrowingProcedureEndsTheRunCleanly) {
    int calls = 0;
    qv::runTimerProc(countCall, 5, &calls); // some other timer stands
    // Taken with the other timer standing, so the later comparison demands that the run removes
    // its own timer and leaves this one alone.
    const std::size_t before = loop.timerCount();
    try {
        qv::runProgressWithArray(texts({"a", "b", "c"}), throwAtSecond, *panel, field.get(),
                                 bar.get(), &calls);
        // Reached only if nothing was thrown. Unlike runTimerProc, which turns a failure into an
        // alert, the progress run hands it to its caller, with the panel hidden and the modal
        // state ended.
        ADD_FAILURE() << "the exception must pass on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "item b failed");
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(loop.timerCount(), before);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
    EXPECT_TRUE(driver->transcript().errors().empty());
}

} // namespace
