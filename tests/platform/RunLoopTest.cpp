#include "platform/core/RunLoop.h"

#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"

#include <gtest/gtest.h>

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    void TearDown() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    plat::RunLoop& loop = plat::RunLoop::main();
    // A strict driver with no steps: it never answers, so idle runs show up as its errors.
    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope{driver};
    std::vector<std::string> errors() const { return driver->transcript().errors(); }
};

TEST_F(RunLoopTest, VirtualClockMovesOnlyWhenWaiting) {
    int fired = 0;
    auto timer = plat::Timer::scheduled(2.5, false, [&](plat::Timer&) { ++fired; });
    EXPECT_EQ(loop.now(), 0);
    EXPECT_EQ(loop.fireDueTimers(plat::RunLoop::kDefaultMode), 0u);
    EXPECT_EQ(loop.runMode(plat::RunLoop::kDefaultMode, 1e300, false),
              plat::RunLoop::RunResult::kFinished);
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(loop.now(), 2.5);
    EXPECT_FALSE(timer->isValid()) << "a one-shot timer ends after firing";
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsGridAndStopsWhenInvalidated) {
    std::vector<double> at;
    auto timer = plat::Timer::scheduled(0.25, true, [&](plat::Timer& t) {
        at.push_back(loop.now());
        if (at.size() == 4) {
            t.invalidate();
        }
    });
    loop.runMode(plat::RunLoop::kDefaultMode, 10, false);
    EXPECT_EQ(at, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, TimerFiresOnlyInItsModes) {
    int defaultOnly = 0;
    int common = 0;
    auto a = plat::Timer::create(1, true, [&](plat::Timer&) { ++defaultOnly; });
    auto b = plat::Timer::create(1, true, [&](plat::Timer&) { ++common; });
    loop.addTimer(a, plat::RunLoop::kDefaultMode);
    loop.addTimer(b, plat::RunLoop::kCommonModes);
    loop.runMode(plat::RunLoop::kModalPanelMode, 3.5, false);
    EXPECT_EQ(defaultOnly, 0);
    EXPECT_EQ(common, 3);
}

TEST_F(RunLoopTest, TicksMissedDuringALongCallbackAreSkipped) {
    std::vector<double> at;
    auto timer = plat::Timer::scheduled(1, true, [&](plat::Timer& t) {
        at.push_back(loop.now());
        if (at.size() == 1) {
            loop.advanceClock(3.5); // as a nested modal run would
        }
        if (at.size() == 2) {
            t.invalidate();
        }
    });
    loop.runMode(plat::RunLoop::kDefaultMode, 100, false);
    EXPECT_EQ(at, (std::vector<double>{1, 5}));
}

TEST_F(RunLoopTest, TimerIsNotReenteredByANestedRun) {
    int calls = 0;
    int depth = 0;
    int maxDepth = 0;
    auto timer = plat::Timer::create(0.001, true, [&](plat::Timer& t) {
        ++calls;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // A nested loop in the same mode, as a modal alert inside the callback runs.
        loop.runMode(plat::RunLoop::kDefaultMode, loop.now() + 0.01, false);
        --depth;
        if (calls == 3) {
            t.invalidate();
        }
    });
    loop.addTimer(timer, plat::RunLoop::kCommonModes);
    loop.runMode(plat::RunLoop::kDefaultMode, 1, false);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerDoesNotSpin) {
    int calls = 0;
    auto timer = plat::Timer::scheduled(0, true, [&](plat::Timer&) { ++calls; });
    EXPECT_DOUBLE_EQ(timer->interval(), plat::Timer::kMinimumRepeatInterval);
    loop.runMode(plat::RunLoop::kDefaultMode, 0.001, false);
    EXPECT_EQ(calls, 10);
}

TEST_F(RunLoopTest, RepeatingOneMillisecondTimerAbortsModalRunAfterNTicks) {
    auto panel = std::make_shared<plat::Panel>();
    int ticks = 0;
    auto timer = plat::Timer::create(0.001, true, [&](plat::Timer& t) {
        if (++ticks == 25) {
            t.invalidate();
            plat::Application::shared().abortModal();
        }
    });
    loop.addTimer(timer, plat::RunLoop::kCommonModes);
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*panel), plat::kModalResponseAbort);
    EXPECT_EQ(ticks, 25);
    EXPECT_NEAR(loop.now(), 0.025, 1e-9);
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
}

TEST_F(RunLoopTest, ModalRunEndsWithTheCodeGiven) {
    const struct {
        const char* label;
        std::function<void(plat::Application&)> end;
        long expected;
    } cases[] = {
        {"stop", [](plat::Application& a) { a.stopModal(); }, plat::kModalResponseStop},
        {"abort", [](plat::Application& a) { a.abortModal(); }, plat::kModalResponseAbort},
        {"code 7", [](plat::Application& a) { a.stopModalWithCode(7); }, 7},
        {"stop action",
         [](plat::Application& a) {
             auto w = std::make_shared<plat::Panel>();
             a.performAction("stopModal:", *w);
         },
         plat::kModalResponseStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto& app = plat::Application::shared();
        app.setModalStepHook([&](plat::ModalSession&) {
            c.end(app);
            return true;
        });
        auto panel = std::make_shared<plat::Panel>();
        EXPECT_EQ(app.runModalForWindow(*panel), c.expected);
        EXPECT_TRUE(panel->isVisible()) << "the run leaves the window on screen";
    }
}

TEST_F(RunLoopTest, IdleModalRunIsAbortedAndReported) {
    auto panel = std::make_shared<plat::Panel>();
    panel->setTitle("Settings");
    auto& app = plat::Application::shared();
    EXPECT_EQ(app.runModalForWindow(*panel), plat::kModalResponseAbort);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("\"Settings\" is idle"), std::string::npos);
    EXPECT_EQ(loop.now(), 0) << "no time passes for a run that waits for nothing";
}

TEST_F(RunLoopTest, ModalRunWithOnlyATimerTickingEndsAtTheIdleLimit) {
    auto panel = std::make_shared<plat::Panel>();
    auto& app = plat::Application::shared();
    app.setModalIdleLimit(2);
    int ticks = 0;
    auto timer = plat::Timer::create(0.25, true, [&](plat::Timer&) { ++ticks; });
    loop.addTimer(timer, plat::RunLoop::kCommonModes);
    EXPECT_EQ(app.runModalForWindow(*panel), plat::kModalResponseAbort);
    EXPECT_EQ(ticks, 8);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("went on for 2 s"), std::string::npos);
}

TEST_F(RunLoopTest, ModalSessionRunsOnePassAtATime) {
    auto panel = std::make_shared<plat::Panel>();
    auto& app = plat::Application::shared();
    int steps = 0;
    app.setModalStepHook([&](plat::ModalSession&) {
        if (++steps == 3) {
            app.stopModalWithCode(1);
        }
        return true;
    });
    auto session = app.beginModalSessionForWindow(*panel);
    EXPECT_EQ(app.modalWindow(), panel.get());
    EXPECT_EQ(app.runModalSession(*session), plat::kModalResponseContinue);
    EXPECT_EQ(app.runModalSession(*session), plat::kModalResponseContinue);
    EXPECT_EQ(app.runModalSession(*session), 1);
    EXPECT_EQ(app.runModalSession(*session), 1) << "a stopped session stays stopped";
    EXPECT_EQ(steps, 3);
    app.endModalSession(*session);
    EXPECT_EQ(app.modalWindow(), nullptr);
}

} // namespace
